#include "deskhand/platform/linux/output_displays.h"

#include <set>

namespace deskhand::platform::linuxdesk {

uint32_t displayIdForName(const std::string& outputName) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : outputName) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::vector<uint32_t> displayIdsForNames(const std::vector<std::string>& names) {
  std::vector<uint32_t> ids;
  std::set<uint32_t> taken;
  for (const std::string& name : names) {
    uint32_t id = displayIdForName(name);
    while (!taken.insert(id).second) ++id;
    ids.push_back(id);
  }
  return ids;
}

}  // namespace deskhand::platform::linuxdesk
