#include "uiprobe/platform/linux/dbus_element_reader.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr uint32_t SCREEN_COORDINATES = 0;  // ATSPI_COORD_TYPE_SCREEN

// How many levels below the deepest one the walk has reached are read ahead. The first descent
// then costs about one round trip per level instead of two, and a depth limit wastes at most
// this many levels of calls.
constexpr int32_t READ_AHEAD_LEVELS = 1;
// Siblings read ahead of the one the walk is at: a window well beyond the calls in flight,
// without queueing thousands of calls at once for a very wide container.
constexpr std::size_t READ_AHEAD_SIBLINGS = 256;
// A list longer than this cannot be walked within the budget; a hostile one could exhaust
// memory.
constexpr std::size_t MAX_CHILDREN = 100'000;
// No toolkit gives every element more actions alike than this (element_rules.h).
constexpr int32_t MAX_SHARED_ACTIONS = 3;

// Read one Get each, in the order of ElementRecord::storeProperty.
constexpr std::array<const char*, 4> ACCESSIBLE_PROPERTIES = {"Name", "Description", "AccessibleId", "ChildCount"};

uint16_t bitOf(Fact fact) { return uint16_t(1u << static_cast<unsigned>(fact)); }

// Calls of one element leave in this order, before anything of its children (whose positions
// continue with 1 and up where these continue with 0).
uint32_t rankOf(Fact fact) { return static_cast<uint32_t>(fact); }

InterfaceSet interfaceSetOf(const std::vector<std::string>& names) {
  InterfaceSet set;
  for (const std::string& name : names) {
    if (name == "org.a11y.atspi.Component") set.component = true;
    else if (name == "org.a11y.atspi.Text") set.text = true;
    else if (name == "org.a11y.atspi.EditableText") set.editableText = true;
    else if (name == "org.a11y.atspi.Value") set.value = true;
    else if (name == "org.a11y.atspi.Action") set.action = true;
  }
  return set;
}

std::optional<StateBits> stateBitsOf(const std::optional<std::vector<uint32_t>>& words) {
  if (!words) return std::nullopt;
  const uint32_t low = words->size() > 0 ? (*words)[0] : 0;
  const uint32_t high = words->size() > 1 ? (*words)[1] : 0;
  return stateBitsFromWords(low, high);
}

// The call behind a fact. A location is asked of the parent (`record` is then the parent).
std::optional<MessagePtr> callFor(const ElementRecord& record, Fact fact, uint32_t indexInParent) {
  const std::string destination = record.viaBus ? record.ref.busName : std::string();
  const std::string& path = record.ref.path;
  switch (fact) {
    case Fact::location: {
      auto call = methodCall(destination, path, ATSPI_ACCESSIBLE, "GetChildAtIndex");
      if (call && !appendInt32(call->get(), int32_t(indexInParent))) return std::nullopt;
      return call;
    }
    case Fact::role: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetRole");
    case Fact::states: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetState");
    case Fact::interfaces: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetInterfaces");
    case Fact::properties: return propertyGetAll(destination, path, ATSPI_ACCESSIBLE);
    // The names follow one GetName each (storeActionCount): GetActions gives no names in
    // Firefox.
    case Fact::actions: return propertyGet(destination, path, ATSPI_ACTION, "NActions");
    case Fact::focusInside: return firstMatchWithState(destination, path, ATSPI_STATE_FOCUSED);
    case Fact::children: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetChildren");
    case Fact::value: return propertyGet(destination, path, ATSPI_VALUE, "CurrentValue");
    case Fact::extents: {
      auto call = methodCall(destination, path, ATSPI_COMPONENT, "GetExtents");
      if (call && !appendUint32(call->get(), SCREEN_COORDINATES)) return std::nullopt;
      return call;
    }
    case Fact::textLength: return propertyGet(destination, path, ATSPI_TEXT, "CharacterCount");
    case Fact::text: {
      if (!record.textLength.value || *record.textLength.value < 0) return std::nullopt;
      auto call = methodCall(destination, path, ATSPI_TEXT, "GetText");
      if (call && !appendInt32Pair(call->get(), 0, std::min(*record.textLength.value, MAX_TEXT_CODE_POINTS))) {
        return std::nullopt;
      }
      return call;
    }
  }
  return std::nullopt;
}

}  // namespace

