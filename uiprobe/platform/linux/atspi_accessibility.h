#pragma once
// The accessibility service over libatspi: element handles index a table of AtspiAccessible
// references kept for the run, and each attribute copy reads what AT-SPI has and maps it
// through the role table.

#include <atspi/atspi.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/linux/atspi_session.h"
#include "uiprobe/platform/linux/box_mapping.h"
#include "uiprobe/platform/linux/element_rules.h"
#include "uiprobe/platform/linux/owned.h"
#include "uiprobe/platform/linux/role_map.h"

namespace uiprobe::platform::linuxdesk {

class AtspiAccessibility final : public Accessibility {
 public:
  // `windowOrigins` places the boxes of toolkits that measure them from their window.
  AtspiAccessibility(AtspiSession& session, WindowOriginSource& windowOrigins)
      : session_(session), windowOrigins_(windowOrigins) {}
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  // The walk drops the child lists of its deepest level: those are listed as they are.
  void setWalkDepthLimit(int64_t maxDepth) { walkDepthLimit_ = maxDepth; }

  ElementHandle applicationElement(int32_t pid) override;
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

 private:
  struct Extents {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };
  struct Element {
    GObjectPtr<AtspiAccessible> object;  // null for a pid without application
    bool application = false;
    // Position and size are two reads of the same extents.
    bool extentsRead = false;
    std::optional<ScreenBox> reported;  // as the toolkit gave it
    // The application element it belongs to, and its top-level element (itself for one).
    ElementHandle applicationElement = 0;
    ElementHandle window = 0;
    int64_t walkLevel = -1;     // where the walk meets it in a list; -1 until listed
    bool listedUnseen = false;  // listed in a very wide list, without a look at its facts
  };
  struct Application {
    int32_t pid = 0;
    ExtentsOrigin extentsOrigin = ExtentsOrigin::screen;
    std::unordered_map<ElementHandle, std::optional<ScreenPoint>> windowOrigins;
    bool searchesFocus = false;  // safe_calls.h: searchesFocusOffScreen
  };

  // The handle of the object, met as a child of `parent` (or as an application without one).
  ElementHandle handleFor(GObjectPtr<AtspiAccessible> object, std::optional<ElementHandle> parent);

  AttributeResult role(Element& element);
  AttributeResult text(Element& element, gchar* (*read)(AtspiAccessible*, GError**));
  AttributeResult value(Element& element);
  AttributeResult flag(Element& element, bool (*test)(StateBits));
  AttributeResult position(Element& element);
  AttributeResult size(Element& element);
  AttributeResult children(ElementHandle handle);

  std::optional<uint32_t> readRole(AtspiAccessible* object);
  std::optional<StateBits> readStates(AtspiAccessible* object);
  InterfaceSet readInterfaces(AtspiAccessible* object);
  // Whether one of its actions is its own (element_rules.h); nothing when they cannot be read.
  std::optional<bool> readOwnAction(AtspiAccessible* object);
  std::optional<ScreenBox> readReportedBox(Element& element);
  // The box on the screen (box_mapping.h).
  std::optional<ScreenBox> readBox(Element& element);
  std::optional<std::string> readContentText(AtspiAccessible* object);
  std::optional<int32_t> readChildCount(AtspiAccessible* object);
  struct ChildList {
    std::vector<ElementHandle> children;
    bool wide = false;  // more than WIDE_CHILD_COUNT: listed as they are
  };
  std::optional<ChildList> listChildren(ElementHandle parent);
  // The facts the child list's rules decide from (element_rules.h); nothing when it did not answer.
  std::optional<ElementFacts> placementFacts(ElementHandle handle);
  // Whether the element holds the focused element below it (Collection.GetMatches, the first
  // match only), and whether its application is asked that (safe_calls.h).
  bool holdsFocus(AtspiAccessible* object);
  bool searchesFocus(const Element& element) const;
  void placeChildren(const std::vector<ElementHandle>& children, int levels, std::unordered_set<ElementHandle>& opened,
                     std::vector<ElementHandle>& placed);

  AtspiSession& session_;
  WindowOriginSource& windowOrigins_;
  std::unordered_map<ElementHandle, Application> applications_;  // by application element
  int64_t walkDepthLimit_ = INT64_MAX;
  std::vector<Element> elements_;
  std::unordered_map<AtspiAccessible*, ElementHandle> handles_;
};

}  // namespace uiprobe::platform::linuxdesk
