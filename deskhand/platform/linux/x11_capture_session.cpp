#include "deskhand/platform/linux/x11_capture_session.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>

#include <cstring>
#include <string_view>

namespace deskhand::platform::linuxdesk::x11 {

std::shared_ptr<SharedMemory> SharedMemory::create(size_t bytes) {
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  return std::shared_ptr<SharedMemory>(new SharedMemory(id, bytes, static_cast<uint8_t*>(address)));
}

void SharedMemory::markRemoved() {
  if (!removed_) shmctl(id_, IPC_RMID, nullptr);
  removed_ = true;
}

SharedMemory::~SharedMemory() {
  shmdt(data_);
  markRemoved();
}

X11CaptureSession::~X11CaptureSession() { disconnect(); }

bool X11CaptureSession::healthy() const {
  return connection_ != nullptr && xcb_connection_has_error(connection_.get()) == 0;
}

void X11CaptureSession::discardEvents() {
  if (connection_ == nullptr) return;
  while (XcbEvent event{xcb_poll_for_event(connection_.get())}) {
  }
}

bool X11CaptureSession::ensureConnected() {
  if (healthy()) return true;
  disconnect();
  int screenNumber = 0;
  XcbConnection connection(xcb_connect(nullptr, &screenNumber));
  if (xcb_connection_has_error(connection.get()) != 0) return false;
  connection_ = std::move(connection);
  const xcb_setup_t* setup = xcb_get_setup(connection_.get());
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    disconnect();
    return false;
  }
  root_ = screens.data->root;
  rootVisual_ = screens.data->root_visual;
  rootWidth_ = screens.data->width_in_pixels;
  rootHeight_ = screens.data->height_in_pixels;
  rootDepth_ = screens.data->root_depth;
  internAtoms();
  probeExtensions();
  return healthy();
}

void X11CaptureSession::disconnect() {
  if (connection_ == nullptr) return;
  // Images already handed out keep their memory; the server forgets the segment with us.
  shm_ = ShmTarget{};
  connection_.reset();
  hasShm_ = hasRandrMonitors_ = hasShape_ = windowsRedirected_ = false;
}

void X11CaptureSession::internAtoms() {
  constexpr std::string_view names[] = {"WM_STATE", "_GTK_APPLICATION_ID", "_NET_WM_PID", "UTF8_STRING"};
  xcb_intern_atom_cookie_t cookies[std::size(names)];
  for (size_t i = 0; i < std::size(names); ++i) {
    cookies[i] = xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(names[i].size()), names[i].data());
  }
  xcb_atom_t* slots[] = {&atoms_.wmState, &atoms_.gtkApplicationId, &atoms_.netWmPid, &atoms_.utf8String};
  for (size_t i = 0; i < std::size(names); ++i) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_.get(), cookies[i], nullptr));
    *slots[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
}

void X11CaptureSession::probeExtensions() {
  // Ask for all three versions at once; each round trip to a busy server costs.
  auto shmCookie = xcb_shm_query_version(connection_.get());
  auto randrCookie = xcb_randr_query_version(connection_.get(), 1, 5);
  auto compositeCookie = xcb_composite_query_version(connection_.get(), 0, 2);

  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection_.get(), &xcb_shape_id);
  hasShape_ = shape != nullptr && shape->present != 0;

  XcbReply<xcb_shm_query_version_reply_t> shm(xcb_shm_query_version_reply(connection_.get(), shmCookie, nullptr));
  hasShm_ = shm != nullptr;

  XcbReply<xcb_randr_query_version_reply_t> randr(
      xcb_randr_query_version_reply(connection_.get(), randrCookie, nullptr));
  hasRandrMonitors_ = randr && (randr->major_version > 1 || (randr->major_version == 1 && randr->minor_version >= 5));

  XcbReply<xcb_composite_query_version_reply_t> composite(
      xcb_composite_query_version_reply(connection_.get(), compositeCookie, nullptr));
  if (composite && (composite->major_version > 0 || composite->minor_version >= 2)) {
    // Automatic redirection leaves the screen exactly as it was (the server still paints every
    // window), but keeps each top-level window's whole content in a pixmap of its own, also
    // where other windows cover it. Done once per connection, ahead of any request that leaves
    // windows out, so covered windows have repainted into their pixmaps by then. It ends with
    // the connection.
    auto cookie = xcb_composite_redirect_subwindows_checked(connection_.get(), root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_.get(), cookie));
    windowsRedirected_ = error == nullptr;
  }
}

std::optional<PixelFormat> X11CaptureSession::pixelFormat(uint8_t depth, xcb_visualid_t visual) const {
  if (connection_ == nullptr) return std::nullopt;
  if (visual == 0) visual = rootVisual_;
  const xcb_setup_t* setup = xcb_get_setup(connection_.get());
  PixelFormat format;
  format.depth = depth;
  format.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  bool haveLayout = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) {
      format.bitsPerPixel = it.data->bits_per_pixel;
      format.scanlinePad = it.data->scanline_pad;
      haveLayout = true;
      break;
    }
  }
  if (!haveLayout) return std::nullopt;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
        if (visuals.data->visual_id != visual) continue;
        if (visuals.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
            visuals.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR) {
          return std::nullopt;  // palette visuals would need their colour map read back
        }
        format.redMask = visuals.data->red_mask;
        format.greenMask = visuals.data->green_mask;
        format.blueMask = visuals.data->blue_mask;
        return format;
      }
    }
  }
  return std::nullopt;
}

std::optional<ShmTarget> X11CaptureSession::freeShmSegment(size_t bytes) {
  if (!hasShm_ || !healthy()) return std::nullopt;
  // The segment is only reused when no image handed out still reads it; only this thread makes
  // new references, so a count of one cannot grow behind our back.
  if (shm_.memory && shm_.memory.use_count() == 1 && shm_.memory->size() >= bytes) return shm_;
  if (shm_.memory) xcb_shm_detach(connection_.get(), shm_.segment);
  shm_ = ShmTarget{};

  auto memory = SharedMemory::create(bytes);
  if (!memory) return std::nullopt;
  uint32_t segment = xcb_generate_id(connection_.get());
  XcbReply<xcb_generic_error_t> error(
      xcb_request_check(connection_.get(), xcb_shm_attach_checked(connection_.get(), segment, memory->id(), 0)));
  if (error) {
    // A server on another machine, or one in another IPC namespace, cannot see our memory.
    hasShm_ = false;
    return std::nullopt;
  }
  memory->markRemoved();
  shm_ = ShmTarget{std::move(memory), segment};
  return shm_;
}

}  // namespace deskhand::platform::linuxdesk::x11