DbusElementReader::DbusElementReader(std::unique_ptr<DbusPipeline> direct, DbusPipeline* bus,
                                     std::string applicationBusName, uint64_t deadlineNs,
                                     PropertyReading propertyReading, bool searchesFocus)
    : direct_(std::move(direct)),
      bus_(bus),
      applicationBusName_(std::move(applicationBusName)),
      deadlineNs_(deadlineNs),
      propertyReading_(propertyReading),
      searchesFocus_(searchesFocus) {
  ElementRecord root;
  root.ref = ObjectRef{applicationBusName_, ATSPI_ROOT_PATH};
  root.viaBus = !direct_;
  root.depth = -1;
  root.self = 1;
  records_.push_back(std::move(root));
  rootHandle_ = records_.size();
  handles_.emplace(applicationBusName_ + '\n' + ATSPI_ROOT_PATH, rootHandle_);
}

bool DbusElementReader::isValid(ElementHandle handle) const {
  if (handle == 0) return false;
  if (handle <= records_.size()) return true;
  return handle >= indexedFloor_ && handle < HANDLE_LIMIT;
}

const ElementRecord* DbusElementReader::find(ElementHandle handle) const {
  if (handle == 0) return nullptr;
  if (handle <= records_.size()) return &records_[handle - 1];
  auto slot = indexedSlots_.find(handle);
  return slot == indexedSlots_.end() ? nullptr : &indexedRecords_[slot->second];
}

ElementRecord& DbusElementReader::record(ElementHandle handle) {
  if (handle <= records_.size()) return records_[handle - 1];
  return indexedChild(handle);
}

template <class Visit>
void DbusElementReader::forEachRecord(Visit visit) {
  // By position: a visit may add records.
  for (std::size_t i = 0; i < records_.size(); ++i) visit(records_[i]);
  for (std::size_t i = 0; i < indexedRecords_.size(); ++i) visit(indexedRecords_[i]);
}

DbusPipeline* DbusElementReader::pipelineFor(const ElementRecord& record) {
  return record.viaBus ? bus_ : direct_.get();
}

std::pair<ObjectRef, bool> DbusElementReader::normalised(const ObjectRef& ref) const {
  // The application's own socket names the application by its bus name, or not at all.
  const bool sameApplication = ref.busName.empty() || ref.busName == applicationBusName_;
  ObjectRef kept{sameApplication ? applicationBusName_ : ref.busName, ref.path};
  return {std::move(kept), !sameApplication || !direct_};
}

ElementHandle DbusElementReader::intern(const ObjectRef& ref, ElementHandle parentHandle, uint32_t index) {
  const ElementRecord& parent = record(parentHandle);
  auto [kept, viaBus] = normalised(ref);
  auto [it, inserted] = handles_.emplace(kept.busName + '\n' + kept.path, records_.size() + 1);
  if (!inserted) return it->second;
  ElementRecord child;
  child.self = it->second;
  child.ref = std::move(kept);
  child.viaBus = viaBus;
  child.position = parent.position;
  child.position.push_back(index + 1);
  child.depth = parent.depth + 1;
  child.parent = parentHandle;
  child.indexInParent = index;
  records_.push_back(std::move(child));
  return it->second;
}

ElementRecord& DbusElementReader::indexedChild(ElementHandle handle) {
  auto [slot, added] = indexedSlots_.emplace(handle, indexedRecords_.size());
  if (!added) return indexedRecords_[slot->second];
  // Ranges are handed out downwards: the first range whose start is at or below the handle.
  auto range = std::lower_bound(indexedRanges_.begin(), indexedRanges_.end(), handle,
                                [](const IndexedRange& r, ElementHandle h) { return r.first > h; });
  const ElementRecord& parent = record(range->parent);
  const uint32_t index = uint32_t(handle - range->first);
  ElementRecord child;
  child.self = handle;
  child.viaBus = parent.viaBus;
  child.position = parent.position;
  child.position.push_back(index + 1);
  child.depth = parent.depth + 1;
  child.parent = range->parent;
  child.indexInParent = index;
  child.location = FetchState::idle;
  indexedRecords_.push_back(std::move(child));
  return indexedRecords_.back();
}

bool DbusElementReader::isOwnAncestor(ElementHandle handle, const ObjectRef& ref) const {
  for (ElementHandle h = find(handle)->parent; h != 0; h = find(h)->parent) {
    const ObjectRef& other = find(h)->ref;
    if (other.path == ref.path && other.busName == ref.busName) return true;
  }
  return false;
}

