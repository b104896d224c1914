# The layers of the tree and what a file of each may see: the project
# headers (and any other file) the compiler reads for it, directly or through
# the headers it includes. Every top-level folder that holds code is a layer;
# a file of a folder outside this table is refused wherever it is read. A
# module (a sub-folder with a row of its own) follows its own row, not its
# layer's. A layer always sees itself (and so its modules); a module only
# itself and its row.
#
# The table in docs/HACKING.md ("Layers") says the same; ctest
# LayerCheck.TableInHackingIsTheRules compares the two.
set(BENCHDESK_LAYERS platform board link device ui context tools edid isp bench app setup probe flashwriter burner
    tests benchmarks)
set(BENCHDESK_SEES_platform "")
set(BENCHDESK_SEES_board platform)
set(BENCHDESK_SEES_link platform)
set(BENCHDESK_SEES_device link platform)
set(BENCHDESK_SEES_ui platform)
set(BENCHDESK_SEES_context device link ui platform)
set(BENCHDESK_SEES_tools context device link ui platform)
set(BENCHDESK_SEES_edid context device link ui platform)
set(BENCHDESK_SEES_isp context device link ui platform)
set(BENCHDESK_SEES_bench tools context device link ui platform)
set(BENCHDESK_SEES_app bench isp edid tools context device link ui board platform)
set(BENCHDESK_SEES_setup ui platform)
set(BENCHDESK_SEES_probe edid/codec ui board platform)
set(BENCHDESK_SEES_flashwriter probe isp/image isp/chips ui board platform)
set(BENCHDESK_SEES_burner edid/codec ui board platform)
set(BENCHDESK_SEES_tests platform board link device ui context tools edid isp bench app setup probe flashwriter
    burner)
set(BENCHDESK_SEES_benchmarks ${BENCHDESK_SEES_tests} tests)
# Modules that other programs link without their layer or Qt: the firmware
# image module and the ISP chip table (the flash writer links both), the
# EDID codec (the EDID tools) and drvprep's root helper see only themselves
# and the standard library; the probe's pin module, shared with the flash
# writer, sees platform/ too; the ISP protocols beneath the ISP windows see
# the board link, the device layer and the ISP image and chips, and no Qt,
# window or service of context/. The help reader, the one program that runs
# chmlib, sees only itself (and chmlib).
set(BENCHDESK_MODULES isp/image isp/chips edid/codec setup/helper probe/port isp/protocol platform/helpreader)
set(BENCHDESK_SEES_isp/image "")
set(BENCHDESK_SEES_isp/chips "")
set(BENCHDESK_SEES_edid/codec "")
set(BENCHDESK_SEES_setup/helper "")
set(BENCHDESK_SEES_probe/port platform)
set(BENCHDESK_SEES_isp/protocol isp/image isp/chips device link platform)
set(BENCHDESK_SEES_platform/helpreader "")
# The rows that see no Qt header.
set(BENCHDESK_QT_FREE platform board link device ${BENCHDESK_MODULES})

# Headers (or folders) seen only from the folders named: a file anywhere
# else may not see them, whatever its row allows.
set(BENCHDESK_SEEN_ONLY_FROM "")
macro(benchdesk_seen_only_from header)
  list(APPEND BENCHDESK_SEEN_ONLY_FROM ${header})
  set(BENCHDESK_SEEN_FROM_${header} ${ARGN})
endmacro()
# The board link is one interface: its transports (the printer-port master,
# the serial frames, the bridge requests), their operations and the debug
# slave's command map are private to link/ and its own tests.
foreach(header LptI2cMaster Rs232Link UsbLink LinkOps PortOps SerialOps BridgeOps LinkTransports LinkState
               DebugSlave)
  benchdesk_seen_only_from(link/${header}.h link tests/link)
endforeach()
# The link kinds by number, and the link's kept kind: app/ picks the link
# the user chose; every layer above the link holds a LinkKind it cannot read
# and asks the link a named question.
benchdesk_seen_only_from(link/LinkKind.h link app tests benchmarks)
# The link itself: the windows and the services reach the board through
# device/'s handle and functions, the ISP windows through isp/protocol.
benchdesk_seen_only_from(link/BoardLink.h link device isp/protocol app tests benchmarks)

# The row of a file (a path below the root, symbolic links resolved): its
# module, else its layer; "" when its folder is in no row.
function(benchdesk_row_of path out_var)
  set(row "")
  if(path MATCHES "^([^/]+)/")
    set(top ${CMAKE_MATCH_1})
    if(top IN_LIST BENCHDESK_LAYERS)
      set(row ${top})
    endif()
  endif()
  foreach(module IN LISTS BENCHDESK_MODULES)
    if(path MATCHES "^${module}/")
      set(row ${module})
    endif()
  endforeach()
  set(${out_var} "${row}" PARENT_SCOPE)
endfunction()

# Why a file may not see a header (both paths below the root), or "" when it
# may. is_qt: the header is Qt's (then header is its path as read).
function(benchdesk_refusal source header is_qt out_var)
  set(${out_var} "" PARENT_SCOPE)
  benchdesk_row_of(${source} row)
  if(row STREQUAL "")
    string(REGEX REPLACE "/.*" "/" top "${source}")
    set(${out_var} "${top} is no layer of the table" PARENT_SCOPE)
    return()
  endif()
  if(is_qt)
    if(row IN_LIST BENCHDESK_QT_FREE)
      set(${out_var} "${row}/ stays free of Qt" PARENT_SCOPE)
    endif()
    return()
  endif()
  benchdesk_row_of(${header} header_row)
  if(header_row STREQUAL "")
    string(REGEX REPLACE "/.*" "/" top "${header}")
    if(NOT header MATCHES "/")
      set(top "the root folder")
    endif()
    set(${out_var} "${top} is no layer of the table" PARENT_SCOPE)
    return()
  endif()
  set(seen FALSE)
  foreach(allowed IN LISTS row BENCHDESK_SEES_${row})
    if(header MATCHES "^${allowed}/")
      set(seen TRUE)
    endif()
  endforeach()
  if(NOT seen)
    set(${out_var} "${row}/ may not see ${header_row}/" PARENT_SCOPE)
    return()
  endif()
  foreach(private IN LISTS BENCHDESK_SEEN_ONLY_FROM)
    if(header STREQUAL private OR header MATCHES "^${private}/")
      set(from_here FALSE)
      foreach(folder IN LISTS BENCHDESK_SEEN_FROM_${private})
        if(source MATCHES "^${folder}/")
          set(from_here TRUE)
        endif()
      endforeach()
      if(NOT from_here)
        list(JOIN BENCHDESK_SEEN_FROM_${private} "/, " folders)
        set(${out_var} "${private} is seen only from ${folders}/" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()
