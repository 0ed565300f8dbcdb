#include "uiprobe/platform/linux/dbus_element_reader.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

// The roles whose subtree the walk leaves unread: reading ahead below them is wasted.
constexpr std::array<std::string_view, 7> WALK_SKIPPED_ROLES = {
    "AXScrollBar", "AXSplitter", "AXGrowArea", "AXRuler", "AXLayoutArea", "AXMatte", "AXUnknown"};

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
  }
  return set;
}

std::optional<StateBits> stateBitsOf(const std::optional<std::vector<uint32_t>>& words) {
  if (!words) return std::nullopt;
  const uint32_t low = words->size() > 0 ? (*words)[0] : 0;
  const uint32_t high = words->size() > 1 ? (*words)[1] : 0;
  return stateBitsFromWords(low, high);
}

std::optional<MessagePtr> callFor(const ElementRecord& record, Fact fact) {
  const std::string destination = record.viaBus ? record.ref.busName : std::string();
  const std::string& path = record.ref.path;
  switch (fact) {
    case Fact::role: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetRole");
    case Fact::states: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetState");
    case Fact::interfaces: return methodCall(destination, path, ATSPI_ACCESSIBLE, "GetInterfaces");
    case Fact::properties: return propertyGetAll(destination, path, ATSPI_ACCESSIBLE);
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
      if (call && !appendInt32Pair(call->get(), 0, std::min(*record.textLength.value, MAX_TEXT_CHARACTERS))) {
        return std::nullopt;
      }
      return call;
    }
  }
  return std::nullopt;
}

}  // namespace

DbusElementReader::DbusElementReader(std::unique_ptr<DbusPipeline> direct, DbusPipeline* bus,
                                     std::string applicationBusName, uint64_t deadlineNs)
    : direct_(std::move(direct)),
      bus_(bus),
      applicationBusName_(std::move(applicationBusName)),
      deadlineNs_(deadlineNs) {
  ElementRecord root;
  root.ref = ObjectRef{applicationBusName_, ATSPI_ROOT_PATH};
  root.viaBus = !direct_;
  root.depth = -1;
  records_.push_back(std::move(root));
  rootHandle_ = records_.size();
  handles_.emplace(applicationBusName_ + '\n' + ATSPI_ROOT_PATH, rootHandle_);
}

const ElementRecord* DbusElementReader::find(ElementHandle handle) const {
  if (handle == 0 || handle > records_.size()) return nullptr;
  return &records_[handle - 1];
}

DbusPipeline* DbusElementReader::pipelineFor(const ElementRecord& record) {
  return record.viaBus ? bus_ : direct_.get();
}

ElementHandle DbusElementReader::intern(const ObjectRef& ref, ElementHandle parentHandle, uint32_t index) {
  const ElementRecord& parent = record(parentHandle);
  // The application's own socket names the application by its bus name, or not at all.
  const bool sameApplication = ref.busName.empty() || ref.busName == applicationBusName_;
  const std::string busName = sameApplication ? applicationBusName_ : ref.busName;
  auto [it, inserted] = handles_.emplace(busName + '\n' + ref.path, records_.size() + 1);
  if (!inserted) return it->second;
  ElementRecord child;
  child.ref = ObjectRef{busName, ref.path};
  child.viaBus = !sameApplication || !direct_;
  child.position = parent.position;
  child.position.push_back(index + 1);
  child.depth = parent.depth + 1;
  child.parent = parentHandle;
  child.indexInParent = index;
  records_.push_back(std::move(child));
  return it->second;
}

void DbusElementReader::request(ElementHandle handle, Fact fact, bool urgent) {
  ElementRecord& element = record(handle);
  FetchState& state = stateOf(element, fact);
  if (state != FetchState::idle) return;
  DbusPipeline* pipeline = pipelineFor(element);
  std::optional<MessagePtr> call = pipeline ? callFor(element, fact) : std::nullopt;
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
    case Fact::role: element.role.value = readUint32(reply); break;
    case Fact::states: element.states.value = stateBitsOf(readUint32Array(reply)); break;
    case Fact::interfaces:
      if (auto names = readStringArray(reply)) element.interfaces.value = interfaceSetOf(*names);
      break;
    case Fact::properties: element.properties.value = readAccessibleProperties(reply); break;
    case Fact::extents: element.extents.value = readExtents(reply); break;
    case Fact::value: element.value.value = readVariantNumber(reply); break;
    case Fact::textLength:
      if (auto length = readVariantNumber(reply)) element.textLength.value = int32_t(*length);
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
  if (fact == Fact::children && element.children.value && isAhead(element.depth + 1)) {
    readChildrenAhead(handle, READ_AHEAD_SIBLINGS);
  }
  readAhead(handle);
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
  request(handle, Fact::role, false);
  request(handle, Fact::states, false);
  request(handle, Fact::interfaces, false);
  request(handle, Fact::properties, false);
}