void DbusElementReader::locate(ElementHandle handle, std::optional<ObjectRef> ref) {
  ElementRecord& element = record(handle);
  element.location = FetchState::done;
  // Past the end of a list that shrank, toolkits answer with the null reference.
  if (ref && ref->path == ATSPI_NULL_PATH) ref.reset();
  if (ref) {
    auto [kept, viaBus] = normalised(*ref);
    // An element listed below itself is left unread, as the walk does with a repeated handle.
    if (isOwnAncestor(handle, kept)) {
      ref.reset();
    } else {
      handles_.emplace(kept.busName + '\n' + kept.path, handle);
      element.ref = std::move(kept);
      element.viaBus = viaBus;
    }
  }
  const uint16_t deferred = std::exchange(element.deferred, 0);
  const uint16_t urgent = std::exchange(element.deferredUrgent, 0);
  for (uint8_t f = 0; f <= static_cast<uint8_t>(Fact::children); ++f) {
    const Fact fact = static_cast<Fact>(f);
    if ((deferred & bitOf(fact)) == 0) continue;
    FetchState& state = stateOf(element, fact);
    if (!ref) {
      state = FetchState::done;  // nothing to read it from
      continue;
    }
    state = FetchState::idle;
    request(handle, fact, (urgent & bitOf(fact)) != 0);
  }
}

bool DbusElementReader::listChildrenWithoutCall(ElementHandle handle) {
  ElementRecord& element = record(handle);
  if (!element.properties.isDone() || !element.properties.value || !element.properties.value->childCount) {
    return false;
  }
  const int32_t count = *element.properties.value->childCount;
  if (count > 0 && count <= WIDE_CHILD_COUNT) return false;
  // Nothing to ask of an element that says it has no children.
  std::vector<ElementHandle> children;
  if (count > 0) {
    const std::size_t listed = std::min(std::size_t(count), MAX_CHILDREN);
    if (indexedFloor_ - listed <= records_.size() + MAX_CHILDREN) return false;  // out of handles
    indexedFloor_ -= listed;
    indexedRanges_.push_back(IndexedRange{handle, indexedFloor_, uint32_t(listed)});
    children.resize(listed);
    for (std::size_t i = 0; i < listed; ++i) children[i] = indexedFloor_ + i;
  }
  element.children.value = std::move(children);
  element.children.state = FetchState::done;
  if (count > 0 && isAhead(element.depth + 1)) readChildrenAhead(handle, READ_AHEAD_SIBLINGS);
  return true;
}

void DbusElementReader::request(ElementHandle handle, Fact fact, bool urgent) {
  ElementRecord& element = record(handle);
  FetchState& state = stateOf(element, fact);
  if (state != FetchState::idle) return;
  if (fact != Fact::location && element.location != FetchState::done) {
    state = FetchState::pending;
    element.deferred |= bitOf(fact);
    if (urgent) element.deferredUrgent |= bitOf(fact);
    request(handle, Fact::location, urgent);
    return;
  }
  if (fact == Fact::children && listChildrenWithoutCall(handle)) return;
  if (fact == Fact::properties && propertyReading_ == PropertyReading::eachProperty) {
    requestEachProperty(handle, urgent);
    return;
  }
  const ElementRecord& target = fact == Fact::location ? record(element.parent) : element;
  DbusPipeline* pipeline = pipelineFor(target);
  std::optional<MessagePtr> call = pipeline ? callFor(target, fact, element.indexInParent) : std::nullopt;
  if (!call) {
    state = FetchState::done;  // known to be absent
    return;
  }
  state = FetchState::pending;
  OrderKey key = element.position;
  key.push_back(0);
  key.push_back(rankOf(fact));
  pipeline->submit(
      std::move(key), std::move(*call), [this, handle, fact](DBusMessage* reply) { store(handle, fact, reply); },
      urgent);
}

