# Under the sanitizers a test program has gdk-pixbuf from its start. The
# picture code loads it when first needed, and Debian 12's LeakSanitizer can
# crash at the exit of a program that loaded it so (its scan of the thread
# storage of libraries loaded later reads a wrong range); loaded with the
# program, that storage is static.
function(velliard_preload_pictures target)
  if(VELLIARD_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed" "LINKER:-lgdk_pixbuf-2.0")
  endif()
endfunction()

# One static library per subsystem folder, built from the folder's sources;
# the `*_test.cpp` files beside them form one test executable.
#
# velliard_library(<name> [DIR <folder>] [RECURSE] [EXCLUDE <file>...]
#                  [EXCLUDE_DIRS <subfolder>...] [SOURCES <file>...]
#                  [LINK <target>...] [TEST_LINK <target>...])
# EXCLUDE_DIRS leaves out sub-folders that form libraries of their own.
function(velliard_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "EXCLUDE;EXCLUDE_DIRS;SOURCES;LINK;TEST_LINK" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${ARG_DIR}/ OUTPUT_VARIABLE all)
  elseif(ARG_RECURSE)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  else()
    file(GLOB all CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  endif()
  set(sources)
  set(tests)
  foreach(f IN LISTS all)
    get_filename_component(base ${f} NAME)
    if(base IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    set(skip OFF)
    foreach(d IN LISTS ARG_EXCLUDE_DIRS)
      string(FIND "${f}" "${ARG_DIR}/${d}/" at)
      if(at EQUAL 0)
        set(skip ON)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    if(base MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(NOT base MATCHES "_fuzz\\.cpp$")
      list(APPEND sources ${f})
    endif()
  endforeach()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})

  if(VELLIARD_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_LINK} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE VELLIARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    velliard_preload_pictures(${name}_tests)
    # GTK's settings stay in memory: nothing the desktop remembers (dconf)
    # reaches a test, and no test changes what the desktop remembers. The
    # configuration folder is an empty one of the build for the same reason:
    # the rules of whoever runs the tests (a default font of their own in
    # fontconfig/fonts.conf, GTK's settings.ini) decide nothing.
    set(config ${CMAKE_BINARY_DIR}/test-config-home)
    file(MAKE_DIRECTORY ${config})
    # (Two properties: the discovery splits a list of settings apart.)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "GSETTINGS_BACKEND=memory"
                         ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${config}")
  endif()
endfunction()
