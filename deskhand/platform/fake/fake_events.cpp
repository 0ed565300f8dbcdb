#include "deskhand/platform/fake/fake_events.h"

namespace deskhand::platform::fake {

class FakeKeySource : public KeySource {
 public:
  FakeKeySource(FakeEvents& events, int id) : events_(events), id_(id) { ++events_.sourcesOpen_; }
  ~FakeKeySource() override { --events_.sourcesOpen_; }

  void prepareText(const std::vector<std::u16string>& characters) override {
    std::u16string text;
    for (const std::u16string& character : characters) text += character;
    events_.prepared_.push_back({std::move(text), events_.events_.size(), id_});
  }

  void post(const KeyEvent& event) override {
    RecordedEvent recorded;
    recorded.kind = EventKind::Key;
    recorded.key = event;
    recorded.sourceId = id_;
    events_.record(std::move(recorded));
  }

 private:
  FakeEvents& events_;
  int id_;
};

void FakeEvents::postMouse(const MouseEvent& event) {
  RecordedEvent recorded;
  recorded.kind = EventKind::Mouse;
  recorded.mouse = event;
  if (!dropEvents_ && pointer_) pointer_ = event.point;
  record(std::move(recorded));
}

void FakeEvents::postScroll(const ScrollEvent& event) {
  RecordedEvent recorded;
  recorded.kind = EventKind::Scroll;
  recorded.scroll = event;
  record(std::move(recorded));
}

std::unique_ptr<KeySource> FakeEvents::openKeySource() {
  return std::make_unique<FakeKeySource>(*this, ++sourcesOpened_);
}

void FakeEvents::record(RecordedEvent event) {
  if (dropEvents_) return;
  event.atMicros = clock_.nowMicros();
  events_.push_back(std::move(event));
}

}  // namespace deskhand::platform::fake