void DbusElementReader::store(ElementHandle handle, Fact fact, DBusMessage* reply) {
  ElementRecord& element = record(handle);
  switch (fact) {
    case Fact::location: locate(handle, readObjectRef(reply)); return;
    case Fact::role: element.role.value = readUint32(reply); break;
    case Fact::states: element.states.value = stateBitsOf(readUint32Array(reply)); break;
    case Fact::interfaces:
      if (auto names = readStringArray(reply)) element.interfaces.value = interfaceSetOf(*names);
      break;
    case Fact::properties: element.properties.value = readAccessibleProperties(reply); break;
    case Fact::actions: storeActionCount(handle, reply); return;
    case Fact::focusInside:
      if (auto found = readObjectRefs(reply)) element.focusInside.value = !found->empty();
      break;
    case Fact::extents: element.extents.value = readExtents(reply); break;
    case Fact::value: element.value.value = readVariantNumber(reply); break;
    case Fact::textLength:
      // Any number type arrives here; only a count the text call can take is kept.
      if (auto length = readVariantNumber(reply); length && *length >= 0 && *length <= INT32_MAX) {
        element.textLength.value = int32_t(*length);
      }
      break;
    case Fact::text: element.text.value = readString(reply); break;
    case Fact::children:
      if (std::optional<std::vector<ObjectRef>> refs = readObjectRefs(reply)) {
        const std::size_t count = std::min(refs->size(), MAX_CHILDREN);
        std::vector<ElementHandle> children;
        children.reserve(count);
        for (uint32_t i = 0; i < count; ++i) children.push_back(intern((*refs)[i], handle, i));
        element.children.value = std::move(children);
      }
      break;
  }
  stateOf(element, fact) = FetchState::done;
  afterStore(handle, fact);
}

void DbusElementReader::afterStore(ElementHandle handle, Fact fact) {
  const ElementRecord& element = record(handle);
  if (fact == Fact::states && asksFocusInside(element)) request(handle, Fact::focusInside, false);
  if ((fact == Fact::states || fact == Fact::focusInside) && element.states.isDone() && !isLeftOut(element) &&
      (!asksFocusInside(element) || element.focusInside.isDone())) {
    request(handle, Fact::role, false);
    request(handle, Fact::interfaces, false);
    request(handle, Fact::properties, false);
  }
  if (fact == Fact::children && element.children.value && isAhead(element.depth + 1)) {
    readChildrenAhead(handle, READ_AHEAD_SIBLINGS);
  }
  readAhead(handle);
}

void DbusElementReader::requestEachProperty(ElementHandle handle, bool urgent) {
  ElementRecord& element = record(handle);
  DbusPipeline* pipeline = pipelineFor(element);
  const std::string destination = element.viaBus ? element.ref.busName : std::string();
  std::vector<MessagePtr> calls;
  for (const char* property : ACCESSIBLE_PROPERTIES) {
    std::optional<MessagePtr> call =
        pipeline ? propertyGet(destination, element.ref.path, ATSPI_ACCESSIBLE, property) : std::nullopt;
    if (!call) {
      element.properties.state = FetchState::done;  // known to be absent
      return;
    }
    calls.push_back(std::move(*call));
  }
  element.properties.state = FetchState::pending;
  element.properties.value = AccessibleProperties{};
  element.propertiesAwaited = uint8_t(calls.size());
  element.anyPropertyArrived = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    OrderKey key = element.position;
    key.push_back(0);
    key.push_back(rankOf(Fact::properties));
    key.push_back(uint32_t(i));
    pipeline->submit(
        std::move(key), std::move(calls[i]), [this, handle, i](DBusMessage* reply) { storeProperty(handle, i, reply); },
        urgent);
  }
}

void DbusElementReader::storeProperty(ElementHandle handle, std::size_t property, DBusMessage* reply) {
  ElementRecord& element = record(handle);
  AccessibleProperties& properties = *element.properties.value;
  bool arrived = false;
  if (property == 3) {
    properties.childCount = readInt32(reply);
    arrived = properties.childCount.has_value();
  } else {
    std::optional<std::string> text = readString(reply);
    arrived = text.has_value();
    (property == 0   ? properties.name
     : property == 1 ? properties.description
                     : properties.accessibleId) = std::move(text);
  }
  element.anyPropertyArrived = element.anyPropertyArrived || arrived;
  if (--element.propertiesAwaited > 0) return;
  // As with the batch call: no answer at all is no properties.
  if (!element.anyPropertyArrived) element.properties.value.reset();
  element.properties.state = FetchState::done;
  afterStore(handle, Fact::properties);
}

