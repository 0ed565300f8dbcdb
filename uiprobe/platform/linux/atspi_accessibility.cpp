#include "uiprobe/platform/linux/atspi_accessibility.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "uiprobe/platform/linux/safe_calls.h"

namespace uiprobe::platform::linuxdesk {
namespace {

// How deep containers only there for layout are opened in place of their children, and how
// long a placed list may grow.
constexpr int MAX_LAYOUT_LEVELS = 32;
constexpr std::size_t MAX_PLACED_CHILDREN = 100'000;

AttributeResult failure(int32_t error) { return AttributeResult{error, NullValue{}}; }
AttributeResult success(AttributeValue value) { return AttributeResult{AX_SUCCESS, std::move(value)}; }

gchar* readName(AtspiAccessible* object, GError** error) { return atspi_accessible_get_name(object, error); }
gchar* readDescription(AtspiAccessible* object, GError** error) {
  return atspi_accessible_get_description(object, error);
}
gchar* readIdentifier(AtspiAccessible* object, GError** error) {
  return atspi_accessible_get_accessible_id(object, error);
}

}  // namespace

ElementHandle AtspiAccessibility::handleFor(GObjectPtr<AtspiAccessible> object, std::optional<ElementHandle> parent) {
  if (object) {
    auto known = handles_.find(object.get());
    if (known != handles_.end()) return known->second;
  }
  const ElementHandle handle = elements_.size();
  if (object) handles_.emplace(object.get(), handle);
  Element element;
  element.object = std::move(object);
  element.application = !parent;
  if (parent) {
    const Element& above = elements_[*parent];
    element.applicationElement = above.applicationElement;
    element.window = above.application ? handle : above.window;
  } else {
    element.applicationElement = handle;
  }
  elements_.push_back(std::move(element));
  return handle;
}

ElementHandle AtspiAccessibility::applicationElement(int32_t pid) {
  const AtspiApplication* application = session_.applicationWithPid(pid);
  GObjectPtr<AtspiAccessible> root(application ? ATSPI_ACCESSIBLE(g_object_ref(application->root.get())) : nullptr);
  const ElementHandle handle = handleFor(std::move(root), std::nullopt);
  if (application && !applications_.count(handle)) {
    ToolkitFacts toolkit = session_.toolkitOf(*application);
    applications_.emplace(handle, Application{pid, extentsOriginOf(toolkit), {}, searchesFocusOffScreen(toolkit)});
  }
  return handle;
}

AttributeResult AtspiAccessibility::copyAttribute(ElementHandle handle, std::string_view attribute) {
  if (handle >= elements_.size()) return failure(AX_ILLEGAL_ARGUMENT);
  // NOTE: elements_ may grow while a list of children is read; work on the index, not on a
  // reference that the growth would invalidate.
  if (!elements_[handle].object) return failure(AX_INVALID_ELEMENT);
  Element& element = elements_[handle];
  if (attribute == "AXRole") return role(element);
  if (attribute == "AXTitle") return text(element, readName);
  if (element.application) {
    if (attribute == "AXWindows" || attribute == "AXChildren") return children(handle);
    return failure(AX_ATTRIBUTE_UNSUPPORTED);
  }
  if (attribute == "AXDescription") return text(element, readDescription);
  if (attribute == "AXIdentifier") return text(element, readIdentifier);
  if (attribute == "AXValue") return value(element);
  if (attribute == "AXEnabled") return flag(element, isEnabled);
  if (attribute == "AXFocused") return flag(element, isFocused);
  if (attribute == "AXPosition") return position(element);
  if (attribute == "AXSize") return size(element);
  if (attribute == "AXChildren") return children(handle);
  return failure(AX_ATTRIBUTE_UNSUPPORTED);
}

std::optional<uint32_t> AtspiAccessibility::readRole(AtspiAccessible* object) {
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  AtspiRole atspiRole = atspi_accessible_get_role(object, &error);
  if (!session_.end(*ticket, error)) return std::nullopt;
  return static_cast<uint32_t>(atspiRole);
}

std::optional<StateBits> AtspiAccessibility::readStates(AtspiAccessible* object) {
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  const GObjectPtr<AtspiStateSet> set(atspi_accessible_get_state_set(object));
  StateBits bits = 0;
  if (set) {
    if (const GArrayPtr states{atspi_state_set_get_states(set.get())}) {
      for (guint i = 0; i < states->len; ++i) {
        bits |= stateBit(static_cast<uint32_t>(g_array_index(states.get(), AtspiStateType, i)));
      }
    }
  }
  // NOTE: libatspi gives an empty set when the request fails; it marks the states cached only
  // when they arrived. A live element always has some state.
  bool arrived = (object->cached_properties & ATSPI_CACHE_STATES) != 0 || bits != 0;
  if (!session_.end(*ticket, !arrived)) return std::nullopt;
  return bits;
}

InterfaceSet AtspiAccessibility::readInterfaces(AtspiAccessible* object) {
  InterfaceSet interfaces;
  auto ticket = session_.begin(object);
  if (!ticket) return interfaces;
  const GArrayPtr names(atspi_accessible_get_interfaces(object));
  bool any = names && names->len > 0;
  session_.end(*ticket, !any);
  if (!names) return interfaces;
  for (guint i = 0; i < names->len; ++i) {
    const GCharPtr name(g_array_index(names.get(), gchar*, i));
    if (!name) continue;
    if (std::strcmp(name.get(), "Component") == 0) interfaces.component = true;
    if (std::strcmp(name.get(), "Text") == 0) interfaces.text = true;
    if (std::strcmp(name.get(), "EditableText") == 0) interfaces.editableText = true;
    if (std::strcmp(name.get(), "Value") == 0) interfaces.value = true;
    if (std::strcmp(name.get(), "Action") == 0) interfaces.action = true;
  }
  return interfaces;
}

std::optional<bool> AtspiAccessibility::readOwnAction(AtspiAccessible* object) {
  // More actions than toolkits give every element alike: one of them is its own.
  constexpr gint MAX_SHARED_ACTIONS = 3;
  const GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(object));
  if (!action) return std::nullopt;
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  const gint count = atspi_action_get_n_actions(action.get(), &error);
  if (!session_.end(*ticket, error)) return std::nullopt;
  if (count > MAX_SHARED_ACTIONS) return true;
  for (gint i = 0; i < count; ++i) {
    auto nameTicket = session_.begin(object);
    if (!nameTicket) return std::nullopt;
    const GCharPtr name(atspi_action_get_action_name(action.get(), i, &error));
    if (!session_.end(*nameTicket, error) || !name) return std::nullopt;
    if (isOwnAction(name.get())) return true;
  }
  return false;
}

