# The common dialogs, message boxes and clipboard on the screen, and their
# display test on a virtual X server. GTK's settings stay in memory and its
# recent files in the build folder, so the test leaves the user's alone.
target_link_libraries(platform_window_gtk PUBLIC platform_window_dialogs)

if(VELLIARD_TESTS)
  add_executable(platform_window_gtk_dialogs_tests GtkDialogs_test.cpp)
  target_link_libraries(platform_window_gtk_dialogs_tests PRIVATE platform_window_gtk platform_window_gtk_testing
                                                                  GTest::gtest_main)
  add_test(NAME platform_window_gtk_dialogs_tests
           COMMAND ${VELLIARD_ON_DISPLAY} 1280x1024x24 $<TARGET_FILE:platform_window_gtk_dialogs_tests>)
  set_tests_properties(platform_window_gtk_dialogs_tests PROPERTIES
    TIMEOUT 120
    LABELS display
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testdata/window/lsan-suppressions.txt;NO_AT_BRIDGE=1;GSETTINGS_BACKEND=memory;XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg-data")
endif()
