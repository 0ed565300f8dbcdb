#pragma once
// Input synthesis through the CoreGraphics event services: every event is created, given its
// fields, posted at the HID tap (as if from the hardware) and released. An event that cannot be
// created is dropped, as the interface allows.

#include <memory>
#include <optional>

#include "deskhand/platform/events.h"

namespace deskhand::platform::mac {

class MacEvents final : public Events {
 public:
  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  // A source in the HID system state, made for the request and released with it.
  std::unique_ptr<KeySource> openKeySource() override;
  std::optional<Point> pointerPosition() override;
};

}  // namespace deskhand::platform::mac
