# The layers of the tree, what each may include, and the check that finds an
# include reaching where it may not: a header of a layer above, a Qt header
# below ui/, anything outside a standard-library module, a transport of the
# board link outside link/. The check reads every include directive whatever
# its spelling (blanks around '#', none before the name, <...> or "...", a
# path relative to the including file) and judges the file the compiler
# would take: the one beside the including file, else the one under the
# project root that every target includes from.
set(BENCHDESK_LAYERS platform board link device ui context tools edid isp bench app setup probe flashwriter burner)
set(BENCHDESK_ALLOWED_platform platform)
set(BENCHDESK_ALLOWED_board board platform)
set(BENCHDESK_ALLOWED_link link platform)
set(BENCHDESK_ALLOWED_device device link platform)
set(BENCHDESK_ALLOWED_ui ui platform)
set(BENCHDESK_ALLOWED_context context device link ui platform)
set(BENCHDESK_ALLOWED_tools tools context device link ui platform)
set(BENCHDESK_ALLOWED_edid edid context device link ui platform)
set(BENCHDESK_ALLOWED_isp isp context device link ui platform)
set(BENCHDESK_ALLOWED_bench bench tools context device link ui platform)
set(BENCHDESK_ALLOWED_app app bench isp edid tools context device link ui board platform)
set(BENCHDESK_ALLOWED_setup setup ui platform)
set(BENCHDESK_ALLOWED_probe probe edid ui board platform)
set(BENCHDESK_ALLOWED_flashwriter flashwriter probe isp ui board platform)
set(BENCHDESK_ALLOWED_burner burner edid ui board platform)
set(BENCHDESK_NO_QT platform board link device)
# Modules that other programs link without the layers or Qt: the firmware
# image module and the ISP chip table (the flash writer), the EDID codec
# (the EDID tools) and drvprep's root helper. Each includes only itself.
set(BENCHDESK_STD_ONLY_MODULES isp/image isp/chips edid/codec setup/helper)
# The probe's pin module, shared with the flash writer: itself and platform/.
set(BENCHDESK_PIN_MODULE probe/port)
set(BENCHDESK_PIN_MODULE_ALLOWED probe/port platform)
# The ISP protocols beneath the ISP windows: no Qt, no window and no service
# of context/; the board link, the device layer, the ISP image and chips.
set(BENCHDESK_ISP_PROTOCOL_MODULE isp/protocol)
set(BENCHDESK_ISP_PROTOCOL_ALLOWED isp/protocol isp/image isp/chips device link platform)
# The board link is one interface: its transports (the printer-port master,
# the serial frames, the bridge requests), their operations and the debug
# slave's command map are private to link/. Nothing outside it includes them
# or reaches a transport member; only its own tests include them. And neither
# the device layer nor a window layer branches on the link kind: what differs
# per link is the link's, and the layers above it ask the link a named
# question. app/, where the user chooses the link, names the kinds.
set(BENCHDESK_LINK_PRIVATE_HEADERS LptI2cMaster Rs232Link UsbLink LinkOps PortOps SerialOps BridgeOps LinkTransports
    LinkState DebugSlave)
set(BENCHDESK_LINK_KIND_FREE_LAYERS device context tools edid isp bench ui)

# The include directives of a file: each line that starts (after blanks) with
# '#', blanks and "include".
function(benchdesk_include_lines source out_var)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The header an include line names, as a path below root ("bench/Grid.h"),
# or "" for one outside the tree; is_qt tells whether it is a Qt header. A
# header that exists is found as the compiler finds it; one that does not is
# taken as written (relative to the including file when it starts with '.').
function(benchdesk_included_header root source line out_var is_qt_var)
  set(${out_var} "" PARENT_SCOPE)
  set(${is_qt_var} FALSE PARENT_SCOPE)
  if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
    return()
  endif()
  set(quoted FALSE)
  if(CMAKE_MATCH_1 STREQUAL "\"")
    set(quoted TRUE)
  endif()
  set(name "${CMAKE_MATCH_2}")
  if(name MATCHES "^Q[A-Za-z]*(/|$)")
    set(${is_qt_var} TRUE PARENT_SCOPE)
  endif()
  get_filename_component(dir ${source} DIRECTORY)
  set(found "")
  if(quoted AND EXISTS "${dir}/${name}")
    get_filename_component(found "${dir}/${name}" ABSOLUTE)
  elseif(EXISTS "${root}/${name}")
    get_filename_component(found "${root}/${name}" ABSOLUTE)
  elseif(quoted AND name MATCHES "^\\.")
    get_filename_component(found "${dir}/${name}" ABSOLUTE)
  elseif(quoted)
    get_filename_component(found "${root}/${name}" ABSOLUTE)
  endif()
  if(found STREQUAL "")
    return()
  endif()
  get_filename_component(root_abs "${root}" ABSOLUTE)
  file(RELATIVE_PATH relative "${root_abs}" "${found}")
  if(relative MATCHES "^\\.\\./")
    return()
  endif()
  set(${out_var} "${relative}" PARENT_SCOPE)
endfunction()

