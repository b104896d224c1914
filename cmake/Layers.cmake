# A header of a layer above, a Qt header below ui/ or anything outside a
# standard-library module fails the configure step, so a wrong include never
# reaches a build (the rules and the check: cmake/LayerRules.cmake). Each
# folder is also a library target that links only the layers listed for it.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

# A new file of a layer is checked at the next configure.
foreach(layer IN LISTS BENCHDESK_LAYERS)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
endforeach()
benchdesk_layer_errors(${CMAKE_SOURCE_DIR} layer_errors)
if(layer_errors)
  message(FATAL_ERROR "Includes across the layers:${layer_errors}")
endif()
