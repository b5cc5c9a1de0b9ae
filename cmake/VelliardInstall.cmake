# `cmake --install`: the program folder (the executables, the plug-in, the
# optimiser and the add-in's module side by side, with links to the runtime
# files, as in the build's program folder) below the library folder, the
# runtime files below the data folder, launchers in the binary folder, and
# what the desktop needs: the entry with its icons, the file types, the
# metainfo, the manual pages and the shell's completion.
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

# The runtime files and the skin database are the same on every
# architecture: they go below the data folder, and the program folder links
# to each, so that the program finds them beside itself as it does in the
# build's program folder.
set(VELLIARD_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/velliard" CACHE STRING
    "The runtime files and the shipped skins, relative to the installation prefix")
set(_data ${VELLIARD_INSTALL_DATADIR})
# What is installed is what the build put into its program folder: the
# scripts there are the minified ones that menus carry.
file(GLOB _runtime_entries RELATIVE ${PROJECT_SOURCE_DIR}/runtime ${PROJECT_SOURCE_DIR}/runtime/*)
list(REMOVE_ITEM _runtime_entries CMakeLists.txt desktop)
foreach(_entry IN LISTS _runtime_entries)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/runtime/${_entry})
    install(DIRECTORY ${VELLIARD_BIN_DIR}/${_entry} DESTINATION ${_data})
  else()
    install(FILES ${VELLIARD_BIN_DIR}/${_entry} DESTINATION ${_data})
  endif()
endforeach()
# The skin database made from the shipped skins, beside them.
install(FILES ${VELLIARD_BIN_DIR}/skins.db DESTINATION ${_data})
file(RELATIVE_PATH _to_data /prefix/${_program} /prefix/${_data})
foreach(_entry IN LISTS _runtime_entries ITEMS skins.db)
  install(CODE "
    set(_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_program}/${_entry}\")
    message(STATUS \"Installing: \${_link}\")
    file(REMOVE_RECURSE \"\${_link}\")
    file(CREATE_LINK \"${_to_data}/${_entry}\" \"\${_link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_link}\")")
endforeach()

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

# What the desktop knows of the program: its file types, its entry in
# software centres, its manual pages and the shell's completion.
install(FILES ${_desktop}/velliard-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME velliard.xml)
install(FILES ${_desktop}/com.quandor.Velliard.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_exe IN ITEMS Velliard Skellbridge)
  install(FILES ${_desktop}/completion.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${_exe})
endforeach()
# Manual pages compressed, as the distribution keeps them.
find_program(GZIP gzip REQUIRED)
set(_manuals)
foreach(_page IN ITEMS Velliard.1 Skellbridge.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${_page}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${GZIP} ${_desktop}/${_page}
                             ${CMAKE_BINARY_DIR}/man/${_page}.gz
                     DEPENDS ${_desktop}/${_page}
                     VERBATIM)
  list(APPEND _manuals ${CMAKE_BINARY_DIR}/man/${_page}.gz)
endforeach()
add_custom_target(manuals ALL DEPENDS ${_manuals})
install(FILES ${_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Removes what `cmake --install` wrote and the folders it leaves empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  VERBATIM)