# Whether path lies in one of the folders (paths below root).
function(benchdesk_path_in path folders out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(folder IN LISTS folders)
    if(path MATCHES "^${folder}/")
      set(${out_var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Appends to errors_var when the source lies in module and its include (the
# header, below root) reaches outside the allowed folders or into Qt.
function(benchdesk_check_module module allowed why source source_path line header is_qt errors_var)
  if(NOT source_path MATCHES "^${module}/")
    return()
  endif()
  benchdesk_path_in("${header}" "${allowed}" inside)
  if(is_qt OR (NOT header STREQUAL "" AND NOT inside))
    set(${errors_var} "${${errors_var}}\n  ${source}: ${line} (${module}/ ${why})" PARENT_SCOPE)
  endif()
endfunction()

# Every include of the tree under root that reaches where it may not, one
# line each ("  file: include (why)"); empty when there is none.
function(benchdesk_layer_errors root out_var)
  set(errors "")
  foreach(layer IN LISTS BENCHDESK_LAYERS)
    file(GLOB_RECURSE layer_files ${root}/${layer}/*.h ${root}/${layer}/*.cpp)
    foreach(source IN LISTS layer_files)
      file(RELATIVE_PATH source_path ${root} ${source})
      benchdesk_include_lines(${source} includes)
      foreach(line IN LISTS includes)
        benchdesk_included_header(${root} ${source} "${line}" header is_qt)
        if(is_qt AND layer IN_LIST BENCHDESK_NO_QT)
          string(APPEND errors "\n  ${source}: ${line} (${layer}/ stays free of Qt)")
        endif()
        if(header MATCHES "^([^/]+)/")
          set(target_layer ${CMAKE_MATCH_1})
          if(target_layer IN_LIST BENCHDESK_LAYERS AND NOT target_layer IN_LIST BENCHDESK_ALLOWED_${layer})
            string(APPEND errors "\n  ${source}: ${line} (${layer}/ may not use ${target_layer}/)")
          endif()
        endif()
        foreach(module IN LISTS BENCHDESK_STD_ONLY_MODULES)
          benchdesk_check_module(${module} ${module} "uses the standard library only" ${source} ${source_path}
                                 "${line}" "${header}" ${is_qt} errors)
        endforeach()
        benchdesk_check_module(${BENCHDESK_PIN_MODULE} "${BENCHDESK_PIN_MODULE_ALLOWED}" "uses platform/ only" ${source}
                               ${source_path} "${line}" "${header}" ${is_qt} errors)
        benchdesk_check_module(${BENCHDESK_ISP_PROTOCOL_MODULE} "${BENCHDESK_ISP_PROTOCOL_ALLOWED}"
                               "uses link/, device/ and the ISP image and chips only" ${source} ${source_path}
                               "${line}" "${header}" ${is_qt} errors)
      endforeach()
    endforeach()
  endforeach()
  benchdesk_link_errors(${root} link_errors)
  string(APPEND errors "${link_errors}")
  set(${out_var} "${errors}" PARENT_SCOPE)
endfunction()

# The board link's rules over root: every layer but link/, the benchmarks and
# every test but link/'s own stay off the transports; the layers above the
# link name no link kind.
function(benchdesk_link_errors root out_var)
  set(errors "")
  list(JOIN BENCHDESK_LINK_PRIVATE_HEADERS "|" private)
  file(GLOB_RECURSE sources ${root}/tests/*.h ${root}/tests/*.cpp ${root}/benchmarks/*.h ${root}/benchmarks/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/link/")
  foreach(layer IN LISTS BENCHDESK_LAYERS)
    if(NOT layer STREQUAL "link")
      file(GLOB_RECURSE layer_files ${root}/${layer}/*.h ${root}/${layer}/*.cpp)
      list(APPEND sources ${layer_files})
    endif()
  endforeach()
  foreach(source IN LISTS sources)
    benchdesk_include_lines(${source} includes)
    foreach(line IN LISTS includes)
      benchdesk_included_header(${root} ${source} "${line}" header is_qt)
      if(header MATCHES "^link/(${private})[.]h$")
        string(APPEND errors "\n  ${source}: ${line} (the link's transports are private to link/)")
      endif()
    endforeach()
    file(STRINGS ${source} hits REGEX "[.](lpt|com|usb)[.]")
    foreach(line IN LISTS hits)
      string(APPEND errors "\n  ${source}: ${line} (the link's transports are private to link/)")
    endforeach()
  endforeach()
  foreach(layer IN LISTS BENCHDESK_LINK_KIND_FREE_LAYERS)
    file(GLOB_RECURSE layer_files ${root}/${layer}/*.h ${root}/${layer}/*.cpp)
    foreach(source IN LISTS layer_files)
      file(STRINGS ${source} hits REGEX "kComm(Iic|Rs232|Ddcci|Usb)|CommType\\(\\) *[!=]=")
      foreach(line IN LISTS hits)
        string(APPEND errors "\n  ${source}: ${line} (${layer}/ asks the link a named question, never its kind)")
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${errors}" PARENT_SCOPE)
endfunction()
