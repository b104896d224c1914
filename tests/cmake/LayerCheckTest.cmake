# The layer check on a small tree of its own: it refuses an upward include in
# every spelling the compiler takes, and lets the layer's own and the
# standard headers through. Run with cmake -DRULES=<LayerRules.cmake>
# -DWORK=<scratch folder> -P this file.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

file(REMOVE_RECURSE ${WORK})
function(put path text)
  file(WRITE ${WORK}/${path} "${text}\n")
endfunction()

put(bench/Up.h "#pragma once")
put(tools/Tool.h "#pragma once")
put(probe/Probe.h "#pragma once")
put(isp/Own.h "#pragma once")
put(isp/image/Image.h "#pragma once")
# Refused: file -> the include in it.
set(refused
  "isp/House.cpp|#include \"bench/Up.h\""
  "isp/Spaced.cpp|#  include \"bench/Up.h\""
  "isp/SpacedHash.cpp|  # include \"bench/Up.h\""
  "isp/Tight.cpp|#include\"bench/Up.h\""
  "isp/Angled.cpp|#include <bench/Up.h>"
  "isp/Relative.cpp|#include \"../bench/Up.h\""
  "isp/RelativeMissing.cpp|#include \"../bench/Gone.h\""
  "isp/Tools.cpp|#include \"tools/Tool.h\""
  "burner/Probe.cpp|#include \"probe/Probe.h\""
  "link/Qt.cpp|#  include <QString>"
  "isp/image/Up.cpp|#include \"../Own.h\""
  "isp/image/Qt.cpp|#include <QtCore/QByteArray>"
  "isp/protocol/Qt.cpp|#include <QString>"
  "isp/protocol/Window.cpp|#include \"isp/Own.h\""
  "isp/protocol/Context.cpp|#include \"context/Nothing.h\"")
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 text)
  put(${path} "${text}")
endforeach()
# Allowed: the layer's own headers in any spelling, lower layers, the
# standard library, a module's own header.
put(isp/Fine.cpp "#include \"isp/Own.h\"\n#include \"Own.h\"\n#  include <vector>\n#include\"context/Nothing.h\"\n#include <link.h>")
put(isp/image/Fine.cpp "#include \"Image.h\"\n#include \"isp/image/Image.h\"\n#include <cstdint>")
put(isp/protocol/Fine.cpp "#include \"isp/image/Image.h\"\n#include \"link/Link.h\"\n#include \"device/Device.h\"")

benchdesk_layer_errors(${WORK} errors)
set(failures "")
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  string(FIND "${errors}" "${WORK}/${path}:" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  not refused: ${path}")
  endif()
endforeach()
foreach(path isp/Fine.cpp isp/image/Fine.cpp isp/protocol/Fine.cpp)
  string(FIND "${errors}" "${WORK}/${path}:" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "\n  refused: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "Layer check:${failures}\nIts report:${errors}")
endif()
