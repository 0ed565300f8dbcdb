#include "uiprobe/platform/linux/dbus_accessibility.h"

#include <atspi/atspi-constants.h>

#include <unordered_set>

#include "uiprobe/platform/linux/dbus_app_locator.h"
#include "uiprobe/platform/linux/dbus_element_reader.h"
#include "uiprobe/platform/linux/element_rules.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/role_map.h"
#include "uiprobe/platform/linux/safe_calls.h"
#include "uiprobe/platform/linux/wayland_boxes.h"
#include "uiprobe/platform/linux/wayland_session.h"

namespace uiprobe::platform::linuxdesk {

using dbus::ElementRecord;
using dbus::Fact;

namespace {

constexpr int HANDLE_READER_SHIFT = 40;
static_assert(dbus::DbusElementReader::HANDLE_LIMIT <= ElementHandle{1} << HANDLE_READER_SHIFT);
constexpr ElementHandle LOCAL_HANDLE_MASK = (ElementHandle{1} << HANDLE_READER_SHIFT) - 1;

AttributeResult failure(int32_t error) { return AttributeResult{error, NullValue{}}; }
AttributeResult success(AttributeValue value) { return AttributeResult{AX_SUCCESS, std::move(value)}; }

AttributeResult textResult(const std::optional<std::string>& text) {
  if (!text) return failure(AX_NO_VALUE);
  return success(TextValue{*text});
}

StateBits statesOf(const ElementRecord& record) { return record.states.value.value_or(0); }
InterfaceSet interfacesOf(const ElementRecord& record) { return record.interfaces.value.value_or(InterfaceSet{}); }

bool embedsChildren(const ElementRecord& record) {
  return record.properties.value && record.properties.value->childCount.value_or(0) > 0;
}

// The facts the child list's rules decide from; nothing when the element did not answer. The
// states come first: an element they leave out needs nothing more.
std::optional<ElementFacts> placementFacts(dbus::DbusElementReader& reader, ElementHandle handle) {
  const ElementRecord& record = *reader.require(handle, Fact::states);
  if (!record.states.value) return std::nullopt;
  const bool holdsFocus =
      reader.asksFocusInside(record) && reader.require(handle, Fact::focusInside)->focusInside.value.value_or(false);
  if (isLeftOutByStates(*record.states.value) && !holdsFocus) return dbus::placementFacts(record);
  reader.require(handle, Fact::role);
  reader.require(handle, Fact::interfaces);
  reader.require(handle, Fact::properties);
  if (!record.role.value) return std::nullopt;
  if (readsExtents(*record.states.value, interfacesOf(record))) reader.require(handle, Fact::extents);
  ElementFacts facts = dbus::placementFacts(record);
  facts.holdsFocus = holdsFocus;
  if (placementNeedsActionNames(facts)) {
    reader.require(handle, Fact::actions);
    facts.ownAction = record.ownAction.value;
  }
  return facts;
}

// How deep containers only there for layout are opened in place of their children.
constexpr int MAX_LAYOUT_LEVELS = 32;
// A placed list longer than this could not be walked within the budget.
constexpr std::size_t MAX_PLACED_CHILDREN = 100'000;

// The child list as the walk sees it: children not on screen left out, containers only there
// for layout replaced by their own children, recursively, in order.
void placeChildren(dbus::DbusElementReader& reader, const std::vector<ElementHandle>& children, int levels,
                   std::unordered_set<ElementHandle>& opened, std::vector<ElementHandle>& placed) {
  for (ElementHandle child : children) {
    if (placed.size() >= MAX_PLACED_CHILDREN) return;
    // A very wide container's children are met by index near the walk only: reading all their
    // facts here would cost what reading by index saves.
    if (reader.isMetByIndex(child)) {
      placed.push_back(child);
      continue;
    }
    const std::optional<ElementFacts> facts = placementFacts(reader, child);
    const ChildPlacement placement = facts ? placeChild(*facts) : ChildPlacement::shown;
    if (placement == ChildPlacement::leftOut) continue;
    if (placement == ChildPlacement::inPlaceOfItsChildren && levels > 0 && opened.insert(child).second) {
      const ElementRecord& record = *reader.require(child, Fact::children);
      if (record.children.value) {
        placeChildren(reader, *record.children.value, levels - 1, opened, placed);
        continue;
      }
    }
    placed.push_back(child);
  }
}

}  // namespace

DbusAccessibility::DbusAccessibility(DbusDesktop& desktop, WindowOriginSource& windowOrigins, SwaySession* sway)
    : desktop_(desktop), windowOrigins_(windowOrigins), sway_(sway) {}

DbusAccessibility::~DbusAccessibility() = default;

ElementHandle DbusAccessibility::applicationElement(int32_t pid) {
  for (std::size_t i = 0; i < readers_.size(); ++i) {
    if (readers_[i].pid == pid) {
      return (ElementHandle(i + 1) << HANDLE_READER_SHIFT) | readers_[i].reader->applicationRoot();
    }
  }
  // An application that is not on the bus, or stopped answering, still gets an element: every
  // read of it fails.
  std::string busName;
  dbus::DbusPipeline* bus = nullptr;
  std::unique_ptr<dbus::DbusPipeline> direct;
  const DbusApplication* application = desktop_.applicationWithPid(pid);
  if (application && !desktop_.isStalled(application->busName)) {
    dbus::ApplicationSocket socket = dbus::connectApplication(*desktop_.bus(), application->busName,
                                                              &MonotonicClock::nowNanos, desktop_.deadlineNs());
    if (socket.answered) {
      busName = application->busName;
      bus = desktop_.bus();
      direct = std::move(socket.pipeline);
    } else {
      desktop_.markStalled(application->busName);
    }
  }
  // The toolkit decides which calls are safe; one that does not say gets the safe ones.
  ToolkitFacts toolkit;
  if (direct) {
    toolkit = dbus::readToolkit(*direct, std::string(), desktop_.deadlineNs());
  } else if (bus) {
    toolkit = dbus::readToolkit(*bus, busName, desktop_.deadlineNs());
  }
  auto reader =
      std::make_unique<dbus::DbusElementReader>(std::move(direct), bus, busName, desktop_.deadlineNs(),
                                                accessiblePropertyReading(toolkit), searchesFocusOffScreen(toolkit));
  const ElementHandle root = reader->applicationRoot();
  readers_.push_back(ApplicationReader{pid, std::move(reader), toolkit, extentsOriginOf(toolkit), {}, {}});
  return (ElementHandle(readers_.size()) << HANDLE_READER_SHIFT) | root;
}

std::optional<ScreenBox> DbusAccessibility::placedBox(ApplicationReader& application, ElementHandle element,
                                                      const ScreenBox& reported) {
  if (application.extentsOrigin == ExtentsOrigin::screen)
    return mapToScreen(reported, ExtentsOrigin::screen, std::nullopt);
  // The top-level element the element is in: its window.
  ElementHandle window = element;
  for (const ElementRecord* record = application.reader->find(window); record && record->depth > 0;
       record = application.reader->find(window)) {
    window = record->parent;
  }
  auto known = application.windowOrigins.find(window);
  if (known == application.windowOrigins.end()) {
    WindowIdentity identity;
    identity.pid = application.pid;
    if (const ElementRecord* record = application.reader->find(window); record && record->properties.value) {
      identity.title = record->properties.value->name;
      if (identity.title && identity.title->empty()) identity.title.reset();
    }
    known = application.windowOrigins.emplace(window, windowOrigins_.originOf(identity)).first;
  }
  return mapToScreen(reported, application.extentsOrigin, known->second);
}

AttributeResult DbusAccessibility::copyAttribute(ElementHandle element, std::string_view attribute) {
  const std::size_t readerIndex = element >> HANDLE_READER_SHIFT;
  if (readerIndex == 0 || readerIndex > readers_.size()) return failure(AX_INVALID_ELEMENT);
  ApplicationReader& application = readers_[readerIndex - 1];
  dbus::DbusElementReader& reader = *application.reader;
  const ElementHandle local = element & LOCAL_HANDLE_MASK;
  const ElementHandle readerBits = element & ~LOCAL_HANDLE_MASK;
  if (!reader.isValid(local)) return failure(AX_INVALID_ELEMENT);

  auto need = [&](Fact fact) -> const ElementRecord& { return *reader.require(local, fact); };

  if (attribute == "AXRole") {
    // A child of a very wide container is listed without a look at it: one that is not on
    // screen is left out here, as an element of no known role, with its subtree.
    if (reader.isMetByIndex(local) && need(Fact::states).states.value &&
        isLeftOutByStates(*need(Fact::states).states.value)) {
      return failure(AX_CANNOT_COMPLETE);
    }
    need(Fact::states);
    need(Fact::interfaces);
    const ElementRecord& record = need(Fact::role);
    if (!record.role.value) return failure(AX_CANNOT_COMPLETE);
    return success(TextValue{std::string(axRoleName(*record.role.value, statesOf(record), interfacesOf(record)))});
  }
  if (attribute == "AXTitle" || attribute == "AXDescription" || attribute == "AXIdentifier") {
    const ElementRecord& record = need(Fact::properties);
    if (!record.properties.value) return failure(AX_CANNOT_COMPLETE);
    const dbus::AccessibleProperties& properties = *record.properties.value;
    if (attribute == "AXTitle") return textResult(properties.name);
    if (attribute == "AXDescription") return textResult(properties.description);
    return textResult(properties.accessibleId);
  }
  if (attribute == "AXPosition" || attribute == "AXSize") {
    need(Fact::interfaces);
    const ElementRecord& record = need(Fact::states);
    if (!record.states.value) return failure(AX_CANNOT_COMPLETE);
    if (!readsExtents(statesOf(record), interfacesOf(record))) {
      return failure(AX_NO_VALUE);
    }
    need(Fact::extents);
    if (!record.extents.value) return failure(AX_CANNOT_COMPLETE);
    const dbus::Extents& e = *record.extents.value;
    std::optional<ScreenBox> box = screenBox(statesOf(record), e.x, e.y, e.width, e.height);
    if (box) {
      const WaylandPlacement* wayland = sway_ && sway_->isWayland() ? &waylandPlacementOf(application) : nullptr;
      if (wayland && !wayland->asOnX11) {
        box = mapToScreen(*box, wayland->extents, wayland->windowOrigin);
      } else {
        box = placedBox(application, local, *box);
      }
    }
    if (!box) return failure(AX_NO_VALUE);
    if (attribute == "AXPosition") return success(PointValue{box->x, box->y});
    return success(SizeValue{box->width, box->height});
  }
  if (attribute == "AXValue") {
    need(Fact::role);
    need(Fact::states);
    const ElementRecord& record = need(Fact::interfaces);
    if (!record.role.value) return failure(AX_CANNOT_COMPLETE);
    switch (valueSource(*record.role.value, statesOf(record), interfacesOf(record))) {
      case ValueSource::number:
        need(Fact::value);
        if (!record.value.value) return failure(AX_CANNOT_COMPLETE);
        return success(NumberValue{*record.value.value});
      case ValueSource::toggle: return success(NumberValue{*toggleValue(*record.role.value, statesOf(record))});
      case ValueSource::text: {
        need(Fact::textLength);
        need(Fact::text);
        need(Fact::properties);
        if (!record.text.value) return failure(AX_CANNOT_COMPLETE);
        return success(TextValue{withoutFormatCharacters(*record.text.value, embedsChildren(record))});
      }
      case ValueSource::none: break;
    }
    return failure(AX_ATTRIBUTE_UNSUPPORTED);
  }
  if (attribute == "AXEnabled" || attribute == "AXFocused") {
    const ElementRecord& record = need(Fact::states);
    if (!record.states.value) return failure(AX_CANNOT_COMPLETE);
    const bool flag = attribute == "AXEnabled" ? isEnabled(*record.states.value) : isFocused(*record.states.value);
    return success(NumberValue{flag ? 1.0 : 0.0});
  }
  if (attribute == "AXChildren" || attribute == "AXWindows") {
    const ElementRecord& record = need(Fact::children);
    if (!record.children.value) return failure(AX_CANNOT_COMPLETE);
    ElementListValue list;
    auto level = walkLevels_.find(element);
    const int64_t childLevel = record.depth < 0 ? 0 : level == walkLevels_.end() ? 1 : level->second + 1;
    if (record.depth < 0 || childLevel > walkDepthLimit_) {
      // The application's windows are listed as they are, and so are lists the walk drops.
      list.elements = *record.children.value;
    } else {
      std::unordered_set<ElementHandle> opened{local};
      placeChildren(reader, *record.children.value, MAX_LAYOUT_LEVELS, opened, list.elements);
    }
    for (ElementHandle& child : list.elements) {
      child |= readerBits;
      walkLevels_.emplace(child, childLevel);
    }
    return success(std::move(list));
  }
  return failure(AX_ATTRIBUTE_UNSUPPORTED);
}

const DbusAccessibility::WaylandPlacement& DbusAccessibility::waylandPlacementOf(ApplicationReader& application) {
  WaylandPlacement& placement = application.wayland;
  if (placement.known) return placement;
  placement.known = true;
  // NOTE: outside a Wayland session boxes stay as reported; window-relative toolkits there
  // (GTK 4) get their origin from the X11 side of box_mapping.h.
  if (!sway_ || !sway_->isWayland()) return placement;
  ToolkitFacts toolkit = application.toolkit;
  const int32_t pid = application.pid;
  dbus::DbusElementReader& reader = *application.reader;
  const std::optional<std::vector<SwayView>>& views = sway_->views();
  // Without sway's word (GNOME, KWin) only XWayland tells: its clients know their place.
  toolkit.displayServer = displayServerInWaylandSession(views, pid, !views && windowOrigins_.showsWindowOf(pid));
  placement.asOnX11 = !views && toolkit.displayServer == DisplayServer::x11;
  placement.extents = extentsOriginOf(toolkit);
  if (placement.extents == ExtentsOrigin::screen || !views) return placement;
  const std::optional<ScreenPoint> corner = viewCorner(*views, pid);
  if (!corner) return placement;

  // The application's frame: the active one, else the first with a box.
  // Handles are copied out: requiring more facts may move the records.
  const ElementRecord& root = *reader.require(reader.applicationRoot(), Fact::children);
  if (!root.children.value) return placement;
  const std::vector<ElementHandle> frames = *root.children.value;
  std::optional<ScreenBox> frame;
  ElementHandle frameHandle = 0;
  for (const ElementHandle candidate : frames) {
    reader.require(candidate, Fact::states);
    const ElementRecord& record = *reader.require(candidate, Fact::extents);
    if (!record.extents.value) continue;
    const dbus::Extents& e = *record.extents.value;
    const std::optional<ScreenBox> box = screenBox(statesOf(record), e.x, e.y, e.width, e.height);
    if (!box) continue;
    const bool active = hasState(statesOf(record), ATSPI_STATE_ACTIVE);
    if (!frame || active) {
      frame = box;
      frameHandle = candidate;
    }
    if (active) break;
  }
  if (!frame) return placement;
  std::vector<ScreenBox> children;
  const ElementRecord& frameRecord = *reader.require(frameHandle, Fact::children);
  if (frameRecord.children.value) {
    const std::vector<ElementHandle> handles = *frameRecord.children.value;
    for (const ElementHandle child : handles) {
      reader.require(child, Fact::states);
      const ElementRecord& record = *reader.require(child, Fact::extents);
      if (!record.extents.value) continue;
      const dbus::Extents& e = *record.extents.value;
      if (const auto box = screenBox(statesOf(record), e.x, e.y, e.width, e.height)) children.push_back(*box);
    }
  }
  placement.windowOrigin =
      windowOriginFor(*corner, reportedVisibleCorner(toolkitFamily(toolkit.name), *frame, children));
  return placement;
}

}  // namespace uiprobe::platform::linuxdesk
