#pragma once
// The XTEST requests the backend sends, as small named helpers.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>

namespace deskhand::platform::linuxdesk::x11 {

inline constexpr uint8_t BUTTON_LEFT = 1;
inline constexpr uint8_t BUTTON_MIDDLE = 2;
inline constexpr uint8_t BUTTON_RIGHT = 3;
inline constexpr uint8_t BUTTON_WHEEL_UP = 4;
inline constexpr uint8_t BUTTON_WHEEL_DOWN = 5;
inline constexpr uint8_t BUTTON_WHEEL_LEFT = 6;
inline constexpr uint8_t BUTTON_WHEEL_RIGHT = 7;

inline void fakeMotion(xcb_connection_t* c, xcb_window_t root, int16_t x, int16_t y) {
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0 /* absolute */, XCB_CURRENT_TIME, root, x, y, XCB_NONE);
}

inline void fakeButton(xcb_connection_t* c, uint8_t button, bool press) {
  xcb_test_fake_input(c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                      XCB_NONE);
}

inline void fakeKey(xcb_connection_t* c, xcb_keycode_t code, bool press) {
  xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                      XCB_NONE);
}

}  // namespace deskhand::platform::linuxdesk::x11
