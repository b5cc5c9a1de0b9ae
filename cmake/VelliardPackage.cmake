# `cpack -G DEB`: a Debian package of what `cmake --install` installs, below
# /usr. Its dependencies on libraries come from the binaries (dpkg-shlibdeps);
# the fonts the program draws with are named here, since no binary links
# them: DejaVu for Latin, Greek and Cyrillic, Noto for the other scripts and
# for colour emoji.
include(GNUInstallDirs)

set(VELLIARD_PACKAGE_MAINTAINER "Velliard maintainers <maintainers@velliard.invalid>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")

# The documentation every Debian package carries: the copyright and the
# changelog, compressed as the distribution keeps it.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/velliard)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${GZIP} ${CMAKE_BINARY_DIR}/debian/changelog
                           ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
                   VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velliard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "navigation menu designer for web sites")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velliard builds the navigation menu of a web site as a tree of items, gives
it a look from a gallery of skins, and writes it as ready web code:
drop-down, tree and bitmap menus and site maps. Menus can also be
generated from the command line, and the add-in Skellbridge inserts and
edits menus in HTML pages.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLIARD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages are added at packaging time (PackageDepends.cmake.in),
# from the binaries below; the program's own libraries, which the executables
# find beside themselves, are private. libwebp is loaded only when a WebP
# picture is read: no binary names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebp7, fonts-dejavu-core, fonts-noto-core, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(_velliard_package_binaries)
foreach(_target IN ITEMS Velliard Skellbridge SkellbridgeModule Quellix Dunmarrow velliard-core velliard-ui
                         velliard-xml)
  list(APPEND _velliard_package_binaries "$<TARGET_FILE:${_target}>")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageDepends.cmake.in ${CMAKE_BINARY_DIR}/debian/PackageDepends.cmake.gen
               @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/debian/PackageDepends.cmake
     INPUT ${CMAKE_BINARY_DIR}/debian/PackageDepends.cmake.gen)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/debian/PackageDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
