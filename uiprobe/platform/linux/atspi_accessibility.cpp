#include "uiprobe/platform/linux/atspi_accessibility.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace uiprobe::platform::linuxdesk {
namespace {

// Text values are cut to 200 characters downstream; reading more than this many code points
// of a long document would only cost time.
constexpr int MAX_TEXT_CODE_POINTS = 4096;

AttributeResult failure(int32_t error) { return AttributeResult{error, NullValue{}}; }
AttributeResult success(AttributeValue value) { return AttributeResult{AX_SUCCESS, std::move(value)}; }

gchar* readName(AtspiAccessible* object, GError** error) {
  return atspi_accessible_get_name(object, error);
}
gchar* readDescription(AtspiAccessible* object, GError** error) {
  return atspi_accessible_get_description(object, error);
}
gchar* readIdentifier(AtspiAccessible* object, GError** error) {
  return atspi_accessible_get_accessible_id(object, error);
}

}  // namespace

AtspiAccessibility::~AtspiAccessibility() {
  for (Element& element : elements_) {
    if (element.object) g_object_unref(element.object);
  }
}

ElementHandle AtspiAccessibility::handleFor(AtspiAccessible* object, bool application) {
  if (object) {
    auto known = handles_.find(object);
    if (known != handles_.end()) {
      g_object_unref(object);
      return known->second;
    }
  }
  ElementHandle handle = elements_.size();
  elements_.push_back(Element{object, application, false, std::nullopt});
  if (object) handles_.emplace(object, handle);
  return handle;
}

ElementHandle AtspiAccessibility::applicationElement(int32_t pid) {
  const AtspiApplication* application = session_.applicationWithPid(pid);
  AtspiAccessible* root = application ? ATSPI_ACCESSIBLE(g_object_ref(application->root)) : nullptr;
  return handleFor(root, true);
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
    if (attribute == "AXWindows" || attribute == "AXChildren") return children(elements_[handle]);
    return failure(AX_ATTRIBUTE_UNSUPPORTED);
  }
  if (attribute == "AXDescription") return text(element, readDescription);
  if (attribute == "AXIdentifier") return text(element, readIdentifier);
  if (attribute == "AXValue") return value(element);
  if (attribute == "AXEnabled") return flag(element, isEnabled);
  if (attribute == "AXFocused") return flag(element, isFocused);
  if (attribute == "AXPosition") return position(element);
  if (attribute == "AXSize") return size(element);
  if (attribute == "AXChildren") return children(elements_[handle]);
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
  AtspiStateSet* set = atspi_accessible_get_state_set(object);
  StateBits bits = 0;
  if (set) {
    GArray* states = atspi_state_set_get_states(set);
    if (states) {
      for (guint i = 0; i < states->len; ++i) {
        bits |= stateBit(static_cast<uint32_t>(g_array_index(states, AtspiStateType, i)));
      }
      g_array_free(states, TRUE);
    }
    g_object_unref(set);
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
  GArray* names = atspi_accessible_get_interfaces(object);
  bool any = names && names->len > 0;
  session_.end(*ticket, !any);
  if (!names) return interfaces;
  for (guint i = 0; i < names->len; ++i) {
    gchar* name = g_array_index(names, gchar*, i);
    if (!name) continue;
    if (std::strcmp(name, "Component") == 0) interfaces.component = true;
    if (std::strcmp(name, "Text") == 0) interfaces.text = true;
    if (std::strcmp(name, "EditableText") == 0) interfaces.editableText = true;
    if (std::strcmp(name, "Value") == 0) interfaces.value = true;
    g_free(name);
  }
  g_array_free(names, TRUE);
  return interfaces;
}

AttributeResult AtspiAccessibility::role(Element& element) {
  if (element.application) return success(TextValue{std::string(APPLICATION_ROLE)});
  auto atspiRole = readRole(element.object);
  if (!atspiRole) return failure(AX_CANNOT_COMPLETE);
  StateBits states = readStates(element.object).value_or(0);
  InterfaceSet interfaces = readInterfaces(element.object);
  return success(TextValue{std::string(axRoleName(*atspiRole, states, interfaces))});
}

AttributeResult AtspiAccessibility::text(Element& element,
                                         gchar* (*read)(AtspiAccessible*, GError**)) {
  auto ticket = session_.begin(element.object);
  if (!ticket) return failure(AX_CANNOT_COMPLETE);
  GError* error = nullptr;
  gchar* value = read(element.object, &error);
  bool ok = session_.end(*ticket, error);
  AttributeResult result = failure(AX_CANNOT_COMPLETE);
  if (ok) result = value ? success(TextValue{std::string(value)}) : failure(AX_NO_VALUE);
  g_free(value);
  return result;
}

