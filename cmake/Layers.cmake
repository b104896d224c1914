# The layer check runs at the end of every build of all targets (the target
# layer_check, after every other one): it reads the dependency files the
# compiler wrote for each translation unit and fails the build on a file
# that sees a header of a layer above, a Qt header below ui/, anything
# outside a standard-library module, a header private to other folders
# or a file of a folder outside the table (cmake/LayerCheck.cmake, on the
# rules of cmake/LayerRules.cmake). Each folder is also a library target
# that links only the layers listed for it. Include this file last: it
# waits for every target defined before it.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
  message(FATAL_ERROR "The layer check reads compile_commands.json: set CMAKE_EXPORT_COMPILE_COMMANDS before the targets")
endif()

find_package(Qt6 REQUIRED COMPONENTS Core)
set(BENCHDESK_QT_HEADERS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}")

# The targets that compile something, in every folder below dir.
function(benchdesk_compiled_targets dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(compiled "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    benchdesk_compiled_targets(${subdir} below)
    list(APPEND compiled ${below})
  endforeach()
  set(${out_var} "${compiled}" PARENT_SCOPE)
endfunction()

benchdesk_compiled_targets(${CMAKE_SOURCE_DIR} benchdesk_compiled)
add_custom_target(layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -DQT_HEADERS=${BENCHDESK_QT_HEADERS} -P ${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake
  COMMENT "Checking the layers"
  VERBATIM)
add_dependencies(layer_check ${benchdesk_compiled})
