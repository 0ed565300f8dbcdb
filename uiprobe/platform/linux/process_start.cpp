#include "uiprobe/platform/linux/process_start.h"

#include <charconv>

namespace uiprobe::platform::linuxdesk {

std::optional<uint64_t> startTicksOfStat(std::string_view stat) {
  // The command name (field 2) is in parentheses and may hold spaces and parentheses itself:
  // the fields count from the last ')'. The state is field 3, the start time field 22.
  constexpr int FIELDS_AFTER_NAME = 22 - 2;
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(nameEnd + 1);
  for (int field = 0; field < FIELDS_AFTER_NAME; ++field) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest = rest.substr(start);
    const std::size_t end = rest.find(' ');
    const std::string_view value = rest.substr(0, end);
    if (field == FIELDS_AFTER_NAME - 1) {
      uint64_t ticks = 0;
      const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), ticks);
      if (error != std::errc() || last != value.data() + value.size()) return std::nullopt;
      return ticks;
    }
    if (end == std::string_view::npos) return std::nullopt;
    rest = rest.substr(end);
  }
  return std::nullopt;
}

std::optional<uint64_t> startOnMonotonicClock(uint64_t startTicks, long ticksPerSecond, uint64_t bootNowNs,
                                              uint64_t monotonicNowNs) {
  if (ticksPerSecond <= 0) return std::nullopt;
  const uint64_t perTick = 1'000'000'000u / static_cast<uint64_t>(ticksPerSecond);
  if (perTick == 0 || startTicks > bootNowNs / perTick) return std::nullopt;
  const uint64_t age = bootNowNs - startTicks * perTick;
  if (age > monotonicNowNs) return std::nullopt;
  return monotonicNowNs - age;
}

}  // namespace uiprobe::platform::linuxdesk
