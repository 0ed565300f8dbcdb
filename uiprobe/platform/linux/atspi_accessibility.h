#pragma once
// The accessibility service over libatspi: element handles index a table of AtspiAccessible
// references kept for the run, and each attribute copy reads what AT-SPI has and maps it
// through the role table.

#include <atspi/atspi.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/linux/atspi_session.h"
#include "uiprobe/platform/linux/role_map.h"

namespace uiprobe::platform::linuxdesk {

class AtspiAccessibility final : public Accessibility {
 public:
  explicit AtspiAccessibility(AtspiSession& session) : session_(session) {}
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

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
    AtspiAccessible* object = nullptr;  // owned reference; null for a pid without application
    bool application = false;
    // Position and size are two reads of the same extents.
    bool extentsRead = false;
    std::optional<ScreenBox> box;
  };

  ElementHandle handleFor(AtspiAccessible* object, bool application);  // takes the reference

  AttributeResult role(Element& element);
  AttributeResult text(Element& element, gchar* (*read)(AtspiAccessible*, GError**));
  AttributeResult value(Element& element);
  AttributeResult flag(Element& element, bool (*test)(StateBits));
  AttributeResult position(Element& element);
  AttributeResult size(Element& element);
  AttributeResult children(Element& element);

  std::optional<uint32_t> readRole(AtspiAccessible* object);
  std::optional<StateBits> readStates(AtspiAccessible* object);
  InterfaceSet readInterfaces(AtspiAccessible* object);
  std::optional<ScreenBox> readBox(Element& element);
  std::optional<std::string> readContentText(AtspiAccessible* object);

  AtspiSession& session_;
  std::vector<Element> elements_;
  std::unordered_map<AtspiAccessible*, ElementHandle> handles_;
};

}  // namespace uiprobe::platform::linuxdesk
