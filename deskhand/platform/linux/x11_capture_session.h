#pragma once
// The screen backend's own X connection (XCB): opened on the capture worker's thread, reopened
// after the server went away, never shared with the input side. XCB reports protocol errors per
// request and a broken connection as a state, so nothing here can end the process the way
// Xlib's default error handlers do.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "deskhand/platform/linux/x11_handles.h"

namespace deskhand::platform::linuxdesk::x11 {

// How pixels of one depth are laid out in an image the server sends.
struct PixelFormat {
  uint8_t depth = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t scanlinePad = 32;
  bool msbFirst = false;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
};

// Memory shared with the X server, which GetImage replies are written into. Only memory: the
// session attaches it to the server and detaches it, so an image that outlives the connection
// keeps its pixels without touching X.
class SharedMemory {
 public:
  // Null when the system refuses shared memory.
  static std::shared_ptr<SharedMemory> create(size_t bytes);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  int id() const { return id_; }
  size_t size() const { return size_; }
  uint8_t* data() const { return data_; }
  // Marks the segment for removal once every process has let go of it. Called as soon as the
  // server has attached it, so a daemon that dies leaves no segment behind.
  void markRemoved();

 private:
  SharedMemory(int id, size_t size, uint8_t* data) : id_(id), size_(size), data_(data) {}
  int id_;
  size_t size_;
  uint8_t* data_;
  bool removed_ = false;
};

// A segment ready for xcb_shm_get_image: its memory and the server's name for it.
struct ShmTarget {
  std::shared_ptr<SharedMemory> memory;
  uint32_t segment = 0;
};

struct Atoms {
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t gtkApplicationId = XCB_ATOM_NONE;
  xcb_atom_t netWmPid = XCB_ATOM_NONE;
  xcb_atom_t utf8String = XCB_ATOM_NONE;
};

class X11CaptureSession {
 public:
  X11CaptureSession() = default;
  ~X11CaptureSession();
  X11CaptureSession(const X11CaptureSession&) = delete;
  X11CaptureSession& operator=(const X11CaptureSession&) = delete;

  // Connects unless already connected; a connection that broke is closed and opened anew.
  // False when no X server can be reached.
  bool ensureConnected();
  // True while the connection works; a request sent on a broken one gets no reply.
  bool healthy() const;
  // Drops the events and the errors of unchecked requests that queued up; nothing here reads
  // them, and left alone they would pile up for the life of the connection.
  void discardEvents();

  xcb_connection_t* connection() const { return connection_.get(); }
  xcb_window_t root() const { return root_; }
  uint16_t rootWidth() const { return rootWidth_; }
  uint16_t rootHeight() const { return rootHeight_; }
  uint8_t rootDepth() const { return rootDepth_; }
  const Atoms& atoms() const { return atoms_; }
  bool hasRandrMonitors() const { return hasRandrMonitors_; }
  // True when the server has the SHAPE extension (windows may be other than rectangles).
  bool hasShape() const { return hasShape_; }
  // True when the top-level windows are redirected, so each keeps its whole content off screen
  // (what composing a picture without some of them reads).
  bool windowsRedirected() const { return windowsRedirected_; }

  // The layout of ZPixmap images of `depth` drawn with `visual` (0: the root visual).
  std::optional<PixelFormat> pixelFormat(uint8_t depth, xcb_visualid_t visual = 0) const;

  // A shared-memory segment of at least `bytes` that no delivered image still uses, or nothing
  // when MIT-SHM is unusable (the caller then reads through plain GetImage).
  std::optional<ShmTarget> freeShmSegment(size_t bytes);

 private:
  void disconnect();
  void readScreenInfo();
  void internAtoms();
  void probeExtensions();

  XcbConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_visualid_t rootVisual_ = 0;
  uint16_t rootWidth_ = 0;
  uint16_t rootHeight_ = 0;
  uint8_t rootDepth_ = 0;
  Atoms atoms_;
  bool hasShm_ = false;
  bool hasRandrMonitors_ = false;
  bool hasShape_ = false;
  bool windowsRedirected_ = false;
  ShmTarget shm_;
};

}  // namespace deskhand::platform::linuxdesk::x11
