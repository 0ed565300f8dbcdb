#pragma once
// The rules that turn a Wayland session's outputs (wlroots outputs, mutter's monitors) into the
// daemon's displays, the same for every such backend: ids derived from output names, and the
// main display first.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk {

// A display's id: a hash of its output's name (FNV-1a, 32 bits), so it stays the same across
// queries (and across runs) for as long as the output keeps its name.
uint32_t displayIdForName(const std::string& outputName);

// The ids of outputs named `names`, in order; where two names hash alike, the later one steps
// aside to the next free id.
std::vector<uint32_t> displayIdsForNames(const std::vector<std::string>& names);

// Moves the display at the layout's origin to the front (the platform's main display is the
// first), keeping the order of the others. `displayOf` gives an entry's Display.
template <class Entry, class DisplayOf>
void putMainDisplayFirst(std::vector<Entry>& entries, DisplayOf displayOf) {
  std::stable_partition(entries.begin(), entries.end(), [&](const Entry& entry) {
    const Display& display = displayOf(entry);
    return display.frame.x == 0 && display.frame.y == 0;
  });
}

}  // namespace deskhand::platform::linuxdesk
