#pragma once
// The facts of AT-SPI elements, fetched ahead of the walk that asks for them.
//
// The walk is depth first and reads one attribute at a time; answering each with a blocking
// round trip leaves the application idle most of the time. This reader instead keeps a window
// of calls in flight, ordered as the walk will ask: when an element's children are known, their
// states are queued, then for those on screen their role, interfaces and properties, then (once
// those tell what the element is) its extents, value or text and its own children. An element
// that is not on screen costs one call: its parent's child list leaves it out. Nothing is fetched below the deepest
// level the walk has reached so far, so a depth limit costs no calls beneath it, and nothing below an element whose
// role the walk skips.
//
// A container with very many children is not asked for its whole list: toolkits build that
// answer in time quadratic in its length (GTK 3 needs about half a second for 3,300 labels, and
// the application's interface freezes meanwhile). Its children are met by index instead, each
// located with GetChildAtIndex shortly before the walk reaches it. Those children get handles
// from a range of their own and no record until the walk comes near them: a container may claim
// millions of children.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <deque>
#include <utility>
#include <unordered_map>
#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/linux/dbus_message.h"
#include "uiprobe/platform/linux/dbus_pipeline.h"
#include "uiprobe/platform/linux/element_rules.h"
#include "uiprobe/platform/linux/role_map.h"
#include "uiprobe/platform/linux/safe_calls.h"
#include "uiprobe/platform/linux/toolkit.h"

namespace uiprobe::platform::linuxdesk::dbus {

// One fact about one element: not asked yet, asked, or known (the value absent when the call
// failed).
enum class FetchState : uint8_t { idle, pending, done };

template <class T>
struct Fetched {
  FetchState state = FetchState::idle;
  std::optional<T> value;
  bool isDone() const { return state == FetchState::done; }
};

enum class Fact : uint8_t {
  location,
  role,
  states,
  interfaces,
  properties,
  focusInside,
  actions,
  extents,
  value,
  textLength,
  text,
  children
};

struct ElementRecord {
  ElementHandle self = 0;
  ObjectRef ref;
  bool viaBus = false;       // not served by the application's own socket
  OrderKey position;         // where the walk meets it: 1-based child indexes from the application
  int32_t depth = -1;        // -1 for the application, 0 for its windows
  ElementHandle parent = 0;  // where it was first met; 0 for the application
  uint32_t indexInParent = 0;
  uint32_t childrenAhead = 0;  // how many of its children had their first facts asked for
  // Its reference: known from the start, except for the children of a very wide container.
  // Facts asked for before it is known wait in `deferred` (one bit per Fact).
  FetchState location = FetchState::done;
  uint16_t deferred = 0;
  uint16_t deferredUrgent = 0;
  Fetched<uint32_t> role;
  Fetched<StateBits> states;
  Fetched<InterfaceSet> interfaces;
  Fetched<AccessibleProperties> properties;
  // Read one property at a time: the Gets still unanswered, and whether any gave a value.
  uint8_t propertiesAwaited = 0;
  bool anyPropertyArrived = false;
  // Whether an element its states leave out holds the focused element (Collection.GetMatches
  // on it, the first match only); asked only of those that may (element_rules.h).
  Fetched<bool> focusInside;
  // Whether its actions include one of its own (element_rules.h): the action count, then the
  // name of each; the names still unanswered.
  Fetched<bool> ownAction;
  uint8_t actionNamesAwaited = 0;
  Fetched<Extents> extents;
  Fetched<double> value;
  Fetched<int32_t> textLength;  // in code points
  Fetched<std::string> text;    // its first MAX_TEXT_CODE_POINTS code points
  Fetched<std::vector<ElementHandle>> children;
};

FetchState& stateOf(ElementRecord& record, Fact fact);

// What the child list's rules decide from, as far as the record knows it.
ElementFacts placementFacts(const ElementRecord& record);

// The application's toolkit as its org.a11y.atspi.Application object names it, read with one Get
// per property; empty fields for what it does not answer by the deadline.
ToolkitFacts readToolkit(DbusPipeline& pipeline, const std::string& destination, uint64_t deadlineNs);

class DbusElementReader {
 public:
  // `direct` is the application's own socket (may be null); `bus` the accessibility bus, used
  // for elements the socket does not serve (may be null too: then every fact is absent).
  // `propertyReading` is what the application's toolkit answers safely (safe_calls.h);
  // `searchesFocus` whether it is asked where its focus is (safe_calls.h: searchesFocusOffScreen).
  DbusElementReader(std::unique_ptr<DbusPipeline> direct, DbusPipeline* bus, std::string applicationBusName,
                    uint64_t deadlineNs, PropertyReading propertyReading, bool searchesFocus = false);

