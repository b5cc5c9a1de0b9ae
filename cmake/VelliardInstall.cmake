# `cmake --install`: the program folder (the executables, the plug-in, the
# optimiser, the add-in's module and the runtime files side by side, as in
# the build's program folder) below the library folder, launchers in the
# binary folder, and the desktop entry with its icons.
#
# The program only ever reads its program folder; whatever a run writes goes
# below the user's own folders or the folder the user chose.
include(GNUInstallDirs)

# Not CMAKE_INSTALL_LIBDIR: a program's private folder has no architecture
# part on Debian (/usr/lib/<name>).
set(VELLIARD_INSTALL_PROGRAMDIR "lib/velliard" CACHE STRING
    "The program folder, relative to the installation prefix")
set(_program ${VELLIARD_INSTALL_PROGRAMDIR})

install(TARGETS Velliard Skellbridge RUNTIME DESTINATION ${_program})
install(TARGETS SkellbridgeModule LIBRARY DESTINATION ${_program})
install(TARGETS Quellix RUNTIME DESTINATION ${_program}/extensions)
install(TARGETS Dunmarrow LIBRARY DESTINATION ${_program}/extensions)
# The library the programs share, the windows' module loaded for interactive
# runs and the XML structure file's module: all found beside the program.
install(TARGETS velliard-core velliard-ui velliard-xml LIBRARY DESTINATION ${_program})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/runtime/ DESTINATION ${_program}
        PATTERN CMakeLists.txt EXCLUDE
        PATTERN desktop EXCLUDE)
# The skin database made from the shipped skins, beside them.
install(FILES ${VELLIARD_BIN_DIR}/skins.db DESTINATION ${_program})

# The launchers are links: the program finds its folder through the link's
# target, as it does when started from the program folder itself.
file(RELATIVE_PATH _to_program /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${_program})
foreach(_exe IN ITEMS Velliard Skellbridge)
  install(CODE "
    set(_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_exe}\")
    message(STATUS \"Installing: \${_link}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${_link}\")
    file(CREATE_LINK \"${_to_program}/${_exe}\" \"\${_link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_link}\")")
endforeach()

# The desktop entry names the launcher by its full path, so the menu entry
# works for a prefix that is not on the PATH; the prefix is the one given to
# `cmake --install`, not the one of the configuration.
set(_desktop ${PROJECT_SOURCE_DIR}/runtime/desktop)
install(CODE "
  set(VELLIARD_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Velliard\")
  set(_entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/velliard.desktop\")
  message(STATUS \"Installing: \${_entry}\")
  configure_file(\"${_desktop}/velliard.desktop.in\" \"\${_entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_entry}\")")
install(FILES ${_desktop}/velliard.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_desktop}/velliard.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
