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

# velliard_gtest_shards(<target> [TESTS_PER_SHARD <n>] [ALONE <Suite.Test>...]
#                       [PROPERTIES <property> <value>...])
# Registers a GoogleTest program as a few tests, <target>.0, <target>.1 ...,
# each running a share of its tests in one process (gtest's shards): under
# the sanitizers a process costs most of a second to start and end, more
# than most tests. The number of shards follows the count of test macros in
# the program's sources, TESTS_PER_SHARD (default 25) to a shard, so that
# none runs long; every test runs whatever the count, which only balances.
# An ALONE test (a long one) runs as <target>.<Suite.Test> of its own, and
# the shards leave it out. PROPERTIES apply to every one of them; the tests
# run in the program's build folder. The names of the tests are kept in the
# target's VELLIARD_CTEST_NAMES property.
function(velliard_gtest_shards target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TESTS_PER_SHARD" "ALONE;PROPERTIES")
  if(NOT arg_TESTS_PER_SHARD)
    set(arg_TESTS_PER_SHARD 25)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(count 0)
  set(texts)
  foreach(f IN LISTS sources)
    if(NOT IS_ABSOLUTE ${f})
      set(f ${source_dir}/${f})
    endif()
    file(STRINGS ${f} macros REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH macros n)
    math(EXPR count "${count} + ${n}")
    list(APPEND texts ${macros})
  endforeach()

  set(names)
  set(exclude)
  foreach(test IN LISTS arg_ALONE)
    # A test renamed or removed would leave its own run empty, and passing.
    string(REPLACE "." ";" parts ${test})
    list(GET parts 0 suite)
    list(GET parts 1 case)
    set(found ${texts})
    list(FILTER found INCLUDE REGEX "\\(${suite}, *${case}\\)")
    if(NOT found)
      message(FATAL_ERROR "${target}: no test ${test} to run alone")
    endif()
    set(name ${target}.${test})
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${target}> --gtest_filter=${test})
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    list(APPEND names ${name})
    list(APPEND exclude ${test})
    math(EXPR count "${count} - 1")
  endforeach()

  math(EXPR shards "(${count} + ${arg_TESTS_PER_SHARD} - 1) / ${arg_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(filter)
  if(exclude)
    list(JOIN exclude ":" exclude)
    set(filter --gtest_filter=-${exclude})
  endif()
  math(EXPR last "${shards} - 1")
  set(shard_names)
  foreach(shard RANGE ${last})
    set(name ${target}.${shard})
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${target}> ${filter})
    list(APPEND shard_names ${name})
  endforeach()
  list(APPEND names ${shard_names})

  set_tests_properties(${names} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TIMEOUT 600)
  if(arg_PROPERTIES)
    set_tests_properties(${names} PROPERTIES ${arg_PROPERTIES})
  endif()
  foreach(shard RANGE ${last})
    set_property(TEST ${target}.${shard} APPEND PROPERTY ENVIRONMENT
                 GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
  endforeach()
  set_property(TARGET ${target} PROPERTY VELLIARD_CTEST_NAMES ${names})
endfunction()

# One static library per subsystem folder, built from the folder's sources;
# the `*_test.cpp` files beside them form one test executable.
#
# velliard_library(<name> [DIR <folder>] [RECURSE] [EXCLUDE <file>...]
#                  [EXCLUDE_DIRS <subfolder>...] [SOURCES <file>...]
#                  [LINK <target>...] [TEST_LINK <target>...]
#                  [TESTS_PER_SHARD <n>] [TESTS_ALONE <Suite.Test>...])
# EXCLUDE_DIRS leaves out sub-folders that form libraries of their own. The
# last two size the test program's shards (velliard_gtest_shards).
function(velliard_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR;TESTS_PER_SHARD" "EXCLUDE;EXCLUDE_DIRS;SOURCES;LINK;TEST_LINK;TESTS_ALONE" ${ARGN})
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
    velliard_gtest_shards(${name}_tests TESTS_PER_SHARD ${ARG_TESTS_PER_SHARD} ALONE ${ARG_TESTS_ALONE}
                          PROPERTIES ENVIRONMENT GSETTINGS_BACKEND=memory
                                     ENVIRONMENT_MODIFICATION XDG_CONFIG_HOME=set:${config})
  endif()
endfunction()
