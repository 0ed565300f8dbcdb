#pragma once
// Recorded events as short readable lines, so a test compares a whole sequence with its timing
// at a glance: "@50000 LeftDown 10,20 state=1".

#include <cstdio>
#include <string>
#include <vector>

#include "deskhand/platform/fake/fake_events.h"

namespace deskhand::testing {

inline std::string mouseTypeName(platform::MouseEventType type) {
  using T = platform::MouseEventType;
  switch (type) {
    case T::LeftMouseDown: return "LeftDown";
    case T::LeftMouseUp: return "LeftUp";
    case T::RightMouseDown: return "RightDown";
    case T::RightMouseUp: return "RightUp";
    case T::MouseMoved: return "Moved";
    case T::LeftMouseDragged: return "Dragged";
    case T::OtherMouseDown: return "OtherDown";
    case T::OtherMouseUp: return "OtherUp";
  }
  return "?";
}

inline std::string numberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

inline std::string flagsText(uint64_t flags) {
  if (!flags) return "";
  char text[32];
  std::snprintf(text, sizeof text, " flags=%llX", static_cast<unsigned long long>(flags));
  return text;
}

inline std::string eventText(const platform::fake::RecordedEvent& event) {
  using platform::fake::EventKind;
  std::string text = "@" + std::to_string(event.atMicros) + " ";
  switch (event.kind) {
    case EventKind::Mouse: {
      const auto& m = event.mouse;
      text += mouseTypeName(m.type) + " " + numberText(m.point.x) + "," + numberText(m.point.y);
      if (m.button != platform::MouseButton::Left) text += " button=" + std::to_string(static_cast<int>(m.button));
      if (m.clickState) text += " state=" + std::to_string(*m.clickState);
      text += flagsText(m.flags);
      break;
    }
    case EventKind::Scroll:
      text += "Scroll v=" + std::to_string(event.scroll.vertical) + " h=" + std::to_string(event.scroll.horizontal);
      text += flagsText(event.scroll.flags);
      break;
    case EventKind::Key: {
      const auto& k = event.key;
      text += std::string(k.down ? "KeyDown " : "KeyUp ") + std::to_string(k.keyCode);
      if (k.text) {
        text += " text=";
        for (size_t i = 0; i < k.text->size(); ++i) {
          char unit[8];
          std::snprintf(unit, sizeof unit, "%s%04X", i ? "," : "", static_cast<unsigned>((*k.text)[i]));
          text += unit;
        }
      }
      text += flagsText(k.flags);
      text += " src=" + std::to_string(event.sourceId);
      break;
    }
  }
  return text;
}

inline std::vector<std::string> eventTexts(const platform::fake::FakeEvents& events) {
  std::vector<std::string> texts;
  for (const auto& event : events.events()) texts.push_back(eventText(event));
  return texts;
}

}  // namespace deskhand::testing
