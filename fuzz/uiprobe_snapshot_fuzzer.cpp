// A whole snapshot over a fuzz-built accessibility tree: elements with any attributes of any
// type (or failing reads, or slow ones), child lists that may share elements, point back up
// (cycles) or name unknown handles, and a command line from the same input. The run must end
// with status 0 or 1, write only the usage text to its error stream, and its JSON output must
// be one well-formed JSON line.
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "uiprobe/options.h"
#include "uiprobe/platform/fake/fake_platform.h"
#include "uiprobe/snapshot.h"

namespace {

using namespace uiprobe::platform;

constexpr uint64_t MIN_READ_COST_NS = 100'000;

constexpr const char* ATTRIBUTES[] = {"AXRole",  "AXTitle",    "AXDescription", "AXIdentifier",
                                      "AXValue", "AXEnabled",  "AXFocused",     "AXPosition",
                                      "AXSize",  "AXChildren", "AXWindows"};
constexpr const char* ROLES[] = {"AXWindow",   "AXButton",  "AXTextField",  "AXGroup", "AXStaticText",
                                 "AXCheckBox", "AXUnknown", "AXScrollArea", "AXImage", "AXRow"};

double anyNumber(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return input.ConsumeIntegralInRange<int>(-3000, 3000);
    case 1: return input.ConsumeFloatingPoint<double>();
    case 2: return input.ConsumeBool() ? 1.0 : 0.0;
    default: {
      double special[] = {0.0 / 0.0, 1.0 / 0.0, -1.0 / 0.0, 1e300, -0.0};
      return special[input.ConsumeIntegralInRange<int>(0, 4)];
    }
  }
}

AttributeValue anyValue(FuzzedDataProvider& input, const std::vector<ElementHandle>& elements,
                        std::string_view attribute) {
  switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return NullValue{};
    case 1:
      if (attribute == "AXRole") return TextValue{ROLES[input.ConsumeIntegralInRange<size_t>(0, std::size(ROLES) - 1)]};
      return TextValue{input.ConsumeRandomLengthString(300)};
    case 2: return NumberValue{anyNumber(input)};
    case 3: return PointValue{anyNumber(input), anyNumber(input)};
    case 4: return SizeValue{anyNumber(input), anyNumber(input)};
    case 5: {
      ElementListValue list;
      const size_t count = input.ConsumeIntegralInRange<size_t>(0, 6);
      for (size_t i = 0; i < count && !elements.empty(); ++i) {
        // Mostly real elements, now and then a handle nobody made.
        list.elements.push_back(input.ConsumeIntegralInRange<int>(0, 9) == 0
                                    ? input.ConsumeIntegral<ElementHandle>()
                                    : elements[input.ConsumeIntegralInRange<size_t>(0, elements.size() - 1)]);
      }
      return list;
    }
    case 6: return OtherValue{input.ConsumeRandomLengthString(40)};
    default: return TextValue{input.ConsumeRandomLengthString(8)};
  }
}

std::vector<std::string> commandLine(FuzzedDataProvider& input, int32_t pid) {
  std::vector<std::string> args{"uiprobe"};
  const int count = input.ConsumeIntegralInRange<int>(0, 6);
  const char* names[] = {"--format",    "llm-text",       "json",         "--max-elements",
                         "--max-depth", "--exclude-apps", "--target-pid", "--focused-app"};
  for (int i = 0; i < count; ++i) {
    if (input.ConsumeBool()) args.push_back(names[input.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)]);
    else args.push_back(input.ConsumeRandomLengthString(12));
  }
  if (input.ConsumeBool()) args.push_back(std::to_string(pid));
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fake::FakePlatform platform;
  platform.fakeAccessibility.recordReads = false;
  const int32_t pid = 4242;

  std::vector<ElementHandle> elements;
  const size_t elementCount = input.ConsumeIntegralInRange<size_t>(1, 64);
  for (size_t i = 0; i < elementCount; ++i) elements.push_back(platform.fakeAccessibility.newElement());
  for (ElementHandle element : elements) {
    const size_t attributeCount = input.ConsumeIntegralInRange<size_t>(0, 8);
    for (size_t i = 0; i < attributeCount; ++i) {
      const char* attribute = ATTRIBUTES[input.ConsumeIntegralInRange<size_t>(0, std::size(ATTRIBUTES) - 1)];
      if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        platform.fakeAccessibility.fail(element, attribute, input.ConsumeIntegral<int32_t>());
      } else {
        platform.fakeAccessibility.set(element, attribute, anyValue(input, elements, attribute));
      }
    }
    if (input.ConsumeBool()) {
      std::vector<ElementHandle> children;
      const size_t childCount = input.ConsumeIntegralInRange<size_t>(0, 5);
      for (size_t i = 0; i < childCount; ++i) {
        children.push_back(elements[input.ConsumeIntegralInRange<size_t>(0, elements.size() - 1)]);
      }
      platform.fakeAccessibility.setChildren(element, std::move(children));
    }
    // Every read takes virtual time, so the run budget bounds a walk round a cycle to some
    // thousand reads (as time bounds it on a real desktop); now and then a slow element.
    platform.fakeAccessibility.setReadCost(element,
                                           input.ConsumeIntegralInRange<int>(0, 15) == 0
                                               ? input.ConsumeIntegralInRange<uint64_t>(MIN_READ_COST_NS, 200'000'000)
                                               : MIN_READ_COST_NS);
  }
  std::vector<ElementHandle> windows;
  const size_t windowCount = input.ConsumeIntegralInRange<size_t>(0, 4);
  for (size_t i = 0; i < windowCount; ++i) {
    windows.push_back(elements[input.ConsumeIntegralInRange<size_t>(0, elements.size() - 1)]);
  }
  RunningApplication app{pid, std::nullopt, std::nullopt};
  if (input.ConsumeBool()) app.localizedName = input.ConsumeBool() ? "Tavik" : input.ConsumeRandomLengthString(16);
  platform.fakeWorkspace.running.push_back(app);
  if (input.ConsumeBool()) platform.fakeWorkspace.frontmost = app;
  platform.fakeAccessibility.setWindows(pid, windows);

  const std::vector<std::string> args = commandLine(input, pid);
  std::ostringstream out;
  std::ostringstream err;
  const int status = uiprobe::runSnapshot(args, platform, out, err);
  if (status != 0 && status != 1) std::abort();
  if (!err.str().empty() && err.str() != uiprobe::USAGE_TEXT) std::abort();
  const uiprobe::CommandLine parsed = uiprobe::parseArgs(args);
  const std::string printed = out.str();
  if (!parsed.showUsage && parsed.options.format == "json" && !printed.empty()) {
    if (printed.back() != '\n' || printed.find('\n') != printed.size() - 1) std::abort();
    if (!nlohmann::json::accept(printed)) std::abort();
  }
  return 0;
}