  // Whether the element's states leave it out and it may still hold the focus, so that the
  // focusInside fact decides (never for a child of a very wide list).
  bool asksFocusInside(const ElementRecord& record) const;

  // Every handle this reader gives out is below this bound.
  static constexpr ElementHandle HANDLE_LIMIT = ElementHandle{1} << 40;

  ElementHandle applicationRoot() const { return rootHandle_; }
  bool isValid(ElementHandle handle) const;
  // The record behind a handle, or null for a handle this reader never gave out or one whose
  // element the walk has not come near yet.
  const ElementRecord* find(ElementHandle handle) const;
  // Whether the element is a child of a very wide container, met by its index.
  bool isMetByIndex(ElementHandle handle) const;
  // Waits until the fact is known (fetching it now when nobody asked yet) or the run's deadline
  // passes. The walk calls this, so it also tells the reader how deep the walk has gone.
  const ElementRecord* require(ElementHandle handle, Fact fact);

 private:
  ElementHandle intern(const ObjectRef& ref, ElementHandle parent, uint32_t index);
  // The record of a child known by its index only, made when first needed; its reference is
  // fetched when a fact of it is wanted.
  ElementRecord& indexedChild(ElementHandle handle);
  // Gives a child of a wide container the reference GetChildAtIndex returned (nothing when
  // the call failed) and sends the calls that waited for it.
  void locate(ElementHandle handle, std::optional<ObjectRef> ref);
  // Answers the children fact without a call where the child count allows: none, or by index.
  bool listChildrenWithoutCall(ElementHandle handle);
  bool isOwnAncestor(ElementHandle handle, const ObjectRef& ref) const;
  // The reference as this reader keeps it, and whether the application's socket serves it.
  std::pair<ObjectRef, bool> normalised(const ObjectRef& ref) const;
  ElementRecord& record(ElementHandle handle);
  template <class Visit>
  void forEachRecord(Visit visit);
  DbusPipeline* pipelineFor(const ElementRecord& record);
  // Queues the call behind a fact unless it is already asked or known.
  void request(ElementHandle handle, Fact fact, bool urgent);
  void requestBaseFacts(ElementHandle handle);
  // Asks for the first facts of the children of `parent` up to `end` (exclusive).
  void readChildrenAhead(ElementHandle parent, std::size_t end);
  // Queues what the known facts of an element call for next.
  void readAhead(ElementHandle handle);
  void noteWalkDepth(int32_t depth);
  bool isAhead(int32_t depth) const;
  bool isSkippedByWalk(const ElementRecord& record) const;
  // Whether its states leave it out of its parent's child list, so nothing more of it is read.
  bool isLeftOut(const ElementRecord& record) const;
  void store(ElementHandle handle, Fact fact, DBusMessage* reply);
  // The Accessible properties one Get each (see PropertyReading).
  void requestEachProperty(ElementHandle handle, bool urgent);
  void storeProperty(ElementHandle handle, std::size_t property, DBusMessage* reply);
  // The action count arrived: asks for the names, or decides without them.
  void storeActionCount(ElementHandle handle, DBusMessage* reply);
  void storeActionName(ElementHandle handle, DBusMessage* reply);
  // What a fact's arrival lets the reader ask next.
  void afterStore(ElementHandle handle, Fact fact);

  std::unique_ptr<DbusPipeline> direct_;
  DbusPipeline* bus_;
  std::string applicationBusName_;
  uint64_t deadlineNs_;
  PropertyReading propertyReading_;
  bool searchesFocus_;
  // Deques: records stay put while the walk holds them.
  std::deque<ElementRecord> records_;  // elements met in child lists; handle = position + 1
  // Children of wide containers, by handle ranges counted down from HANDLE_LIMIT.
  struct IndexedRange {
    ElementHandle parent = 0;
    ElementHandle first = 0;
    uint32_t count = 0;
  };
  std::vector<IndexedRange> indexedRanges_;  // by `first`, descending
  std::deque<ElementRecord> indexedRecords_;
  std::unordered_map<ElementHandle, std::size_t> indexedSlots_;  // handle -> indexedRecords_ position
  ElementHandle indexedFloor_ = HANDLE_LIMIT;                    // lowest handle given to a range
  std::unordered_map<std::string, ElementHandle> handles_;       // by bus name and path
  ElementHandle rootHandle_ = 0;
  int32_t deepestWalked_ = 0;
};

}  // namespace uiprobe::platform::linuxdesk::dbus
