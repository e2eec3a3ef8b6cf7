# The native program under XWayland in the headless Wayland sessions of mutter and KWin
# (scripts/wayland-desktop.sh), one session each, with the compositors' own screenshots
# and pointer. They take display numbers and a compositor each: one at a time.
add_executable(orv_x11_wayland_tests main.cpp wayland_test.cpp)
target_link_libraries(orv_x11_wayland_tests PRIVATE orv_x11_driver GTest::gtest)
add_dependencies(orv_x11_wayland_tests orvanthelix)
orv_uses_clipboard_manager(orv_x11_wayland_tests)

foreach(compositor mutter kwin)
  add_test(NAME x11_wayland_${compositor}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wayland-desktop.sh ${compositor}
            $<TARGET_FILE:orv_x11_wayland_tests> --program=$<TARGET_FILE:orvanthelix>)
  set_tests_properties(x11_wayland_${compositor} PROPERTIES
    LABELS "x11;wayland" RESOURCE_LOCK wayland_session TIMEOUT 300 COST 300)
endforeach()

# The session script itself, as a command.
foreach(compositor mutter kwin)
  add_test(NAME x11_wayland_desktop_script_${compositor}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wayland_desktop_test.sh ${PROJECT_SOURCE_DIR}/scripts/wayland-desktop.sh ${compositor})
  set_tests_properties(x11_wayland_desktop_script_${compositor} PROPERTIES
    LABELS "x11;wayland" RESOURCE_LOCK wayland_session TIMEOUT 60)
endforeach()
