#include "deskhand/platform/linux/x11_compose_windows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// More top-level windows than this is no desktop a person uses; the rest are not looked at.
constexpr size_t MAX_TOP_LEVEL_WINDOWS = 2000;
// Frames nest the client at most a couple of levels deep (frame, then a decoration parent).
constexpr int CLIENT_SEARCH_DEPTH = 3;
// Property values longer than this are cut: ids are short, and a hostile client's huge
// property must not cost us megabytes.
constexpr uint32_t MAX_PROPERTY_WORDS = 256;

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
  XcbReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, cookie, nullptr));
  if (!reply) return {};
  xcb_window_t* first = xcb_query_tree_children(reply.get());
  return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
}

// Finds, for each window, the first window at or below it (breadth first, bounded depth) that
// carries WM_STATE; the window itself when none does.
std::vector<xcb_window_t> findClients(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows,
                                      xcb_atom_t wmState) {
  std::vector<xcb_window_t> clients(windows.size(), XCB_WINDOW_NONE);
  if (wmState == XCB_ATOM_NONE) return windows;
  // Each level: (index of the top-level it serves, candidate window).
  std::vector<std::pair<size_t, xcb_window_t>> level;
  for (size_t i = 0; i < windows.size(); ++i) level.emplace_back(i, windows[i]);
  for (int depth = 0; depth < CLIENT_SEARCH_DEPTH && !level.empty(); ++depth) {
    std::vector<xcb_get_property_cookie_t> properties;
    properties.reserve(level.size());
    for (auto& [owner, window] : level) {
      properties.push_back(xcb_get_property(connection, 0, window, wmState, XCB_ATOM_ANY, 0, 0));
    }
    std::vector<std::pair<size_t, xcb_window_t>> unresolved;
    for (size_t i = 0; i < level.size(); ++i) {
      XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, properties[i], nullptr));
      auto [owner, window] = level[i];
      if (clients[owner] != XCB_WINDOW_NONE) continue;
      if (reply && reply->type != XCB_ATOM_NONE) {
        clients[owner] = window;
      } else {
        unresolved.emplace_back(owner, window);
      }
    }
    if (depth + 1 == CLIENT_SEARCH_DEPTH) break;
    std::vector<xcb_query_tree_cookie_t> trees;
    trees.reserve(unresolved.size());
    for (auto& [owner, window] : unresolved) trees.push_back(xcb_query_tree(connection, window));
    std::vector<std::pair<size_t, xcb_window_t>> next;
    for (size_t i = 0; i < unresolved.size(); ++i) {
      for (xcb_window_t child : children(connection, trees[i])) {
        if (next.size() >= MAX_TOP_LEVEL_WINDOWS * 4) break;
        next.emplace_back(unresolved[i].first, child);
      }
    }
    level = std::move(next);
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    if (clients[i] == XCB_WINDOW_NONE) clients[i] = windows[i];
  }
  return clients;
}

std::string propertyText(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->format != 8) return {};
  auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(bytes, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

// WM_CLASS holds two NUL-terminated strings, instance then class.
std::string windowClass(const std::string& wmClass) {
  size_t end = wmClass.find('\0');
  if (end == std::string::npos) return {};
  std::string_view rest(wmClass.data() + end + 1, wmClass.size() - end - 1);
  return std::string(rest.substr(0, rest.find('\0')));
}

std::optional<uint32_t> propertyCardinal(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
  uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

}  // namespace

std::vector<TopLevelWindow> listTopLevelWindows(X11CaptureSession& session) {
  xcb_connection_t* connection = session.connection();
  std::vector<xcb_window_t> stack = children(connection, xcb_query_tree(connection, session.root()));
  if (stack.size() > MAX_TOP_LEVEL_WINDOWS) {
    // Keep the topmost ones: they are the ones that show.
    stack.erase(stack.begin(), stack.end() - MAX_TOP_LEVEL_WINDOWS);
  }

  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
  std::vector<xcb_get_geometry_cookie_t> geometryCookies;
  for (xcb_window_t window : stack) {
    attributeCookies.push_back(xcb_get_window_attributes(connection, window));
    geometryCookies.push_back(xcb_get_geometry(connection, window));
  }
  std::vector<TopLevelWindow> shown;
  for (size_t i = 0; i < stack.size(); ++i) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributeCookies[i], nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookies[i], nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
      continue;
    }
    TopLevelWindow window;
    window.window = stack[i];
    window.outer = PixelRect{geometry->x, geometry->y, int64_t{geometry->width} + 2 * geometry->border_width,
                             int64_t{geometry->height} + 2 * geometry->border_width};
    window.borderWidth = geometry->border_width;
    window.depth = geometry->depth;
    window.visual = attributes->visual;
    shown.push_back(window);
  }

  std::vector<xcb_window_t> frames;
  for (auto& window : shown) frames.push_back(window.window);
  std::vector<xcb_window_t> clients = findClients(connection, frames, session.atoms().wmState);

  struct Cookies {
    xcb_get_property_cookie_t applicationId, wmClass, pid;
  };
  std::vector<Cookies> cookies;
  for (xcb_window_t client : clients) {
    cookies.push_back(
        {xcb_get_property(connection, 0, client, session.atoms().gtkApplicationId, XCB_ATOM_ANY, 0, MAX_PROPERTY_WORDS),
         xcb_get_property(connection, 0, client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, MAX_PROPERTY_WORDS),
         xcb_get_property(connection, 0, client, session.atoms().netWmPid, XCB_ATOM_CARDINAL, 0, 1)});
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i].client = clients[i];
    std::string applicationId = propertyText(connection, cookies[i].applicationId);
    std::string wmClass = windowClass(propertyText(connection, cookies[i].wmClass));
    shown[i].applicationId = applicationId.empty() ? wmClass : applicationId;
    shown[i].pid = propertyCardinal(connection, cookies[i].pid);
  }
  return shown;
}

}  // namespace deskhand::platform::linuxdesk::x11
