#pragma once
// The scripted screen: displays, applications and captures for the screen actions' tests.
// Answers come now (inside the call), after a virtual delay, or never, and may fail on demand.
// Delayed answers are delivered while the core waits in waitForSignal (or when a test calls
// advanceMicros), in the order of their due times, as the virtual clock reaches them; a wait
// that ends at its deadline leaves later answers pending, so a test can deliver them late.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "deskhand/platform/fake/fake_clock.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::fake {

// How one answer comes.
struct AnswerPlan {
  enum class Timing { Now, After, Never };
  Timing timing = Timing::Now;
  uint64_t delayMicros = 0;  // for After: virtual time from the call to the answer
  bool fail = false;         // answer with nothing (no content, no image)

  static AnswerPlan now() { return {}; }
  static AnswerPlan after(uint64_t micros) { return {Timing::After, micros, false}; }
  static AnswerPlan never() { return {Timing::Never, 0, false}; }
  static AnswerPlan failing() { return {Timing::Now, 0, true}; }
};

// Solid colour of a display's pictures in the default image maker.
struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

class FakeScreen : public Screen {
 public:
  using ImageMaker = std::function<std::optional<Image>(const CaptureRequest&)>;

  explicit FakeScreen(FakeClock& clock) : clock_(clock) {}

  void queryShareableContent(ContentCompletion done) override;
  void captureImage(CaptureRequest request, CaptureCompletion done) override;
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;

  // Script: what content queries answer from now on. Each answer is a new object, so tests can
  // tell a cached content from a re-queried one.
  void setContent(ShareableContent content) { content_ = std::move(content); }
  // Script: how queries and captures answer. Queued plans are used first, one per call, then
  // the standing plan.
  void setContentPlan(AnswerPlan plan) { contentPlan_ = plan; }
  void queueContentPlan(AnswerPlan plan) { queuedContentPlans_.push_back(plan); }
  void setCapturePlan(AnswerPlan plan) { capturePlan_ = plan; }
  void queueCapturePlan(AnswerPlan plan) { queuedCapturePlans_.push_back(plan); }
  // Script: the picture a capture delivers. By default a request.width x request.height RGBX
  // picture in the display's colour (setDisplayColor; mid grey when none is set).
  void setImageMaker(ImageMaker maker) { imageMaker_ = std::move(maker); }
  void setDisplayColor(uint32_t displayID, Rgb color) { colors_[displayID] = color; }

  // Advances the virtual clock, delivering the answers that fall due on the way.
  void advanceMicros(uint64_t micros);

  int contentQueries() const { return contentQueries_; }
  const std::vector<CaptureRequest>& captureRequests() const { return captureRequests_; }
  // Answers scheduled and not yet delivered (never-answers included).
  size_t pendingAnswers() const { return scheduled_.size() + neverAnswered_.size(); }

 private:
  struct Scheduled {
    uint64_t dueMicros = 0;
    uint64_t order = 0;  // keeps answers due at the same time in call order
    std::function<void()> deliver;
  };

  void answer(AnswerPlan plan, std::function<void()> deliver);
  AnswerPlan nextPlan(std::deque<AnswerPlan>& queued, const AnswerPlan& standing);
  // Delivers the earliest answer due at or before `limitMicros`, moving the clock to its due
  // time; false when there is none.
  bool deliverNextDue(uint64_t limitMicros);
  std::optional<Image> makeImage(const CaptureRequest& request) const;

  FakeClock& clock_;
  ShareableContent content_;
  AnswerPlan contentPlan_;
  AnswerPlan capturePlan_;
  std::deque<AnswerPlan> queuedContentPlans_;
  std::deque<AnswerPlan> queuedCapturePlans_;
  ImageMaker imageMaker_;
  std::map<uint32_t, Rgb> colors_;
  std::vector<Scheduled> scheduled_;
  std::vector<std::function<void()>> neverAnswered_;  // kept alive like a platform that hangs
  uint64_t nextOrder_ = 0;
  int contentQueries_ = 0;
  std::vector<CaptureRequest> captureRequests_;
};

}  // namespace deskhand::platform::fake
