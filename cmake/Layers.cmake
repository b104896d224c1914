# The layers of the tree and what each may include. A header of a layer
# above, or a Qt header below ui/, fails the configure step, so a wrong
# include never reaches a build. Each folder is also a library target that
# links only the layers listed for it.
set(BENCHDESK_LAYERS platform board link device ui context tools edid isp bench app setup probe flashwriter burner)
set(BENCHDESK_ALLOWED_platform platform)
set(BENCHDESK_ALLOWED_board board platform)
set(BENCHDESK_ALLOWED_link link platform)
set(BENCHDESK_ALLOWED_device device link platform)
set(BENCHDESK_ALLOWED_ui ui platform)
set(BENCHDESK_ALLOWED_context context device link ui platform)
set(BENCHDESK_ALLOWED_tools tools context device link ui platform)
set(BENCHDESK_ALLOWED_edid edid context device link ui platform)
set(BENCHDESK_ALLOWED_isp isp tools context device link ui platform)
set(BENCHDESK_ALLOWED_bench bench tools context device link ui platform)
set(BENCHDESK_ALLOWED_app app bench isp edid tools context device link ui board platform)
set(BENCHDESK_ALLOWED_setup setup ui platform)
set(BENCHDESK_ALLOWED_probe probe edid ui board platform)
set(BENCHDESK_ALLOWED_flashwriter flashwriter probe isp ui board platform)
set(BENCHDESK_ALLOWED_burner burner probe edid ui board platform)
set(BENCHDESK_NO_QT platform board link device)

set(layer_errors "")
foreach(layer IN LISTS BENCHDESK_LAYERS)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS layer_files)
    file(STRINGS ${source} includes REGEX "^#include [<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^#include \"([a-z]+)/")
        set(target_layer ${CMAKE_MATCH_1})
        if(target_layer IN_LIST BENCHDESK_LAYERS AND NOT target_layer IN_LIST BENCHDESK_ALLOWED_${layer})
          string(APPEND layer_errors "\n  ${source}: ${line} (${layer}/ may not use ${target_layer}/)")
        endif()
      elseif(line MATCHES "^#include <Q" AND layer IN_LIST BENCHDESK_NO_QT)
        string(APPEND layer_errors "\n  ${source}: ${line} (${layer}/ stays free of Qt)")
      endif()
    endforeach()
  endforeach()
endforeach()

# Modules that other programs link without the layers or Qt stay on the
# standard library alone: the firmware image module (the flash writer), the
# EDID codec (the EDID tools) and drvprep's root helper.
foreach(module IN ITEMS isp/image edid/codec setup/helper)
  file(GLOB module_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${module}/*.h ${CMAKE_SOURCE_DIR}/${module}/*.cpp)
  foreach(source IN LISTS module_files)
    file(STRINGS ${source} includes REGEX "^#include [<\"]")
    foreach(line IN LISTS includes)
      if((line MATCHES "^#include \"" AND NOT line MATCHES "^#include \"${module}/") OR line MATCHES "^#include <Q")
        string(APPEND layer_errors "\n  ${source}: ${line} (${module}/ uses the standard library only)")
      endif()
    endforeach()
  endforeach()
endforeach()

# The probe's pin module, shared with the flash writer: platform/ and itself.
file(GLOB probe_port_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/probe/port/*.h ${CMAKE_SOURCE_DIR}/probe/port/*.cpp)
foreach(source IN LISTS probe_port_files)
  file(STRINGS ${source} includes REGEX "^#include [<\"]")
  foreach(line IN LISTS includes)
    if((line MATCHES "^#include \"" AND NOT line MATCHES "^#include \"(probe/port|platform)/") OR line MATCHES "^#include <Q")
      string(APPEND layer_errors "\n  ${source}: ${line} (probe/port/ uses platform/ only)")
    endif()
  endforeach()
endforeach()

# The board link is one interface: its transports (the printer-port master,
# the serial frames, the bridge requests), their operations and the debug
# slave's command map are private to link/. Nothing outside it includes them
# or reaches a transport member; only its own tests and the benchmarks, which
# measure the transports, include them. And nothing in a window layer
# branches on the link kind: what differs per link is the link's (or the
# device layer's), and a window asks the link a named question. app/, where
# the user chooses the link, names the kinds.
set(link_private_headers "LptI2cMaster|Rs232Link|UsbLink|LinkOps|PortOps|SerialOps|BridgeOps|LinkTransports|LinkState|DebugSlave")
set(link_kind_free_layers context tools edid isp bench ui)
file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/tests/*.cpp)
set(outside_link_files ${test_files})
list(FILTER outside_link_files EXCLUDE REGEX "/tests/link/")
foreach(layer IN LISTS BENCHDESK_LAYERS)
  if(NOT layer STREQUAL "link")
    file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    list(APPEND outside_link_files ${layer_files})
  endif()
endforeach()
foreach(source IN LISTS outside_link_files)
  file(STRINGS ${source} hits REGEX "^#include [<\"]link/(${link_private_headers})[.]h|[.](lpt|com|usb)[.]")
  foreach(line IN LISTS hits)
    string(APPEND layer_errors "\n  ${source}: ${line} (the link's transports are private to link/)")
  endforeach()
endforeach()
foreach(layer IN LISTS link_kind_free_layers)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS layer_files)
    file(STRINGS ${source} hits REGEX "kComm(Iic|Rs232|Ddcci|Usb)|CommType\\(\\) *[!=]=")
    foreach(line IN LISTS hits)
      string(APPEND layer_errors "\n  ${source}: ${line} (${layer}/ asks the link a named question, never its kind)")
    endforeach()
  endforeach()
endforeach()

if(layer_errors)
  message(FATAL_ERROR "The layer rules are broken:${layer_errors}")
endif()
