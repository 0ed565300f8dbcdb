#include "deskhand/platform/fake/fake_screen.h"

#include <algorithm>

namespace deskhand::platform::fake {

void FakeScreen::queryShareableContent(ContentCompletion done) {
  ++contentQueries_;
  const AnswerPlan plan = nextPlan(queuedContentPlans_, contentPlan_);
  ShareableContentRef content = plan.fail ? nullptr : std::make_shared<const ShareableContent>(content_);
  answer(plan, [done = std::move(done), content] { done(content); });
}

void FakeScreen::captureImage(CaptureRequest request, CaptureCompletion done) {
  captureRequests_.push_back(request);
  const AnswerPlan plan = nextPlan(queuedCapturePlans_, capturePlan_);
  std::optional<Image> image = plan.fail ? std::nullopt : makeImage(request);
  answer(plan, [done = std::move(done), image] { done(image); });
}

bool FakeScreen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  // The fake clock counts whole microseconds: round the deadline up so the wait lasts at least
  // as long as asked.
  const uint64_t deadlineMicros = deadlineMonotonicNanos / 1000 + (deadlineMonotonicNanos % 1000 ? 1 : 0);
  while (!signal.tryAcquire()) {
    if (!deliverNextDue(deadlineMicros)) {
      if (clock_.nowMicros() < deadlineMicros) clock_.advanceMicros(deadlineMicros - clock_.nowMicros());
      return signal.tryAcquire();
    }
  }
  return true;
}

void FakeScreen::advanceMicros(uint64_t micros) {
  const uint64_t target = clock_.nowMicros() + micros;
  while (deliverNextDue(target)) {
  }
  if (clock_.nowMicros() < target) clock_.advanceMicros(target - clock_.nowMicros());
}

void FakeScreen::answer(AnswerPlan plan, std::function<void()> deliver) {
  switch (plan.timing) {
    case AnswerPlan::Timing::Now: deliver(); return;
    case AnswerPlan::Timing::After:
      scheduled_.push_back({clock_.nowMicros() + plan.delayMicros, nextOrder_++, std::move(deliver)});
      return;
    case AnswerPlan::Timing::Never: neverAnswered_.push_back(std::move(deliver)); return;
  }
}

AnswerPlan FakeScreen::nextPlan(std::deque<AnswerPlan>& queued, const AnswerPlan& standing) {
  if (queued.empty()) return standing;
  const AnswerPlan plan = queued.front();
  queued.pop_front();
  return plan;
}

bool FakeScreen::deliverNextDue(uint64_t limitMicros) {
  const auto next = std::min_element(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.dueMicros != b.dueMicros ? a.dueMicros < b.dueMicros : a.order < b.order;
  });
  if (next == scheduled_.end() || next->dueMicros > limitMicros) return false;
  Scheduled due = std::move(*next);
  scheduled_.erase(next);
  if (clock_.nowMicros() < due.dueMicros) clock_.advanceMicros(due.dueMicros - clock_.nowMicros());
  due.deliver();
  return true;
}

std::optional<Image> FakeScreen::makeImage(const CaptureRequest& request) const {
  if (imageMaker_) return imageMaker_(request);
  const auto found = colors_.find(request.display.displayID);
  const Rgb color = found != colors_.end() ? found->second : Rgb{128, 128, 128};
  const size_t pixelCount = static_cast<size_t>(request.width) * static_cast<size_t>(request.height);
  std::vector<uint8_t> bytes(pixelCount * 4);
  for (size_t i = 0; i < pixelCount; ++i) {
    bytes[4 * i] = color.r;
    bytes[4 * i + 1] = color.g;
    bytes[4 * i + 2] = color.b;
    bytes[4 * i + 3] = 255;
  }
  return platform::makeImage(request.width, request.height, PixelLayout::Rgbx, std::move(bytes));
}

}  // namespace deskhand::platform::fake
