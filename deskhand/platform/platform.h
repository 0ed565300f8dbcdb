#pragma once
// The narrow interface between the daemon's core and the desktop it acts on.
// Each backend (fake, linux, macos) defines one `makePlatform()`; the core takes a `Platform&`
// and never calls the factory, so tests hand it the fake.

#include <memory>

#include "deskhand/platform/clock.h"
#include "deskhand/platform/events.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Events& events() = 0;
  virtual Clock& clock() = 0;
  virtual Screen& screen() = 0;
};

// Defined once per real backend; the linker picks exactly one per binary.
std::unique_ptr<Platform> makePlatform();

}  // namespace deskhand::platform
