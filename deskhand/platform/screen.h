#pragma once
// Screen content and capture: filled in by the screen work (displays, applications,
// asynchronous queries with completions, single-frame captures).

namespace deskhand::platform {

class Screen {
 public:
  virtual ~Screen() = default;
};

}  // namespace deskhand::platform