AttributeResult AtspiAccessibility::role(Element& element) {
  if (element.application) return success(TextValue{std::string(APPLICATION_ROLE)});
  // One of a very wide list that is not on screen is left out here, as an element of no known
  // role, with its subtree.
  if (element.listedUnseen) {
    if (auto states = readStates(element.object.get()); states && isLeftOutByStates(*states)) {
      return failure(AX_CANNOT_COMPLETE);
    }
  }
  auto atspiRole = readRole(element.object.get());
  if (!atspiRole) return failure(AX_CANNOT_COMPLETE);
  StateBits states = readStates(element.object.get()).value_or(0);
  InterfaceSet interfaces = readInterfaces(element.object.get());
  return success(TextValue{std::string(axRoleName(*atspiRole, states, interfaces))});
}

AttributeResult AtspiAccessibility::text(Element& element, gchar* (*read)(AtspiAccessible*, GError**)) {
  auto ticket = session_.begin(element.object.get());
  if (!ticket) return failure(AX_CANNOT_COMPLETE);
  GError* error = nullptr;
  const GCharPtr value(read(element.object.get(), &error));
  if (!session_.end(*ticket, error)) return failure(AX_CANNOT_COMPLETE);
  return value ? success(TextValue{std::string(value.get())}) : failure(AX_NO_VALUE);
}

std::optional<std::string> AtspiAccessibility::readContentText(AtspiAccessible* object) {
  const GObjectPtr<AtspiText> textInterface(atspi_accessible_get_text_iface(object));
  if (!textInterface) return std::nullopt;
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  gint count = atspi_text_get_character_count(textInterface.get(), &error);
  if (!session_.end(*ticket, error) || count < 0) return std::nullopt;
  auto textTicket = session_.begin(object);
  if (!textTicket) return std::nullopt;
  error = nullptr;
  const GCharPtr content(atspi_text_get_text(textInterface.get(), 0, std::min(count, MAX_TEXT_CODE_POINTS), &error));
  if (!session_.end(*textTicket, error) || !content) return std::nullopt;
  return std::string(content.get());
}