void DbusElementReader::storeActionCount(ElementHandle handle, DBusMessage* reply) {
  ElementRecord& element = record(handle);
  const std::optional<double> count = readVariantNumber(reply);
  // Unknown counts as acting; so do more actions than any toolkit gives every element alike.
  std::optional<bool> known;
  if (!count || !(*count <= double(MAX_SHARED_ACTIONS))) {  // NaN too
    known = true;
  } else if (*count < 1) {
    known = false;
  }
  DbusPipeline* pipeline = pipelineFor(element);
  if (!known && pipeline) {
    const std::string destination = element.viaBus ? element.ref.busName : std::string();
    const int32_t names = int32_t(*count);
    for (int32_t i = 0; i < names; ++i) {
      auto call = methodCall(destination, element.ref.path, ATSPI_ACTION, "GetName");
      if (!call || !appendInt32(call->get(), i)) break;
      OrderKey key = element.position;
      key.push_back(0);
      key.push_back(rankOf(Fact::actions));
      key.push_back(uint32_t(i));
      ++element.actionNamesAwaited;
      pipeline->submit(std::move(key), std::move(*call),
                       [this, handle](DBusMessage* answer) { storeActionName(handle, answer); });
    }
    if (element.actionNamesAwaited > 0) {
      element.ownAction.value = false;
      return;
    }
    known = true;
  }
  element.ownAction.value = known;
  element.ownAction.state = FetchState::done;
  afterStore(handle, Fact::actions);
}

void DbusElementReader::storeActionName(ElementHandle handle, DBusMessage* reply) {
  ElementRecord& element = record(handle);
  const std::optional<std::string> name = readString(reply);
  if (!name || isOwnAction(*name)) element.ownAction.value = true;
  if (--element.actionNamesAwaited > 0) return;
  element.ownAction.state = FetchState::done;
  afterStore(handle, Fact::actions);
}

void DbusElementReader::readChildrenAhead(ElementHandle parent, std::size_t end) {
  ElementRecord& element = record(parent);
  if (!element.children.value) return;
  const std::vector<ElementHandle>& children = *element.children.value;
  end = std::min(end, children.size());
  for (std::size_t i = element.childrenAhead; i < end; ++i) requestBaseFacts(children[i]);
  element.childrenAhead = uint32_t(std::max<std::size_t>(element.childrenAhead, end));
}

void DbusElementReader::requestBaseFacts(ElementHandle handle) {
  // The rest follows once the states show the element on screen (afterStore).
  request(handle, Fact::states, false);
}

bool DbusElementReader::isLeftOut(const ElementRecord& element) const {
  return element.states.value && isLeftOutByStates(*element.states.value) && !element.focusInside.value.value_or(false);
}

bool DbusElementReader::asksFocusInside(const ElementRecord& element) const {
  // Not the children of a very wide list: asking each row scrolled away would cost a search
  // per row.
  return searchesFocus_ && !isMetByIndex(element.self) && element.states.value &&
         mayHoldFocusOffScreen(*element.states.value);
}

bool DbusElementReader::isSkippedByWalk(const ElementRecord& element) const {
  if (!element.role.value) return true;
  return linuxdesk::isSkippedByWalk(basicFacts(*element.role.value, element.states.value.value_or(0),
                                               element.interfaces.value.value_or(InterfaceSet{})));
}

void DbusElementReader::readAhead(ElementHandle handle) {
  const ElementRecord& element = record(handle);
  if (element.depth < 0 || !isAhead(element.depth)) return;
  if (!element.role.isDone() || !element.states.isDone() || !element.interfaces.isDone() ||
      !element.properties.isDone()) {
    return;
  }
  if (isSkippedByWalk(element) || isLeftOut(element)) return;
  const StateBits states = element.states.value.value_or(0);
  const InterfaceSet interfaces = element.interfaces.value.value_or(InterfaceSet{});
  if (placementNeedsActionNames(placementFacts(element))) request(handle, Fact::actions, false);
  if (readsExtents(states, interfaces)) request(handle, Fact::extents, false);
  switch (valueSource(*element.role.value, states, interfaces)) {
    case ValueSource::number: request(handle, Fact::value, false); break;
    case ValueSource::text:
      request(handle, Fact::textLength, false);
      if (element.textLength.isDone()) request(handle, Fact::text, false);
      break;
    case ValueSource::toggle:
    case ValueSource::none: break;
  }
  request(handle, Fact::children, false);
}

