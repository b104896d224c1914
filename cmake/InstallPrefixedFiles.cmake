# Runs when installing (cmake/Install.cmake): writes the files that name the
# install prefix, CMAKE_INSTALL_PREFIX as given to cmake --install, into the
# build folder and installs them (file(INSTALL) adds DESTDIR).
set(staging "${BENCHDESK_BINARY_DIR}/install-prefixed")

set(BENCHDESK_BIN_DIR "${CMAKE_INSTALL_PREFIX}/bin")
file(GLOB entries "${BENCHDESK_SOURCE_DIR}/desktop/*.desktop.in")
set(written "")
foreach(entry IN LISTS entries)
  get_filename_component(name "${entry}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  configure_file("${entry}" "${staging}/applications/${name}" @ONLY)
  list(APPEND written "${staging}/applications/${name}")
endforeach()
file(INSTALL ${written} DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")

set(BENCHDESK_HELPER_PATH "${CMAKE_INSTALL_PREFIX}/${BENCHDESK_PROGRAM_DIR}/drvprep-helper")
configure_file("${BENCHDESK_SOURCE_DIR}/setup/drvprep-helper.policy.in"
               "${staging}/org.benchdesk.drvprep-helper.policy" @ONLY)
set(actions "${BENCHDESK_POLKIT_ACTIONS_FOLDER}")
if(NOT IS_ABSOLUTE "${actions}")
  set(actions "${CMAKE_INSTALL_PREFIX}/${actions}")
endif()
file(INSTALL "${staging}/org.benchdesk.drvprep-helper.policy" DESTINATION "${actions}")