AttributeResult AtspiAccessibility::value(Element& element) {
  AtspiAccessible* object = element.object.get();
  InterfaceSet interfaces = readInterfaces(object);
  auto atspiRole = readRole(object);
  if (!atspiRole) return failure(AX_CANNOT_COMPLETE);
  auto states = readStates(object);
  if (!states) return failure(AX_CANNOT_COMPLETE);
  switch (valueSource(*atspiRole, *states, interfaces)) {
    case ValueSource::number: {
      const GObjectPtr<AtspiValue> valueInterface(atspi_accessible_get_value_iface(object));
      if (!valueInterface) return failure(AX_CANNOT_COMPLETE);
      auto ticket = session_.begin(object);
      if (!ticket) return failure(AX_CANNOT_COMPLETE);
      GError* error = nullptr;
      gdouble current = atspi_value_get_current_value(valueInterface.get(), &error);
      if (!session_.end(*ticket, error)) return failure(AX_CANNOT_COMPLETE);
      return success(NumberValue{current});
    }
    case ValueSource::toggle: return success(NumberValue{*toggleValue(*atspiRole, *states)});
    case ValueSource::text: {
      auto content = readContentText(object);
      if (!content) return failure(AX_CANNOT_COMPLETE);
      return success(TextValue{withoutFormatCharacters(*content, readChildCount(object).value_or(0) > 0)});
    }
    case ValueSource::none: break;
  }
  return failure(AX_ATTRIBUTE_UNSUPPORTED);
}

AttributeResult AtspiAccessibility::flag(Element& element, bool (*test)(StateBits)) {
  auto states = readStates(element.object.get());
  if (!states) return failure(AX_CANNOT_COMPLETE);
  return success(NumberValue{test(*states) ? 1.0 : 0.0});
}

std::optional<ScreenBox> AtspiAccessibility::readBox(Element& element) {
  std::optional<ScreenBox> reported = readReportedBox(element);
  auto application = applications_.find(element.applicationElement);
  if (!reported || application == applications_.end()) return reported;
  Application& owner = application->second;
  if (owner.extentsOrigin == ExtentsOrigin::screen) return reported;
  auto known = owner.windowOrigins.find(element.window);
  if (known == owner.windowOrigins.end()) {
    WindowIdentity identity;
    identity.pid = owner.pid;
    AttributeResult title = text(elements_[element.window], readName);
    if (auto* name = std::get_if<TextValue>(&title.value); title.error == AX_SUCCESS && name && !name->utf8.empty()) {
      identity.title = name->utf8;
    }
    known = owner.windowOrigins.emplace(element.window, windowOrigins_.originOf(identity)).first;
  }
  return mapToScreen(*reported, owner.extentsOrigin, known->second);
}

std::optional<ScreenBox> AtspiAccessibility::readReportedBox(Element& element) {
  if (element.extentsRead) return element.reported;
  element.extentsRead = true;
  AtspiAccessible* object = element.object.get();
  auto states = readStates(object);
  // Hidden widgets report stale or sentinel extents: not worth a request.
  if (!states || !readsExtents(*states, readInterfaces(object))) return std::nullopt;
  const GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(object));
  if (!component) return std::nullopt;
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  const GMallocPtr<AtspiRect> rect(atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error));
  if (session_.end(*ticket, error) && rect) {
    element.reported = screenBox(*states, rect->x, rect->y, rect->width, rect->height);
  }
  return element.reported;
}

AttributeResult AtspiAccessibility::position(Element& element) {
  auto box = readBox(element);
  if (!box) return failure(AX_NO_VALUE);
  return success(PointValue{box->x, box->y});
}

AttributeResult AtspiAccessibility::size(Element& element) {
  auto box = readBox(element);
  if (!box) return failure(AX_NO_VALUE);
  return success(SizeValue{box->width, box->height});
}

std::optional<int32_t> AtspiAccessibility::readChildCount(AtspiAccessible* object) {
  auto ticket = session_.begin(object);
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  gint count = atspi_accessible_get_child_count(object, &error);
  if (!session_.end(*ticket, error) || count < 0) return std::nullopt;
  return count;
}

std::optional<AtspiAccessibility::ChildList> AtspiAccessibility::listChildren(ElementHandle parentHandle) {
  // The table grows below: hold the pointer, not the element.
  AtspiAccessible* parent = elements_[parentHandle].object.get();
  std::optional<int32_t> count = readChildCount(parent);
  if (!count) return std::nullopt;
  ChildList list;
  list.wide = *count > WIDE_CHILD_COUNT;
  std::vector<ElementHandle>& children = list.children;
  children.reserve(static_cast<size_t>(std::min(*count, 1024)));
  for (gint i = 0; i < *count; ++i) {
    // Past the run's deadline the walk visits no further child, so the rest is not asked for.
    auto childTicket = session_.begin(parent);
    if (!childTicket) break;
    GError* error = nullptr;
    GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(parent, i, &error));
    if (!session_.end(*childTicket, error) || !child) continue;
    children.push_back(handleFor(std::move(child), parentHandle));
  }
  return list;
}

