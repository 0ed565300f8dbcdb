// A whole in-process run (options, walk, prune, JSON) over a fake tree of 10,000 elements,
// and the same tree's attribute reads alone: the difference is the core's own share.

#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "uiprobe/platform/fake/fake_platform.h"
#include "uiprobe/snapshot.h"

namespace uiprobe {
namespace {

using namespace platform::fake;

constexpr int ELEMENTS = 10'000;

// One window holding 9 groups of 11 groups of 100 leaves: 1 + 9 + 99 + 9,891 = 10,000.
std::vector<ElementBlueprint> tenThousandElements() {
  std::vector<ElementBlueprint> groups;
  int leaves = ELEMENTS - 1 - 9 - 99;
  for (int g = 0; g < 9; ++g) {
    std::vector<ElementBlueprint> subgroups;
    for (int s = 0; s < 11; ++s) {
      std::vector<ElementBlueprint> items;
      for (int i = 0; i < 100 && leaves > 0; ++i, --leaves) {
        if (i % 3 == 0) {
          items.push_back(element("AXButton").title("Button " + std::to_string(i)).frame(i, s, 80, 22).enabled(true));
        } else {
          items.push_back(
              element("AXStaticText").value("Some text \"" + std::to_string(i) + "\"").frame(i, s, 200, 16));
        }
      }
      subgroups.push_back(element("AXGroup").description("section").frame(0, 0, 400, 300).children(items));
    }
    groups.push_back(element("AXGroup").identifier("g" + std::to_string(g)).children(subgroups));
  }
  return {window("Big").frame(0, 25, 1280, 775).children(groups)};
}

struct BigApp {
  BigApp() {
    fake.fakeAccessibility.recordReads = false;
    fake.addApplication({42, "Big", "com.example.big"}, tenThousandElements());
  }
  FakePlatform fake;
};

// Counts what is written and keeps none of it, so the stream costs the run nothing.
class CountingBuffer final : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += static_cast<std::size_t>(count);
    return count;
  }
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
};

void runWith(benchmark::State& state, std::vector<std::string> args) {
  BigApp app;
  args.insert(args.begin(), "uiprobe");
  CountingBuffer outBuffer;
  CountingBuffer errBuffer;
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  for (auto _ : state) {
    outBuffer.bytes = 0;
    benchmark::DoNotOptimize(runSnapshot(args, app.fake, out, err));
  }
  state.counters["output_bytes"] = static_cast<double>(outBuffer.bytes);
}

// Walk all 10,000, prune to 5,000, write the JSON.
void BM_Run10kPruneTo5k(benchmark::State& state) { runWith(state, {"--max-elements", "5000"}); }
// Walk all 10,000, no pruning, write the JSON.
void BM_Run10kNoPrune(benchmark::State& state) { runWith(state, {"--max-elements", "10000"}); }
// Default options: the node cap stops the walk at 300, pruned to 150.
void BM_Run10kDefaults(benchmark::State& state) { runWith(state, {}); }

// The attribute reads the walk makes of all 10,000 elements, without the core.
void BM_FakeReadsOnly10k(benchmark::State& state) {
  BigApp app;
  auto& ax = app.fake.fakeAccessibility;
  static const std::vector<std::string> attributes = {"AXRole",  "AXPosition",    "AXSize",
                                                      "AXTitle", "AXDescription", "AXIdentifier",
                                                      "AXValue", "AXEnabled",     "AXFocused"};
  for (auto _ : state) {
    const auto windows = ax.copyAttribute(ax.applicationElement(42), "AXWindows");
    std::vector<platform::ElementHandle> pending = std::get<platform::ElementListValue>(windows.value).elements;
    while (!pending.empty()) {
      const platform::ElementHandle element = pending.back();
      pending.pop_back();
      for (const std::string& attribute : attributes) benchmark::DoNotOptimize(ax.copyAttribute(element, attribute));
      auto children = ax.copyAttribute(element, "AXChildren");
      if (auto* list = std::get_if<platform::ElementListValue>(&children.value)) {
        pending.insert(pending.end(), list->elements.begin(), list->elements.end());
      }
    }
  }
}

BENCHMARK(BM_Run10kPruneTo5k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run10kNoPrune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run10kDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FakeReadsOnly10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace uiprobe