bool DbusElementReader::isAhead(int32_t depth) const { return depth <= deepestWalked_ + READ_AHEAD_LEVELS; }

void DbusElementReader::noteWalkDepth(int32_t depth) {
  if (depth <= deepestWalked_) return;
  deepestWalked_ = depth;
  // The walk went deeper than read ahead so far: read the new levels ahead too.
  forEachRecord([this](const ElementRecord& element) {
    if (isAhead(element.depth + 1) && element.children.value) readChildrenAhead(element.self, READ_AHEAD_SIBLINGS);
    if (element.depth >= 0 && isAhead(element.depth) && element.role.state != FetchState::idle) {
      readAhead(element.self);
    }
  });
}

bool DbusElementReader::isMetByIndex(ElementHandle handle) const { return handle > records_.size() && isValid(handle); }

const ElementRecord* DbusElementReader::require(ElementHandle handle, Fact fact) {
  if (!isValid(handle)) return nullptr;
  ElementRecord& element = record(handle);
  if (fact == Fact::role) {
    noteWalkDepth(element.depth);
    // The walk is at this child: keep its later siblings coming.
    if (element.parent != 0)
      readChildrenAhead(element.parent, std::size_t(element.indexInParent) + READ_AHEAD_SIBLINGS);
  }
  // Whether the children are listed by index depends on the child count.
  if (fact == Fact::children) require(handle, Fact::properties);
  request(handle, fact, true);
  FetchState& state = stateOf(element, fact);
  while (state != FetchState::done) {
    // A fact waiting for the element's location waits on the parent's connection first; once
    // located, the element may be served by another connection.
    const bool located = element.location == FetchState::done;
    DbusPipeline* pipeline = pipelineFor(located ? element : record(element.parent));
    if (!pipeline) break;
    pipeline->runUntil([&] { return state == FetchState::done || (element.location == FetchState::done) != located; },
                       deadlineNs_);
    if ((element.location == FetchState::done) == located) break;  // out of time, or nothing more to wait for
  }
  return &element;
}

ElementFacts placementFacts(const ElementRecord& record) {
  ElementFacts facts = basicFacts(record.role.value.value_or(0), record.states.value.value_or(0),
                                  record.interfaces.value.value_or(InterfaceSet{}));
  if (record.properties.value) {
    facts.named = !record.properties.value->name.value_or("").empty();
    facts.described = !record.properties.value->description.value_or("").empty();
  }
  facts.ownAction = record.ownAction.value;
  if (const auto& e = record.extents.value) facts.extents = screenBox(facts.states, e->x, e->y, e->width, e->height);
  return facts;
}

FetchState& stateOf(ElementRecord& record, Fact fact) {
  switch (fact) {
    case Fact::location: return record.location;
    case Fact::role: return record.role.state;
    case Fact::states: return record.states.state;
    case Fact::interfaces: return record.interfaces.state;
    case Fact::properties: return record.properties.state;
    case Fact::actions: return record.ownAction.state;
    case Fact::focusInside: return record.focusInside.state;
    case Fact::extents: return record.extents.state;
    case Fact::value: return record.value.state;
    case Fact::textLength: return record.textLength.state;
    case Fact::text: return record.text.state;
    case Fact::children: return record.children.state;
  }
  return record.role.state;  // not reached: every fact is listed above
}

ToolkitFacts readToolkit(DbusPipeline& pipeline, const std::string& destination, uint64_t deadlineNs) {
  auto toolkit = std::make_shared<ToolkitFacts>();
  auto pending = std::make_shared<int>(0);
  const std::pair<const char*, std::string ToolkitFacts::*> fields[] = {{"ToolkitName", &ToolkitFacts::name},
                                                                        {"Version", &ToolkitFacts::version}};
  uint32_t rank = 0;
  for (const auto& [property, field] : fields) {
    auto call = propertyGet(destination, ATSPI_ROOT_PATH, ATSPI_APPLICATION, property);
    if (!call) continue;
    ++*pending;
    pipeline.submit(
        {0, 0, rank++}, std::move(*call),
        [toolkit, pending, field = field](DBusMessage* reply) {
          --*pending;
          if (auto text = readString(reply)) (*toolkit).*field = *text;
        },
        true);
  }
  pipeline.runUntil([&] { return *pending == 0; }, deadlineNs);
  return *toolkit;
}

}  // namespace uiprobe::platform::linuxdesk::dbus