bool AtspiAccessibility::holdsFocus(AtspiAccessible* object) {
  const GObjectPtr<AtspiCollection> collection(atspi_accessible_get_collection_iface(object));
  if (!collection) return false;
  GArrayPtr states(g_array_new(FALSE, FALSE, sizeof(AtspiStateType)));
  const AtspiStateType focused = ATSPI_STATE_FOCUSED;
  g_array_append_val(states.get(), focused);
  const GObjectPtr<AtspiStateSet> set(atspi_state_set_new(states.get()));
  // An empty table rather than none: libatspi walks it when it sends the rule.
  const GHashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
  const GObjectPtr<AtspiMatchRule> rule(
      atspi_match_rule_new(set.get(), ATSPI_Collection_MATCH_ALL, attributes.get(), ATSPI_Collection_MATCH_ALL, nullptr,
                           ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE));
  auto ticket = session_.begin(object);
  if (!ticket) return false;
  GError* error = nullptr;
  const GArrayPtr found(atspi_collection_get_matches(collection.get(), rule.get(),
                                                     ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error));
  if (!session_.end(*ticket, error) || !found) return false;
  for (guint i = 0; i < found->len; ++i)
    GObjectPtr<AtspiAccessible> match(g_array_index(found.get(), AtspiAccessible*, i));
  return found->len > 0;
}

bool AtspiAccessibility::searchesFocus(const Element& element) const {
  auto application = applications_.find(element.applicationElement);
  return application != applications_.end() && application->second.searchesFocus;
}

std::optional<ElementFacts> AtspiAccessibility::placementFacts(ElementHandle handle) {
  AtspiAccessible* object = elements_[handle].object.get();
  auto states = readStates(object);
  if (!states) return std::nullopt;
  // The states come first: an element they leave out needs nothing more.
  const bool focusHolder = mayHoldFocusOffScreen(*states) && searchesFocus(elements_[handle]) && holdsFocus(object);
  if (isLeftOutByStates(*states) && !focusHolder) return basicFacts(0, *states, InterfaceSet{});
  auto atspiRole = readRole(object);
  if (!atspiRole) return std::nullopt;
  ElementFacts facts = basicFacts(*atspiRole, *states, readInterfaces(object));
  auto nonEmpty = [&](gchar* (*read)(AtspiAccessible*, GError**)) {
    AttributeResult text = this->text(elements_[handle], read);
    auto* value = std::get_if<TextValue>(&text.value);
    return text.error == AX_SUCCESS && value && !value->utf8.empty();
  };
  facts.named = nonEmpty(readName);
  facts.described = nonEmpty(readDescription);
  facts.extents = readReportedBox(elements_[handle]);
  facts.holdsFocus = focusHolder;
  if (placementNeedsActionNames(facts)) facts.ownAction = readOwnAction(object);
  return facts;
}

void AtspiAccessibility::placeChildren(const std::vector<ElementHandle>& children, int levels,
                                       std::unordered_set<ElementHandle>& opened, std::vector<ElementHandle>& placed) {
  for (ElementHandle child : children) {
    if (placed.size() >= MAX_PLACED_CHILDREN) return;
    const std::optional<ElementFacts> facts = placementFacts(child);
    const ChildPlacement placement = facts ? placeChild(*facts) : ChildPlacement::shown;
    if (placement == ChildPlacement::leftOut) continue;
    if (placement == ChildPlacement::inPlaceOfItsChildren && levels > 0 && opened.insert(child).second) {
      if (auto grandchildren = listChildren(child)) {
        if (grandchildren->wide) {
          for (ElementHandle unseen : grandchildren->children) elements_[unseen].listedUnseen = true;
          placed.insert(placed.end(), grandchildren->children.begin(), grandchildren->children.end());
        } else {
          placeChildren(grandchildren->children, levels - 1, opened, placed);
        }
        continue;
      }
    }
    placed.push_back(child);
  }
}

AttributeResult AtspiAccessibility::children(ElementHandle handle) {
  const bool application = elements_[handle].application;
  const int64_t level = elements_[handle].walkLevel;
  const int64_t childLevel = application ? 0 : level < 0 ? 1 : level + 1;
  auto children = listChildren(handle);
  if (!children) return failure(AX_CANNOT_COMPLETE);
  ElementListValue list;
  if (application || children->wide || childLevel > walkDepthLimit_) {
    // The application's windows are listed as they are, and so are wide lists and lists the
    // walk drops.
    list.elements = std::move(children->children);
    if (children->wide) {
      for (ElementHandle unseen : list.elements) elements_[unseen].listedUnseen = true;
    }
  } else {
    std::unordered_set<ElementHandle> opened{handle};
    placeChildren(children->children, MAX_LAYOUT_LEVELS, opened, list.elements);
  }
  for (ElementHandle child : list.elements) {
    if (elements_[child].walkLevel < 0) elements_[child].walkLevel = childLevel;
  }
  return success(std::move(list));
}

}  // namespace uiprobe::platform::linuxdesk
