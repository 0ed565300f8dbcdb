#pragma once
// Records every posted event with the virtual time at which it was posted.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/fake/fake_clock.h"

namespace deskhand::platform::fake {

enum class EventKind { Mouse, Scroll, Key };

struct RecordedEvent {
  EventKind kind = EventKind::Mouse;
  uint64_t atMicros = 0;  // virtual time of posting
  MouseEvent mouse;       // when kind is Mouse
  ScrollEvent scroll;     // when kind is Scroll
  KeyEvent key;           // when kind is Key
  int sourceId = 0;       // the key source that posted it; 0 for pointer events
};

class FakeEvents : public Events {
 public:
  explicit FakeEvents(FakeClock& clock) : clock_(clock) {}

  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  std::unique_ptr<KeySource> openKeySource() override;
  std::optional<Point> pointerPosition() override { return pointer_; }

  // Script: the pointer position the platform reports (absent: it cannot be read). Mouse
  // events move it, as on a real desktop.
  void setPointer(std::optional<Point> pointer) { pointer_ = pointer; }
  // Script: when set, every event fails to be created and is dropped unrecorded.
  void setDropEvents(bool drop) { dropEvents_ = drop; }

  const std::vector<RecordedEvent>& events() const { return events_; }
  // Each text a key source was prepared for, with how many events had been recorded before.
  struct PreparedText {
    std::u16string text;
    size_t eventsBefore = 0;
    int sourceId = 0;
  };
  const std::vector<PreparedText>& preparedTexts() const { return prepared_; }
  int sourcesOpened() const { return sourcesOpened_; }
  int sourcesOpen() const { return sourcesOpen_; }

 private:
  friend class FakeKeySource;
  void record(RecordedEvent event);

  FakeClock& clock_;
  std::vector<RecordedEvent> events_;
  std::vector<PreparedText> prepared_;
  std::optional<Point> pointer_ = Point{0, 0};
  bool dropEvents_ = false;
  int sourcesOpened_ = 0;
  int sourcesOpen_ = 0;
};

}  // namespace deskhand::platform::fake
