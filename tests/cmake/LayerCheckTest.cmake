# The layer check on a small tree of its own, built with the project's rules
# and check (cmake/Layers.cmake) in one unity batch, as the real tree is: the
# build must fail, and its report must name each file that sees what it may
# not, whatever the spelling of the include, with the header and the rule,
# and no file that keeps to its layer. Run with cmake -DSOURCE_DIR=<the
# project> -DWORK=<scratch folder> -DGENERATOR=<generator> -DCXX=<compiler>
# -P this file.
cmake_minimum_required(VERSION 3.25)

set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
function(put path text)
  file(WRITE ${tree}/${path} "${text}\n")
endfunction()

put(CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layer_fixture LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include_directories(\${CMAKE_SOURCE_DIR})
find_package(Qt6 REQUIRED COMPONENTS Core)
file(GLOB_RECURSE sources app/*.cpp device/*.cpp isp/*.cpp tests/*.cpp)
add_library(layers STATIC \${sources})
set_target_properties(layers PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
target_link_libraries(layers PRIVATE Qt6::Core)
add_library(extra STATIC extra/Lib.cpp)
include(${SOURCE_DIR}/cmake/Layers.cmake)")

put(bench/Up.h "#pragma once")
put(isp/Own.h "#pragma once")
put(link/Lower.h "#pragma once")
put(link/LinkKind.h "#pragma once")
put(link/LptI2cMaster.h "#pragma once")
put(link/BoardLink.h "#pragma once")
put(context/Service.h "#pragma once")
put(extra/Extra.h "#pragma once")
put(extra/Lib.cpp "")
put(isp/relay.inc "#include \"bench/Up.h\"")
file(CREATE_LINK ../bench/Up.h ${tree}/isp/Alias.h SYMBOLIC)

# Refused: file | its text | what the report says of it.
set(refused
  "isp/Plain.cpp|#include \"bench/Up.h\"|isp/Plain.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Relative.cpp|#include \"../bench/Up.h\"|isp/Relative.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Comment.cpp|# /* the bench */ include /* its header */ \"bench/Up.h\"|isp/Comment.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Macro.cpp|#define UP_HEADER \"bench/Up.h\"\n#include UP_HEADER|isp/Macro.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Digraph.cpp|%:include \"bench/Up.h\"|isp/Digraph.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Continued.cpp|#inc\\\nlude \"bench/\\\nUp.h\"|isp/Continued.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Relay.cpp|#include \"relay.inc\"|isp/Relay.cpp: bench/Up.h, included by isp/relay.inc (isp/ may not see bench/)"
  "isp/Symlink.cpp|#include \"isp/Alias.h\"|isp/Symlink.cpp: bench/Up.h (isp/ may not see bench/)"
  "isp/Outside.cpp|#include \"extra/Extra.h\"|isp/Outside.cpp: extra/Extra.h (extra/ is no layer of the table)"
  "extra/Lib.cpp||extra/Lib.cpp (extra/ is no layer of the table)"
  "isp/image/Up.cpp|#include \"../Own.h\"|isp/image/Up.cpp: isp/Own.h (isp/image/ may not see isp/)"
  "device/Qt.cpp|#include <QString>|(device/ stays free of Qt)"
  "isp/Transport.cpp|#include \"link/LptI2cMaster.h\"|isp/Transport.cpp: link/LptI2cMaster.h (link/LptI2cMaster.h is seen only from link/, tests/link/)"
  "isp/Kind.cpp|#include \"link/LinkKind.h\"|isp/Kind.cpp: link/LinkKind.h (link/LinkKind.h is seen only from link/, app/, tests/, benchmarks/)"
  "isp/Link.cpp|#include \"link/BoardLink.h\"|isp/Link.cpp: link/BoardLink.h (link/BoardLink.h is seen only from link/, device/, isp/protocol/, app/, tests/, benchmarks/)"
  "isp/protocol/Qt.cpp|#include <QString>|(isp/protocol/ stays free of Qt)"
  "isp/protocol/Window.cpp|#include \"isp/Own.h\"|isp/protocol/Window.cpp: isp/Own.h (isp/protocol/ may not see isp/)"
  "isp/protocol/Service.cpp|#include \"context/Service.h\"|isp/protocol/Service.cpp: context/Service.h (isp/protocol/ may not see context/)")
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 text)
  if(NOT path STREQUAL "extra/Lib.cpp")
    put(${path} "${text}")
  endif()
endforeach()
# Kept to their layers: the layer's own headers in any spelling, a lower
# layer, the standard library, a module's own header; the link kinds in
# app/, a transport in the link's tests.
put(isp/Fine.cpp "#include \"isp/Own.h\"\n#include \"Own.h\"\n#include <vector>\n#include \"link/Lower.h\"")
put(isp/image/Fine.cpp "#include <cstdint>")
put(app/Kind.cpp "#include \"link/LinkKind.h\"\n#include \"bench/Up.h\"")
put(tests/link/Transport.cpp "#include \"link/LptI2cMaster.h\"\n#include <QString>")
put(isp/protocol/Fine.cpp "#include \"link/BoardLink.h\"\n#include \"link/Lower.h\"\n#include <vector>")
set(kept isp/Fine.cpp isp/image/Fine.cpp app/Kind.cpp tests/link/Transport.cpp isp/protocol/Fine.cpp)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                OUTPUT_VARIABLE configured ERROR_VARIABLE configured RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The small tree did not configure:\n${configured}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build -j2
                OUTPUT_VARIABLE built ERROR_VARIABLE built RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree that breaks its rules:\n${built}")
endif()

string(REPLACE "\n" ";" lines "${built}")
set(failures "")
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 2 said)
  set(named FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(FIND "${line}" "${path}" at_path)
    string(FIND "${line}" "${said}" at_said)
    if(at_path EQUAL 0 AND NOT at_said EQUAL -1)
      set(named TRUE)
    endif()
  endforeach()
  if(NOT named)
    string(APPEND failures "\n  not refused as \"${said}\": ${path}")
  endif()
endforeach()
foreach(path IN LISTS kept)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(FIND "${line}" "${path}" at_path)
    if(at_path EQUAL 0)
      string(APPEND failures "\n  refused: ${line}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Layer check:${failures}\nThe build said:\n${built}")
endif()
file(REMOVE_RECURSE ${WORK})
