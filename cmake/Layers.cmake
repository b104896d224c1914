# A header of a layer above, a Qt header below ui/, anything outside a
# standard-library module, a transport of the board link outside link/ or a
# link kind named in a window layer fails the configure step, so it never
# reaches a build (the rules and the check: cmake/LayerRules.cmake). Each
# folder is also a library target that links only the layers listed for it.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

# A new file of a layer is checked at the next configure.
foreach(folder IN LISTS BENCHDESK_LAYERS ITEMS tests)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
endforeach()
benchdesk_layer_errors(${CMAKE_SOURCE_DIR} layer_errors)
if(layer_errors)
  message(FATAL_ERROR "The layer rules are broken:${layer_errors}")
endif()