std::optional<std::string> AtspiAccessibility::readContentText(AtspiAccessible* object) {
  AtspiText* textInterface = atspi_accessible_get_text_iface(object);
  if (!textInterface) return std::nullopt;
  std::optional<std::string> result;
  if (auto ticket = session_.begin(object)) {
    GError* error = nullptr;
    gint count = atspi_text_get_character_count(textInterface, &error);
    if (session_.end(*ticket, error) && count >= 0) {
      if (auto textTicket = session_.begin(object)) {
        error = nullptr;
        gchar* content =
            atspi_text_get_text(textInterface, 0, std::min(count, MAX_TEXT_CODE_POINTS), &error);
        if (session_.end(*textTicket, error) && content) result = std::string(content);
        g_free(content);
      }
    }
  }
  g_object_unref(textInterface);
  return result;
}

AttributeResult AtspiAccessibility::value(Element& element) {
  AtspiAccessible* object = element.object;
  InterfaceSet interfaces = readInterfaces(object);
  if (interfaces.value) {
    AtspiValue* valueInterface = atspi_accessible_get_value_iface(object);
    if (!valueInterface) return failure(AX_CANNOT_COMPLETE);
    AttributeResult result = failure(AX_CANNOT_COMPLETE);
    if (auto ticket = session_.begin(object)) {
      GError* error = nullptr;
      gdouble current = atspi_value_get_current_value(valueInterface, &error);
      if (session_.end(*ticket, error)) result = success(NumberValue{current});
    }
    g_object_unref(valueInterface);
    return result;
  }
  auto atspiRole = readRole(object);
  if (!atspiRole) return failure(AX_CANNOT_COMPLETE);
  auto states = readStates(object);
  if (!states) return failure(AX_CANNOT_COMPLETE);
  if (auto toggled = toggleValue(*atspiRole, *states)) return success(NumberValue{*toggled});
  if (!readsTextAsValue(*atspiRole, *states, interfaces)) return failure(AX_ATTRIBUTE_UNSUPPORTED);
  auto content = readContentText(object);
  if (!content) return failure(AX_CANNOT_COMPLETE);
  return success(TextValue{std::move(*content)});
}

AttributeResult AtspiAccessibility::flag(Element& element, bool (*test)(StateBits)) {
  auto states = readStates(element.object);
  if (!states) return failure(AX_CANNOT_COMPLETE);
  return success(NumberValue{test(*states) ? 1.0 : 0.0});
}

std::optional<ScreenBox> AtspiAccessibility::readBox(Element& element) {
  if (element.extentsRead) return element.box;
  element.extentsRead = true;
  AtspiAccessible* object = element.object;
  auto states = readStates(object);
  // Hidden widgets report stale or sentinel extents: not worth a request.
  if (!states || !hasState(*states, ATSPI_STATE_SHOWING)) return std::nullopt;
  if (!readInterfaces(object).component) return std::nullopt;
  AtspiComponent* component = atspi_accessible_get_component_iface(object);
  if (!component) return std::nullopt;
  if (auto ticket = session_.begin(object)) {
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    if (session_.end(*ticket, error) && rect) {
      element.box = screenBox(*states, rect->x, rect->y, rect->width, rect->height);
    }
    g_free(rect);
  }
  g_object_unref(component);
  return element.box;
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

AttributeResult AtspiAccessibility::children(Element& element) {
  AtspiAccessible* parent = element.object;  // the table may grow below; keep the pointer
  auto ticket = session_.begin(parent);
  if (!ticket) return failure(AX_CANNOT_COMPLETE);
  GError* error = nullptr;
  gint count = atspi_accessible_get_child_count(parent, &error);
  if (!session_.end(*ticket, error) || count < 0) return failure(AX_CANNOT_COMPLETE);
  ElementListValue list;
  list.elements.reserve(static_cast<size_t>(std::min(count, 1024)));
  for (gint i = 0; i < count; ++i) {
    // Past the run's deadline the walk visits no further child, so the rest is not asked for.
    auto childTicket = session_.begin(parent);
    if (!childTicket) break;
    error = nullptr;
    AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, &error);
    if (!session_.end(*childTicket, error) || !child) {
      if (child) g_object_unref(child);
      continue;
    }
    list.elements.push_back(handleFor(child, false));
  }
  return success(std::move(list));
}

}  // namespace uiprobe::platform::linuxdesk
