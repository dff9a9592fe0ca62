# e2e_tests.cmake -- the end-to-end tests: the intro in a virtual X server (window, input, sound) and under weston, and the capture program run as a user would

# End to end: the intro itself in a virtual X server, driven by xdotool.
find_program(XVFB Xvfb)
set(WITH_X_SERVER sh ${CMAKE_SOURCE_DIR}/tests/e2e/with_x_server.sh)
find_program(XDOTOOL xdotool)
find_program(OPENBOX openbox)
find_package(X11)
# The intro as a child process, seen on an X display, for every end-to-end test that starts one.
if(X11_FOUND)
  add_library(swayboard_e2e_process STATIC tests/e2e/intro_process.cpp)
  target_include_directories(swayboard_e2e_process PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(swayboard_e2e_process PUBLIC swayboard_test_support GTest::gtest X11::X11)
endif()
if(XVFB AND XDOTOOL AND OPENBOX AND X11_FOUND AND X11_Xfixes_FOUND)
  add_executable(window_e2e_test tests/e2e/window_e2e_test.cpp)
  target_link_libraries(window_e2e_test PRIVATE swayboard_e2e_process swayboard_test_support swayboard_core swayboard_archive
    swayboard_os swayboard_audio GTest::gtest_main X11::X11 X11::Xfixes)
  set(window_e2e_env "SWAYBOARD_INTRO=$<TARGET_FILE:swayboard>;SWAYBOARD_CAPTURE=$<TARGET_FILE:swayboard-capture>;${SWAYBOARD_E2E_ENV}")
  add_test(NAME window_e2e
    COMMAND ${WITH_X_SERVER} 1024x768x24
      ${CMAKE_SOURCE_DIR}/tests/e2e/with_window_manager.sh $<TARGET_FILE:window_e2e_test>)
  set_tests_properties(window_e2e PROPERTIES ENVIRONMENT "${window_e2e_env}" TIMEOUT 900 LABELS "e2e")
  # The window's scale on today's larger desktops (1024x768 is covered by the run above).
  foreach(desktop 2560x1440 3840x2160)
    add_test(NAME window_scale_e2e_${desktop}
      COMMAND ${WITH_X_SERVER} ${desktop}x24
        ${CMAKE_SOURCE_DIR}/tests/e2e/with_window_manager.sh $<TARGET_FILE:window_e2e_test>
        --gtest_filter=window_scale.*)
    set_tests_properties(window_scale_e2e_${desktop} PROPERTIES ENVIRONMENT "${window_e2e_env}" TIMEOUT 900 LABELS "e2e")
  endforeach()
  add_dependencies(window_e2e_test swayboard swayboard-capture)
else()
  message(WARNING "Xvfb, xdotool, openbox or the X11 and Xfixes headers are missing: no end-to-end tests")
endif()

# The sound: a disk audio device, and no device at all.
if(XVFB AND XDOTOOL)
  add_test(NAME audio_e2e
    COMMAND ${WITH_X_SERVER} 1024x768x24
      sh ${CMAKE_SOURCE_DIR}/tests/e2e/audio_e2e.sh $<TARGET_FILE:swayboard>)
  set_tests_properties(audio_e2e PROPERTIES TIMEOUT 600 LABELS "e2e"
    ENVIRONMENT "${SWAYBOARD_E2E_ENV}")
else()
  message(WARNING "Xvfb or xdotool is missing: no end-to-end test of the sound")
endif()

# The headless capture tool, run as a user would.
add_executable(capture_test tests/recorder/capture_test.cpp)
target_link_libraries(capture_test PRIVATE swayboard_test_support swayboard_core swayboard_archive swayboard_os
  swayboard_audio GTest::gtest_main PNG::PNG)
add_dependencies(capture_test swayboard-capture)
gtest_discover_tests(capture_test DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "SWAYBOARD_CAPTURE=$<TARGET_FILE:swayboard-capture>;SDL_VIDEODRIVER=dummy;${SWAYBOARD_E2E_ENV}")

# On a Wayland desktop: weston (its X11 back end on a virtual X server) with XWayland, the
# intro started with both displays set. Each output gets a server and a weston of its own.
find_program(WESTON weston)
find_program(XWAYLAND Xwayland)
if(XVFB AND XDOTOOL AND WESTON AND XWAYLAND AND X11_FOUND)
  add_executable(wayland_e2e_test tests/e2e/wayland_e2e_test.cpp)
  target_link_libraries(wayland_e2e_test PRIVATE swayboard_e2e_process swayboard_test_support swayboard_core
    swayboard_archive swayboard_os swayboard_audio GTest::gtest_main
    X11::X11)
  add_dependencies(wayland_e2e_test swayboard swayboard-capture)
  set(wayland_e2e_env "SWAYBOARD_INTRO=$<TARGET_FILE:swayboard>;SWAYBOARD_CAPTURE=$<TARGET_FILE:swayboard-capture>;${SWAYBOARD_E2E_ENV}")
  # name, output in physical pixels, output scale, seat, the tests that apply
  set(wayland_runs
    "window_2560x1440_scale1 2560x1440 1 seat wayland_window.*"
    "window_2560x1440_scale2 2560x1440 2 seat wayland_window.*"
    "window_3840x2160_scale2 3840x2160 2 seat wayland_window.*"
    "full_screen_3200x1800_scale2 3200x1800 2 seat wayland_full_screen.*"
    "without_seat 1024x768 1 no-seat wayland_without_seat.*")
  foreach(run ${wayland_runs})
    separate_arguments(run)
    list(GET run 0 name)
    list(GET run 1 output)
    list(GET run 2 scale)
    list(GET run 3 seat)
    list(GET run 4 filter)
    add_test(NAME wayland_e2e_${name}
      COMMAND ${WITH_X_SERVER} ${output}x24 sh ${CMAKE_SOURCE_DIR}/tests/e2e/with_weston.sh ${output} ${scale} ${seat}
        $<TARGET_FILE:wayland_e2e_test> --gtest_filter=${filter})
    set_tests_properties(wayland_e2e_${name} PROPERTIES ENVIRONMENT "${wayland_e2e_env}" TIMEOUT 900 LABELS "e2e")
  endforeach()
else()
  message(WARNING "weston, Xwayland, Xvfb, xdotool or the X11 headers are missing: no end-to-end tests on Wayland")
endif()