bool DbusElementReader::isSkippedByWalk(const ElementRecord& element) const {
  if (!element.role.value) return true;
  const std::string_view role = axRoleName(*element.role.value, element.states.value.value_or(0),
                                           element.interfaces.value.value_or(InterfaceSet{}));
  return std::find(WALK_SKIPPED_ROLES.begin(), WALK_SKIPPED_ROLES.end(), role) != WALK_SKIPPED_ROLES.end();
}

void DbusElementReader::readAhead(ElementHandle handle) {
  const ElementRecord& element = record(handle);
  if (element.depth < 0 || !isAhead(element.depth)) return;
  if (!element.role.isDone() || !element.states.isDone() || !element.interfaces.isDone() ||
      !element.properties.isDone()) {
    return;
  }
  if (isSkippedByWalk(element)) return;
  const StateBits states = element.states.value.value_or(0);
  const InterfaceSet interfaces = element.interfaces.value.value_or(InterfaceSet{});
  if (hasState(states, ATSPI_STATE_SHOWING) && interfaces.component) request(handle, Fact::extents, false);
  if (interfaces.value) {
    request(handle, Fact::value, false);
  } else if (readsTextAsValue(*element.role.value, states, interfaces)) {
    request(handle, Fact::textLength, false);
    if (element.textLength.isDone()) request(handle, Fact::text, false);
  }
  const std::optional<int32_t> childCount =
      element.properties.value ? element.properties.value->childCount : std::nullopt;
  if (childCount == 0) {
    // Nothing to ask: an element that says it has no children lists none.
    ElementRecord& leaf = record(handle);
    if (leaf.children.state == FetchState::idle) {
      leaf.children.value.emplace();
      leaf.children.state = FetchState::done;
    }
  } else {
    request(handle, Fact::children, false);
  }
}

bool DbusElementReader::isAhead(int32_t depth) const { return depth <= deepestWalked_ + READ_AHEAD_LEVELS; }

void DbusElementReader::noteWalkDepth(int32_t depth) {
  if (depth <= deepestWalked_) return;
  deepestWalked_ = depth;
  // The walk went deeper than read ahead so far: read the new levels ahead too.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (isAhead(records_[i].depth + 1) && records_[i].children.value) readChildrenAhead(i + 1, READ_AHEAD_SIBLINGS);
    if (records_[i].depth >= 0 && isAhead(records_[i].depth) && records_[i].role.state != FetchState::idle) {
      readAhead(i + 1);
    }
  }
}

const ElementRecord* DbusElementReader::require(ElementHandle handle, Fact fact) {
  if (!find(handle)) return nullptr;
  ElementRecord& element = record(handle);
  if (fact == Fact::role) {
    noteWalkDepth(element.depth);
    // The walk is at this child: keep its later siblings coming.
    if (element.parent != 0) readChildrenAhead(element.parent, std::size_t(element.indexInParent) + READ_AHEAD_SIBLINGS);
  }
  request(handle, fact, true);
  DbusPipeline* pipeline = pipelineFor(element);
  FetchState& state = stateOf(element, fact);
  if (pipeline && state != FetchState::done) {
    pipeline->runUntil([&] { return state == FetchState::done; }, deadlineNs_);
  }
  return &element;
}

FetchState& stateOf(ElementRecord& record, Fact fact) {
  switch (fact) {
    case Fact::role: return record.role.state;
    case Fact::states: return record.states.state;
    case Fact::interfaces: return record.interfaces.state;
    case Fact::properties: return record.properties.state;
    case Fact::extents: return record.extents.state;
    case Fact::value: return record.value.state;
    case Fact::textLength: return record.textLength.state;
    case Fact::text: return record.text.state;
    case Fact::children: return record.children.state;
  }
  return record.role.state;  // not reached: every fact is listed above
}

}  // namespace uiprobe::platform::linuxdesk::dbus
