# cmake --install <build> [--prefix P] installs the six programs as a user
# starts them:
# - P/lib/benchdesk: the programs, drvprep-helper, help-reader and the
#   settings folders "Edid Init" (ddcprobe) and "Initial" (flashpen). A
#   program finds its folder through /proc/self/exe, so these sit beside it:
#   drvprep starts vexbench and the helper from its own folder, and vexbench
#   reads help files through the help reader beside it.
# - P/bin: a link to each of the six, so that they are on the prefix's PATH.
# - P/share/applications: a desktop entry for each (desktop/).
# - P/share/polkit-1/actions: the action that lets pkexec start the helper,
#   naming the helper's installed path.
# The entries and the action name the prefix given at install time; they are
# written by cmake/InstallPrefixedFiles.cmake when installing.
set(BENCHDESK_PROGRAM_DIR "lib/benchdesk" CACHE STRING "Folder of the programs, below the prefix")
set(BENCHDESK_POLKIT_ACTIONS_FOLDER "share/polkit-1/actions" CACHE STRING
    "Folder of polkit's action files: below the prefix, or an absolute path")
if(IS_ABSOLUTE "${BENCHDESK_PROGRAM_DIR}")
  message(FATAL_ERROR "BENCHDESK_PROGRAM_DIR is a folder below the prefix, not ${BENCHDESK_PROGRAM_DIR}")
endif()

set(BENCHDESK_PROGRAMS vexbench drvprep ddcprobe flashpen idburner blockmule)
install(TARGETS ${BENCHDESK_PROGRAMS} drvprep-helper help-reader RUNTIME DESTINATION "${BENCHDESK_PROGRAM_DIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/probe/EdidInit/" DESTINATION "${BENCHDESK_PROGRAM_DIR}/Edid Init")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/flashwriter/main/Initial/" DESTINATION "${BENCHDESK_PROGRAM_DIR}/Initial")

# Relative links, made here and installed as links: bin/ddcprobe ->
# ../lib/benchdesk/ddcprobe holds under any prefix and any DESTDIR.
file(RELATIVE_PATH programs_from_bin "/prefix/bin" "/prefix/${BENCHDESK_PROGRAM_DIR}")
set(bin_links "")
foreach(program IN LISTS BENCHDESK_PROGRAMS)
  set(link "${CMAKE_BINARY_DIR}/install-links/${program}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install-links")
  file(CREATE_LINK "${programs_from_bin}/${program}" "${link}" SYMBOLIC)
  list(APPEND bin_links "${link}")
endforeach()
install(FILES ${bin_links} DESTINATION bin)

install(CODE "
  set(BENCHDESK_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(BENCHDESK_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
  set(BENCHDESK_PROGRAM_DIR \"${BENCHDESK_PROGRAM_DIR}\")
  set(BENCHDESK_POLKIT_ACTIONS_FOLDER \"${BENCHDESK_POLKIT_ACTIONS_FOLDER}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPrefixedFiles.cmake\")
")
