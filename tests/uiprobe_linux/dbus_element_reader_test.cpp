// The element reader against a scripted application: the facts of a small tree, wide
// containers read by index near the walk only, hostile child counts and child references, and
// replies that fail, have the wrong shape or never come.

#include "uiprobe/platform/linux/dbus_element_reader.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fake_atspi_peer.h"
#include "steady_nanos.h"

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

using uiprobe::testing::Answer;
using uiprobe::testing::FAKE_ROOT_PATH;
using uiprobe::testing::FakeAccessible;
using uiprobe::testing::FakeAtspiPeer;
using uiprobe::testing::MS;
using uiprobe::testing::steadyNanos;

// The reader locates the children of a wide container this far ahead of the walk.
constexpr int READ_AHEAD_SIBLINGS = 256;

// What an ordinary control offers. Tests add Text, Value or Action to an element when they need
// the facts behind those interfaces.
const std::vector<std::string> CONTROL_INTERFACES = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"};
// The states of an element that is on screen. They are the default because the reader asks for
// little more than the states of an element without SHOWING, which would leave most tests with
// nothing to read.
const std::vector<uint32_t> SHOWN = {ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_VISIBLE,
                                     ATSPI_STATE_SHOWING};

// Builds a visible control with the given role and name. The children are object paths, and each
// of them needs its own peer.set before it can answer as an element.
FakeAccessible element(uint32_t role, std::string name, std::vector<std::string> children = {}) {
  FakeAccessible object;
  object.role = role;
  object.name = std::move(name);
  object.states = SHOWN;
  object.interfaces = CONTROL_INTERFACES;
  object.children = std::move(children);
  return object;
}

std::string itemPath(const std::string& container, int index) { return container + "/item" + std::to_string(index); }

// A list at `path` whose items are labels named "item <index>", each 20 high below the last; the
// list as scripted.
FakeAccessible scriptList(FakeAtspiPeer& peer, const std::string& path, int items, FakeAccessible list) {
  // Each item is both set as an object and added to the list's children, so index i leads to
  // itemPath(path, i). A scripted childCount is left alone and may differ from the real number.
  // The caller can edit the returned list and set it again, as the test with broken locations
  // does.
  for (int i = 0; i < items; ++i) {
    FakeAccessible item = element(ATSPI_ROLE_LABEL, "item " + std::to_string(i));
    item.extents = {0, 20 * i, 100, 20};
    peer.set(itemPath(path, i), item);
    list.children.push_back(itemPath(path, i));
  }
  peer.set(path, list);
  return list;
}

class LinuxDbusReader : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a peer.
  void SetUp() override { ASSERT_FALSE(peer.address().empty()) << "the scripted peer could not listen"; }

  // Reads the peer's application over one connection, as uiprobe reads an application's own
  // socket: no bus for elements of other applications.
  // GetAll unless told otherwise: most cases script a GTK application.
  void startReading(DbusPipeline::Limits limits, uint64_t runNs = 5000 * MS,
                    PropertyReading propertyReading = PropertyReading::oneCall, bool searchesFocus = false) {
    std::unique_ptr<DbusConnection> connection = DbusConnection::open(peer.address());
    ASSERT_TRUE(connection);
    auto pipeline = std::make_unique<DbusPipeline>(std::move(connection), limits, steadyNanos);
    // The deadline is an absolute time, so the run's time starts with this call and not with the
    // first read. A second call replaces the reader, and its elements must then be fetched anew
    // from applicationRoot().
    reader = std::make_unique<DbusElementReader>(std::move(pipeline), nullptr, peer.applicationBusName(),
                                                 steadyNanos() + runNs, propertyReading, searchesFocus);
  }
  void startReading(PropertyReading propertyReading = PropertyReading::oneCall) {
    // A call may take 100 ms and the run five seconds, so a single lost reply does not use up the
    // run.
    startReading({.maxInFlight = 24, .callTimeoutNs = 100 * MS}, 5000 * MS, propertyReading);
  }
  void readsTheScriptedFactsOfASmallTree(PropertyReading propertyReading);

  // Waits until the fact is settled, which includes its having failed: a record comes back in
  // either case, and the fact's value tells whether it was answered. The reference is to the
  // reader's own record, so a later read of another fact fills the same one. If require gives
  // null, the test is marked as failed and an empty record lets it continue.
  const ElementRecord& read(ElementHandle handle, Fact fact) {
    static const ElementRecord unknown;
    const ElementRecord* record = reader->require(handle, fact);
    EXPECT_NE(record, nullptr) << "handle " << handle;
    return record ? *record : unknown;
  }
  // An absent child list and an empty one both come back as an empty vector. A test that has to
  // tell them apart looks at children.value itself.
  std::vector<ElementHandle> childrenOf(ElementHandle handle) {
    return read(handle, Fact::children).children.value.value_or(std::vector<ElementHandle>{});
  }
  // Reads the element as the walk meets it: role first, then its name.
  std::optional<std::string> nameOf(ElementHandle handle) {
    read(handle, Fact::role);
    const auto& properties = read(handle, Fact::properties).properties.value;
    // Nullopt means that the properties as a whole are absent.
    if (!properties) return std::nullopt;
    return properties->name;
  }
  // The first child of the first window (the container scriptWindowAround puts there), read as
  // the walk reaches it.
  ElementHandle walkToContainer() {
    // Gives 0 when the tree is not the scripted one, and callers stop on that. The window must
    // have exactly two children, the container and the silent sibling. The sibling's handle is
    // kept on the way, so silentSibling() is of use only after this has succeeded.
    const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
    if (windows.empty()) return 0;
    read(windows[0], Fact::role);
    const std::vector<ElementHandle> children = childrenOf(windows[0]);
    if (children.size() != 2) return 0;
    silentSibling_ = children[1];
    read(children[0], Fact::role);
    return children[0];
  }
  // A window holding the container at `containerPath`, then a sibling that never answers.
  void scriptWindowAround(const std::string& containerPath) {
    peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/win"}));
    peer.set("/win", element(ATSPI_ROLE_FRAME, "Main", {containerPath, "/silent"}));
    FakeAccessible silent = element(ATSPI_ROLE_PANEL, "Silent");
    // The star stands for every method, so no call to this element is ever answered. The container
    // is not set here; the test has to script it under the path it passes.
    silent.answers["*"] = Answer::never;
    peer.set("/silent", silent);
  }
  ElementHandle silentSibling() const { return silentSibling_; }
  // How many of `children` the reader asked to locate, sent or still queued.
  int locationsAsked(const std::vector<ElementHandle>& children) const {
    return int(std::count_if(children.begin(), children.end(), [&](ElementHandle child) {
      // A child the walk has not come near has no record yet.
      const ElementRecord* record = reader->find(child);
      // Idle means that nobody has asked yet. Any other state counts, whether the call is queued,
      // sent or finished, so the number shows how far the reader has looked ahead and not how much
      // has been answered.
      return record != nullptr && record->location != FetchState::idle;
    }));
  }

  // Declared before the reader so that it is destroyed after it: the reader's connection closes
  // while the peer still exists.
  FakeAtspiPeer peer;
  std::unique_ptr<DbusElementReader> reader;

 private:
  ElementHandle silentSibling_ = 0;
};

// Shared by the batch and the one-by-one tests below, so both ways of reading properties must
// yield the same facts. The four controls each cover something different: a plain button with all
// its properties, an entry with non-ASCII text, a document longer than the text limit, and a
// slider with a number.
void LinuxDbusReader::readsTheScriptedFactsOfASmallTree(PropertyReading propertyReading) {
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/win"}));
  FakeAccessible window = element(ATSPI_ROLE_FRAME, "Main", {"/ok", "/entry", "/doc", "/volume"});
  window.extents = {10, 20, 800, 600};
  peer.set("/win", window);
  FakeAccessible ok = element(ATSPI_ROLE_PUSH_BUTTON, "OK");
  ok.description = "Sends the form";
  ok.accessibleId = "ok-button";
  ok.states.push_back(ATSPI_STATE_FOCUSED);
  ok.states.push_back(ATSPI_STATE_SINGLE_LINE);  // in the second state word
  ok.extents = {30, 40, 80, 24};
  peer.set("/ok", ok);
  FakeAccessible entry = element(ATSPI_ROLE_ENTRY, "");
  entry.interfaces = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Component", "org.a11y.atspi.Text",
                      "org.a11y.atspi.EditableText"};
  entry.text = "h\u00e9llo w\u00f6rld \u2713 \U0001F44B";  // 15 characters, 22 bytes
  peer.set("/entry", entry);
  FakeAccessible doc = element(ATSPI_ROLE_DOCUMENT_TEXT, "");
  doc.interfaces.push_back("org.a11y.atspi.Text");
  for (int i = 0; i < 5000; ++i) doc.text += "\u0436";  // two bytes each
  peer.set("/doc", doc);
  FakeAccessible volume = element(ATSPI_ROLE_SLIDER, "Volume");
  volume.interfaces.push_back("org.a11y.atspi.Value");
  volume.value = 42.5;
  peer.set("/volume", volume);
  startReading(propertyReading);

  const ElementHandle root = reader->applicationRoot();
  EXPECT_EQ(nameOf(root), "fake app");
  const std::vector<ElementHandle> windows = childrenOf(root);
  ASSERT_EQ(windows.size(), 1u);
  // This reference is used again below for the extents, which are not in the record yet. Reading
  // them later fills the same record.
  const ElementRecord& win = read(windows[0], Fact::role);
  EXPECT_EQ(win.role.value, uint32_t(ATSPI_ROLE_FRAME));
  EXPECT_EQ(nameOf(windows[0]), "Main");
  ASSERT_TRUE(read(windows[0], Fact::extents).extents.value);
  EXPECT_EQ(win.extents.value->x, 10);
  EXPECT_EQ(win.extents.value->height, 600);

  const std::vector<ElementHandle> controls = childrenOf(windows[0]);
  ASSERT_EQ(controls.size(), 4u);
  const ElementRecord& okRecord = read(controls[0], Fact::role);
  EXPECT_EQ(okRecord.role.value, uint32_t(ATSPI_ROLE_PUSH_BUTTON));
  ASSERT_TRUE(read(controls[0], Fact::states).states.value);
  EXPECT_TRUE(hasState(*okRecord.states.value, ATSPI_STATE_FOCUSED));
  EXPECT_TRUE(hasState(*okRecord.states.value, ATSPI_STATE_SINGLE_LINE));
  // A state that was not scripted must read as unset; otherwise a reader that reports every state
  // would pass the two checks above.
  EXPECT_FALSE(hasState(*okRecord.states.value, ATSPI_STATE_ACTIVE));
  ASSERT_TRUE(read(controls[0], Fact::interfaces).interfaces.value);
  EXPECT_TRUE(okRecord.interfaces.value->component);
  EXPECT_FALSE(okRecord.interfaces.value->text);
  ASSERT_TRUE(read(controls[0], Fact::properties).properties.value);
  EXPECT_EQ(okRecord.properties.value->name, "OK");
  EXPECT_EQ(okRecord.properties.value->description, "Sends the form");
  EXPECT_EQ(okRecord.properties.value->accessibleId, "ok-button");
  ASSERT_TRUE(read(controls[0], Fact::extents).extents.value);
  EXPECT_EQ(okRecord.extents.value->y, 40);
  EXPECT_EQ(okRecord.extents.value->width, 80);
  // An element without children settles as an empty list.
  EXPECT_TRUE(childrenOf(controls[0]).empty());

  const ElementRecord& entryRecord = read(controls[1], Fact::interfaces);
  ASSERT_TRUE(entryRecord.interfaces.value);
  EXPECT_TRUE(entryRecord.interfaces.value->text);
  EXPECT_TRUE(entryRecord.interfaces.value->editableText);
  // The length counts characters, 15, and not the 22 bytes the string takes in UTF-8. The text
  // itself must come back byte for byte.
  EXPECT_EQ(read(controls[1], Fact::textLength).textLength.value, 15);
  EXPECT_EQ(read(controls[1], Fact::text).text.value, entry.text);

  // A long text is read up to its first MAX_TEXT_CODE_POINTS code points, not bytes.
  EXPECT_EQ(read(controls[2], Fact::textLength).textLength.value, 5000);
  const auto& docText = read(controls[2], Fact::text).text.value;
  ASSERT_TRUE(docText);
  // Each character takes two bytes, so a text cut at the right number of code points is twice that
  // many bytes long. A cut by bytes would give half of this.
  EXPECT_EQ(docText->size(), std::size_t(2 * MAX_TEXT_CODE_POINTS));

  EXPECT_EQ(read(controls[3], Fact::value).value.value, 42.5);
}

TEST_F(LinuxDbusReader, ReadsTheScriptedFactsOfASmallTreeWithTheBatchCall) {
  readsTheScriptedFactsOfASmallTree(PropertyReading::oneCall);
}

// Qt 5.15 dies on GetAll: the same facts, one Get per property, and no GetAll at all.
TEST_F(LinuxDbusReader, ReadsTheSameFactsOnePropertyAtATime) {
  readsTheScriptedFactsOfASmallTree(PropertyReading::eachProperty);
  EXPECT_EQ(peer.callCount("GetAll"), 0);
  EXPECT_GT(peer.callCount("Get"), 0);
}

TEST_F(LinuxDbusReader, PropertiesOneAtATimeAreAbsentOnlyWhenNoneIsAnswered) {
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/silent", "/named"}));
  FakeAccessible silent = element(ATSPI_ROLE_LABEL, "silent");
  // Each single property call fails with an error, which leaves nothing to build the properties
  // from.
  silent.answers["Get"] = Answer::withError;
  peer.set("/silent", silent);
  FakeAccessible named = element(ATSPI_ROLE_LABEL, "named");
  named.description = "";
  peer.set("/named", named);
  startReading(PropertyReading::eachProperty);

  const std::vector<ElementHandle> elements = childrenOf(reader->applicationRoot());
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_FALSE(read(elements[0], Fact::properties).properties.value);
  const auto& properties = read(elements[1], Fact::properties).properties.value;
  // An empty description and a child count of zero are answers, so the properties are present.
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->name, "named");
  EXPECT_EQ(properties->childCount, 0);
}

// The toolkit must be known before the way of reading properties can be chosen, so finding it out
// must not use the batch call itself. The test reads it through a bare pipeline, without an
// element reader.
TEST_F(LinuxDbusReader, TheToolkitIsReadFromTheApplicationObject) {
  FakeAccessible application = element(ATSPI_ROLE_APPLICATION, "fake app");
  application.toolkitName = "Qt";
  application.toolkitVersion = "5.15.8";
  peer.set(FAKE_ROOT_PATH, application);
  std::unique_ptr<DbusConnection> connection = DbusConnection::open(peer.address());
  ASSERT_TRUE(connection);
  DbusPipeline pipeline(std::move(connection), {.maxInFlight = 24, .callTimeoutNs = 100 * MS}, steadyNanos);
  const ToolkitFacts toolkit = readToolkit(pipeline, "", steadyNanos() + 1000 * MS);
  EXPECT_EQ(toolkit.name, "Qt");
  EXPECT_EQ(toolkit.version, "5.15.8");
  // Leads from the answer to its use: the name Qt read here is what later keeps GetAll from being
  // sent.
  EXPECT_EQ(accessiblePropertyReading(toolkit), PropertyReading::eachProperty);
  EXPECT_EQ(peer.callCount("GetAll"), 0);
}

// The reported child count selects the way. A count of zero is believed and costs no call, a small
// one leads to a single GetChildren, and a large one gives that many handles at once, each located
// later by its index. All four lists really have three items.
TEST_F(LinuxDbusReader, ChildCountDecidesWhetherChildrenAreListedOrMetByIndex) {
  struct Case {
    const char* container;
    std::optional<int32_t> childCount;  // as GetAll reports it; nothing: the true count
    std::size_t expectedChildren;
    int getChildrenCalls;
  };
  const Case cases[] = {
      {"/agrees", std::nullopt, 3, 1},
      {"/undercounts", 1, 3, 1},  // a short list is asked for: the list, not the count, is right
      {"/saysnone", 0, 0, 0},
      {"/overcounts", 300, 300, 0},  // met by index; the indexes past the real ones are empty
  };
  std::vector<std::string> containers;
  for (const Case& c : cases) {
    FakeAccessible list = element(ATSPI_ROLE_LIST, c.container);
    // Scripted before scriptList adds the items, which does not touch the count. The lists
    // therefore differ only in what they claim.
    list.childCount = c.childCount;
    scriptList(peer, c.container, 3, list);
    containers.push_back(c.container);
  }
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/win"}));
  peer.set("/win", element(ATSPI_ROLE_FRAME, "Main", containers));
  startReading();

  const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
  ASSERT_EQ(windows.size(), 1u);
  read(windows[0], Fact::role);
  const std::vector<ElementHandle> lists = childrenOf(windows[0]);
  ASSERT_EQ(lists.size(), std::size(cases));
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.container);
    read(lists[i], Fact::role);
    const std::vector<ElementHandle> items = childrenOf(lists[i]);
    ASSERT_EQ(items.size(), c.expectedChildren);
    // The list that says it has none has no items to look at, and the loop then does not run.
    for (std::size_t j = 0; j < std::min<std::size_t>(items.size(), 3); ++j) {
      EXPECT_EQ(nameOf(items[j]), "item " + std::to_string(j));
    }
    // Index 3 is the first one past the real items. Its handle exists because of the claimed count
    // of 300, but no fact can be read through it.
    if (items.size() > 3) {
      EXPECT_FALSE(read(items[3], Fact::role).role.value);
      EXPECT_FALSE(read(items[3], Fact::properties).properties.value);
    }
  }
  // Calls sent ahead of the walk may still be under way, so the counts are final only once the
  // peer has gone quiet.
  peer.waitUntilQuiet();
  for (const Case& c : cases) EXPECT_EQ(peer.callCount(c.container, "GetChildren"), c.getChildrenCalls) << c.container;
  // An index past the end gives the null reference: nothing more is asked of it.
  EXPECT_EQ(peer.callCount("/org/a11y/atspi/null", "GetRole"), 0);
}

// The handles of a wide container are there at once, while the elements behind them are looked up
// as the walk comes closer. The test walks a few items, then some hundreds, and checks each time
// that the lookups stay within the read-ahead distance. A very long list thus costs in proportion
// to how far it is walked.
TEST_F(LinuxDbusReader, AWideContainerIsMetByIndexOnlyNearTheWalk) {
  constexpr int ITEMS = 1000;
  scriptWindowAround("/list");
  scriptList(peer, "/list", ITEMS, element(ATSPI_ROLE_LIST, "Long list"));
  startReading();

  const ElementHandle list = walkToContainer();
  ASSERT_NE(list, 0u);
  const std::vector<ElementHandle> items = childrenOf(list);
  // All 1000 handles exist although only a part of them has been located, as the next checks show.
  ASSERT_EQ(items.size(), std::size_t(ITEMS));
  constexpr int WALKED = 3;
  for (int i = 0; i < WALKED; ++i) {
    EXPECT_EQ(nameOf(items[i]), "item " + std::to_string(i));
    const ElementRecord& item = read(items[i], Fact::extents);
    ASSERT_TRUE(item.extents.value);
    EXPECT_EQ(item.extents.value->y, 20 * i);
    EXPECT_EQ(item.role.value, uint32_t(ATSPI_ROLE_LABEL));
  }
  EXPECT_GE(locationsAsked(items), WALKED);
  // After three items at most 3 + 256 = 259 of the 1000 may have been asked for.
  EXPECT_LE(locationsAsked(items), WALKED + READ_AHEAD_SIBLINGS);
  peer.waitUntilQuiet();
  EXPECT_EQ(peer.callCount("/list", "GetChildren"), 0);
  EXPECT_LE(peer.callCount("/list", "GetChildAtIndex"), WALKED + READ_AHEAD_SIBLINGS);

  // The window moves along with the walk.
  constexpr int WALKED_FURTHER = 400;
  for (int i = WALKED; i < WALKED_FURTHER; ++i) ASSERT_EQ(nameOf(items[i]), "item " + std::to_string(i));
  // After 400 items the number must lie above 400 + 128 = 528 and at most at 400 + 256 = 656. The
  // lower bound shows that reading ahead has kept up with the walk; it leaves half the distance as
  // slack because lookups need not be topped up after each item.
  EXPECT_GT(locationsAsked(items), WALKED_FURTHER + READ_AHEAD_SIBLINGS / 2);
  EXPECT_LE(locationsAsked(items), WALKED_FURTHER + READ_AHEAD_SIBLINGS);

  // The rest, read ahead or not, are the right elements in the right places.
  for (int i : {0, 500, WALKED_FURTHER + READ_AHEAD_SIBLINGS, ITEMS - 1}) {
    EXPECT_EQ(nameOf(items[i]), "item " + std::to_string(i));
    EXPECT_EQ(reader->find(items[i])->ref.path, itemPath("/list", i));
  }
  EXPECT_EQ(peer.callCount("/list", "GetChildren"), 0);
}

// With a wide container a handle is given out before anyone knows which element it leads to. When
// the lookup then fails, or turns out to name an ancestor, the handle stays but its facts are
// absent.
TEST_F(LinuxDbusReader, AChildThatCannotBeLocatedOrIsItsOwnAncestorLeavesItsSiblingsAlone) {
  scriptWindowAround("/list");
  FakeAccessible list = element(ATSPI_ROLE_LIST, "Long list");
  // The three ways a lookup can go wrong: an error, a reply of the wrong shape, and no reply,
  // which ends only by the call timeout.
  list.answersAtIndex = {{5, Answer::withError}, {6, Answer::withWrongSignature}, {7, Answer::never}};
  // The list has 300 items so that it is met by index. The returned copy is edited and set again
  // below, since scriptList has already handed the peer the unedited one.
  list = scriptList(peer, "/list", 300, list);
  // Indexes 8 to 10 name the window, the list itself and the application.
  list.children[8] = "/win";
  list.children[9] = "/list";
  list.children[10] = FAKE_ROOT_PATH;
  peer.set("/list", list);
  // A lost location costs one call timeout and nothing else.
  startReading({.maxInFlight = 24, .callTimeoutNs = 40 * MS});

  const ElementHandle listHandle = walkToContainer();
  ASSERT_NE(listHandle, 0u);
  const std::vector<ElementHandle> items = childrenOf(listHandle);
  ASSERT_EQ(items.size(), 300u);
  // Items 4 and 11 are the intact neighbours on either side of the six broken ones, so a failure
  // that spreads in either direction shows up.
  for (int i = 4; i <= 11; ++i) {
    SCOPED_TRACE(i);
    const bool broken = i >= 5 && i <= 10;
    if (broken) {
      EXPECT_FALSE(read(items[i], Fact::role).role.value);
      EXPECT_FALSE(read(items[i], Fact::properties).properties.value);
      EXPECT_FALSE(read(items[i], Fact::extents).extents.value);
      // Looks at the optional itself, because childrenOf would turn an absent list into an empty
      // one and hide the difference.
      EXPECT_FALSE(read(items[i], Fact::children).children.value);
    } else {
      EXPECT_EQ(nameOf(items[i]), "item " + std::to_string(i));
    }
  }
  // The ancestors keep their own facts and places.
  EXPECT_EQ(reader->find(listHandle)->ref.path, "/list");
  // Asking again gives the same handles. The entry that named the list itself has not replaced or
  // cleared the list's own record.
  EXPECT_EQ(childrenOf(listHandle), items);
  const ElementHandle window = reader->find(listHandle)->parent;
  EXPECT_EQ(reader->find(window)->ref.path, "/win");
  EXPECT_EQ(nameOf(window), "Main");
  EXPECT_EQ(reader->find(reader->applicationRoot())->ref.path, FAKE_ROOT_PATH);
}

// A short list comes with its references, so an ancestor among them is recognised before a handle
// is given out, and the known handle is used. This differs from a wide container, where the handle
// exists first and is left without facts.
TEST_F(LinuxDbusReader, AShortChildListNamingAnAncestorGivesTheAncestorsOwnHandle) {
  scriptWindowAround("/box");
  peer.set("/box", element(ATSPI_ROLE_PANEL, "Box", {"/box/label", "/win"}));
  peer.set("/box/label", element(ATSPI_ROLE_LABEL, "Label"));
  startReading();

  const ElementHandle box = walkToContainer();
  ASSERT_NE(box, 0u);
  const std::vector<ElementHandle> children = childrenOf(box);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(nameOf(children[0]), "Label");
  // The walk recognises the repeated handle and does not descend into it again.
  EXPECT_EQ(children[1], reader->find(box)->parent);
}

// The count claims the largest 32-bit number while only three items exist. The number of handles
// is limited, and lookups still go only a fixed distance ahead, so the claim costs neither memory
// nor calls in proportion to its size.
TEST_F(LinuxDbusReader, AHostileChildCountStaysBounded) {
  scriptWindowAround("/list");
  FakeAccessible list = element(ATSPI_ROLE_LIST, "Claims the world");
  list.childCount = 2147483647;
  scriptList(peer, "/list", 3, list);
  startReading();

  const ElementHandle listHandle = walkToContainer();
  ASSERT_NE(listHandle, 0u);
  const std::vector<ElementHandle> items = childrenOf(listHandle);
  ASSERT_GE(items.size(), 4u);
  // At most 100,000 handles out of more than two thousand million claimed.
  EXPECT_LE(items.size(), 100'000u);
  EXPECT_EQ(nameOf(items[0]), "item 0");
  EXPECT_EQ(nameOf(items[2]), "item 2");
  EXPECT_FALSE(read(items[3], Fact::role).role.value);
  // The walk has reached index 3, the fourth item, so at most 4 + 256 = 260 lookups are allowed.
  EXPECT_LE(locationsAsked(items), 4 + READ_AHEAD_SIBLINGS);
  peer.waitUntilQuiet();
  EXPECT_LE(peer.callCount("/list", "GetChildAtIndex"), 4 + READ_AHEAD_SIBLINGS);
  EXPECT_EQ(peer.callCount("/list", "GetChildren"), 0);
}

// Each element breaks one method in one way, and then all nine facts are read from it. The facts
// listed for that method must be absent and the others present, so one bad reply does not spoil
// the rest of the record.
TEST_F(LinuxDbusReader, AFailedOrMisshapenReplyLeavesOnlyItsOwnFactsAbsent) {
  struct Case {
    const char* method;
    std::vector<Fact> absent;
  };
  // Mostly one method carries one fact. Get carries both the number and the text length, and the
  // text goes missing with its length. The other dependencies do not hold: without GetInterfaces
  // the text is still read, and without GetAll, which brings the child count, the children are
  // still listed.
  const Case cases[] = {
      {"GetRole", {Fact::role}},
      {"GetState", {Fact::states}},
      {"GetInterfaces", {Fact::interfaces}},
      {"GetAll", {Fact::properties}},
      {"GetExtents", {Fact::extents}},
      {"Get", {Fact::value, Fact::textLength, Fact::text}},
      {"GetText", {Fact::text}},
      {"GetChildren", {Fact::children}},
  };
  const Fact facts[] = {Fact::role,  Fact::states,     Fact::interfaces, Fact::properties, Fact::extents,
                        Fact::value, Fact::textLength, Fact::text,       Fact::children};
  const Answer answers[] = {Answer::withError, Answer::withWrongSignature};

  std::vector<std::string> paths;
  for (const Case& c : cases) {
    for (Answer answer : answers) {
      const std::string path = "/broken/" + std::string(c.method) + (answer == Answer::withError ? "/error" : "/shape");
      // Has a child, text and a number, so that each of the facts exists and an absence can only
      // come from the broken method.
      FakeAccessible object = element(ATSPI_ROLE_ENTRY, path, {path + "/child"});
      object.interfaces.push_back("org.a11y.atspi.Text");
      object.interfaces.push_back("org.a11y.atspi.Value");
      object.text = "text";
      object.value = 3;
      object.answers[c.method] = answer;
      peer.set(path, object);
      peer.set(path + "/child", element(ATSPI_ROLE_LABEL, "child"));
      paths.push_back(path);
    }
  }
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", paths));
  startReading();

  const std::vector<ElementHandle> elements = childrenOf(reader->applicationRoot());
  ASSERT_EQ(elements.size(), paths.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Two elements were made per case, in order, so halving the index finds the case: elements 4
    // and 5 belong to the third one, GetInterfaces.
    const Case& c = cases[i / std::size(answers)];
    SCOPED_TRACE(paths[i]);
    for (Fact fact : facts) {
      const ElementRecord& record = read(elements[i], fact);
      const bool expectAbsent = std::find(c.absent.begin(), c.absent.end(), fact) != c.absent.end();
      bool present = false;
      switch (fact) {
        case Fact::role: present = record.role.value.has_value(); break;
        case Fact::states: present = record.states.value.has_value(); break;
        case Fact::interfaces: present = record.interfaces.value.has_value(); break;
        case Fact::properties: present = record.properties.value.has_value(); break;
        case Fact::extents: present = record.extents.value.has_value(); break;
        case Fact::value: present = record.value.value.has_value(); break;
        case Fact::textLength: present = record.textLength.value.has_value(); break;
        case Fact::text: present = record.text.value.has_value(); break;
        case Fact::children: present = record.children.value.has_value(); break;
        // These facts are not in the list being looped over. They are named so that the switch
        // covers the whole enum.
        case Fact::location:
        case Fact::focusInside:
        case Fact::actions: present = true; break;
      }
      EXPECT_EQ(present, !expectAbsent) << "fact " << int(fact);
    }
  }
}

// The states are read first and settle whether anything else is asked. The closed menu has no
// SHOWING state, so its single GetState call is its whole cost, and its items are not reached at
// all.
TEST_F(LinuxDbusReader, AChildNotOnScreenCostsOnlyItsStates) {
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/win"}));
  peer.set("/win", element(ATSPI_ROLE_FRAME, "Main", {"/menu", "/ok", "/focused"}));
  FakeAccessible menu = element(ATSPI_ROLE_MENU, "File", {"/menu/open"});
  menu.states = {ATSPI_STATE_ENABLED, ATSPI_STATE_VISIBLE};  // a closed menu's popup
  peer.set("/menu", menu);
  peer.set("/menu/open", element(ATSPI_ROLE_MENU_ITEM, "Open"));
  peer.set("/ok", element(ATSPI_ROLE_PUSH_BUTTON, "OK"));
  FakeAccessible focused = element(ATSPI_ROLE_ENTRY, "Hidden but focused");
  // Neither VISIBLE nor SHOWING is set here, so the focus alone must be what gets this element
  // read in full.
  focused.states = {ATSPI_STATE_ENABLED, ATSPI_STATE_FOCUSED};
  peer.set("/focused", focused);
  startReading();

  const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
  ASSERT_EQ(windows.size(), 1u);
  read(windows[0], Fact::role);
  const std::vector<ElementHandle> children = childrenOf(windows[0]);
  ASSERT_EQ(children.size(), 3u);
  // The walk reads its way past both siblings; the reader keeps reading ahead meanwhile.
  for (ElementHandle child : {children[1], children[2]}) {
    // Reading several facts of each sibling gives the reader time and reason to send calls for the
    // menu too, if it were going to.
    read(child, Fact::role);
    read(child, Fact::properties);
    read(child, Fact::extents);
    childrenOf(child);
  }
  // The menu's states are the one fact that was fetched, and they are enough to tell that it is
  // left out.
  EXPECT_TRUE(isLeftOutByStates(*read(children[0], Fact::states).states.value));
  EXPECT_EQ(peer.callCount("/menu", "GetState"), 1);
  for (const char* method : {"GetRole", "GetInterfaces", "GetAll", "GetExtents", "GetChildren"}) {
    EXPECT_EQ(peer.callCount("/menu", method), 0) << method;
  }
  // Finding the menu's item would take the menu's child list, which was not asked for.
  EXPECT_EQ(peer.callCount("/menu/open", "GetState"), 0);
  // The focused element is read in full, on screen or not.
  EXPECT_EQ(peer.callCount("/focused", "GetRole"), 1);
  EXPECT_EQ(peer.callCount("/focused", "GetAll"), 1);
}

// A container can be off screen and still hold the focused element. For a browser the reader
// therefore searches below such a container with GetMatches, and reads the container itself only
// when the search finds something.
TEST_F(LinuxDbusReader, AContainerScrolledOutOfViewIsAskedWhetherItHoldsTheFocus) {
  struct Case {
    const char* what;
    std::vector<uint32_t> states;
    std::string focusedMatch;  // what GetMatches finds below it
    Answer getMatches;
    std::optional<bool> expected;  // absent: never asked
  };
  // Visible but not showing is what marks a container as scrolled away. With ENABLED alone it
  // counts as hidden, and no search is made.
  const std::vector<uint32_t> scrolledAway = {ATSPI_STATE_ENABLED, ATSPI_STATE_VISIBLE};
  const Case cases[] = {
      {"around the focused field", scrolledAway, "/field", Answer::normally, true},
      {"without the focus", scrolledAway, "", Answer::normally, false},
      {"without a Collection", scrolledAway, "/field", Answer::withError, std::nullopt},
      {"with a misshapen answer", scrolledAway, "/field", Answer::withWrongSignature, std::nullopt},
      {"hidden, not scrolled away", {ATSPI_STATE_ENABLED}, "/field", Answer::normally, std::nullopt},
      {"showing", SHOWN, "/field", Answer::normally, std::nullopt},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    const std::string path = std::string("/form/") + std::to_string(paths.size());
    FakeAccessible form = element(ATSPI_ROLE_FORM, "", {});
    form.states = c.states;
    form.focusedMatch = c.focusedMatch;
    form.answers["GetMatches"] = c.getMatches;
    peer.set(path, form);
    paths.push_back(path);
  }
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "browser", {"/win"}));
  peer.set("/win", element(ATSPI_ROLE_FRAME, "Page", paths));
  // The last argument turns the focus search on, as it would be for a browser.
  startReading({.maxInFlight = 24, .callTimeoutNs = 100 * MS}, 5000 * MS, PropertyReading::oneCall, true);

  const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
  ASSERT_EQ(windows.size(), 1u);
  const std::vector<ElementHandle> forms = childrenOf(windows[0]);
  ASSERT_EQ(forms.size(), std::size(cases));
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const ElementRecord& record = read(forms[i], Fact::states);
    const bool asked = reader->asksFocusInside(record);
    // True for the first four cases. The scrolled-away containers have two states, the hidden one
    // has a single state, and the showing one equals SHOWN.
    EXPECT_EQ(asked, c.states != SHOWN && c.states.size() > 1);
    if (!asked) {
      EXPECT_EQ(peer.callCount(paths[i], "GetMatches"), 0);
      continue;
    }
    // A search that fails leaves the fact absent instead of false, although it was made. Whether a
    // search is made at all is checked separately above.
    EXPECT_EQ(read(forms[i], Fact::focusInside).focusInside.value, c.expected);
    // One that holds the focus is read on; one that does not costs its states and the search.
    if (c.expected.value_or(false)) {
      EXPECT_EQ(read(forms[i], Fact::role).role.value, uint32_t(ATSPI_ROLE_FORM));
    } else {
      // An absent answer is treated like a plain no: the role is not fetched. The short wait lets
      // a call that was wrongly sent arrive before the count is taken.
      peer.waitUntilQuiet(std::chrono::milliseconds(50));
      EXPECT_EQ(peer.callCount(paths[i], "GetRole"), 0);
    }
  }
}

// Two limits on the focus search. It is made only when the reader was told that the toolkit allows
// it, and even then not for the rows of a wide list, where nearly every row is scrolled away and
// each would cost a search.
TEST_F(LinuxDbusReader, NeitherOtherToolkitsNorTheRowsOfAVeryWideListAreAsked) {
  const std::string list = "/list";
  const std::vector<uint32_t> scrolledAway = {ATSPI_STATE_ENABLED, ATSPI_STATE_VISIBLE};
  FakeAccessible away = element(ATSPI_ROLE_LIST, "", {});
  away.states = scrolledAway;
  peer.set("/away", away);
  FakeAccessible wide = element(ATSPI_ROLE_LIST, "");
  // One more row than WIDE_CHILD_COUNT, so the list lies just past the limit.
  for (int i = 0; i <= WIDE_CHILD_COUNT; ++i) {
    FakeAccessible row = element(ATSPI_ROLE_LIST_ITEM, "row");
    row.states = scrolledAway;
    peer.set(itemPath(list, i), row);
    wide.children.push_back(itemPath(list, i));
  }
  peer.set(list, wide);
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "app", {"/win"}));
  peer.set("/win", element(ATSPI_ROLE_FRAME, "Main", {"/away", list}));
  for (const bool searchesFocus : {false, true}) {
    SCOPED_TRACE(searchesFocus ? "a browser" : "another toolkit");
    // Each round starts a new reader on a new connection, while the peer and its call counts carry
    // on. The count of zero at the end of the second round thus covers both.
    startReading({.maxInFlight = 24, .callTimeoutNs = 100 * MS}, 5000 * MS, PropertyReading::oneCall, searchesFocus);
    const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
    const std::vector<ElementHandle> children = childrenOf(windows.at(0));
    ASSERT_EQ(children.size(), 2u);
    // The lone scrolled-away list is asked about exactly when the search is turned on, so the rows
    // below are refused for their number and not for their states.
    EXPECT_EQ(reader->asksFocusInside(read(children[0], Fact::states)), searchesFocus);
    read(children[1], Fact::role);
    const std::vector<ElementHandle> rows = childrenOf(children[1]);
    ASSERT_EQ(rows.size(), std::size_t(WIDE_CHILD_COUNT + 1));
    EXPECT_FALSE(reader->asksFocusInside(read(rows[0], Fact::states)));
    peer.waitUntilQuiet(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.callCount(itemPath(list, 0), "GetMatches"), 0);
  }
}

// A container may merely pass on actions that belong to an ancestor or that elements share. The
// reader looks at the names to tell those from an action of the container's own. A button's role
// already settles its place, so its names are left alone.
TEST_F(LinuxDbusReader, ActionNamesAreReadOnlyWhereTheyDecideAContainersPlace) {
  struct Case {
    const char* path;
    uint32_t role;
    std::vector<std::string> actions;
    std::optional<double> misreportedCount;
    std::optional<bool> ownAction;  // absent: the names are never asked for
  };
  // The names doDefault, showContextMenu and clickAncestor do not make an action the container's
  // own, but one further name such as click does. Four actions count as own, and so does a count
  // that is NaN or far too large, since then the names cannot settle the matter.
  const Case cases[] = {
      {"/shared", ATSPI_ROLE_PANEL, {"doDefault", "showContextMenu"}, std::nullopt, false},
      {"/ancestor", ATSPI_ROLE_SECTION, {"clickAncestor"}, std::nullopt, false},
      {"/none", ATSPI_ROLE_FILLER, {}, std::nullopt, false},
      {"/click", ATSPI_ROLE_SECTION, {"doDefault", "click"}, std::nullopt, true},
      {"/many", ATSPI_ROLE_PANEL, {"a", "b", "c", "d"}, std::nullopt, true},
      {"/nan", ATSPI_ROLE_PANEL, {"doDefault"}, std::numeric_limits<double>::quiet_NaN(), true},
      {"/huge", ATSPI_ROLE_PANEL, {"doDefault"}, 1e12, true},
      {"/button", ATSPI_ROLE_PUSH_BUTTON, {"doDefault"}, std::nullopt, std::nullopt},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    FakeAccessible object = element(c.role, "");
    object.interfaces.push_back("org.a11y.atspi.Action");
    object.actions = c.actions;
    object.misreportedActionCount = c.misreportedCount;
    object.extents = {0, 0, 10, 10};
    peer.set(c.path, object);
    paths.push_back(c.path);
  }
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", {"/win"}));
  peer.set("/win", element(ATSPI_ROLE_FRAME, "Main", paths));
  startReading();

  const std::vector<ElementHandle> windows = childrenOf(reader->applicationRoot());
  ASSERT_EQ(windows.size(), 1u);
  read(windows[0], Fact::role);
  const std::vector<ElementHandle> children = childrenOf(windows[0]);
  ASSERT_EQ(children.size(), std::size(cases));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.path);
    // Reads the element as a walk would, so that any action calls the reader makes ahead of need
    // are included in the counts below.
    read(children[i], Fact::role);
    read(children[i], Fact::properties);
    read(children[i], Fact::extents);
    childrenOf(children[i]);
    // Tests whether an expectation is present, not whether it is true: the cases that expect false
    // go on to the checks below.
    if (!c.ownAction) {
      EXPECT_EQ(peer.callCount(c.path, "Get"), 0);
      EXPECT_EQ(peer.callCount(c.path, "GetName"), 0);
      continue;
    }
    EXPECT_EQ(read(children[i], Fact::actions).ownAction.value, c.ownAction);
    // No more names are asked for than there are actions. For the case that claims 1e12 actions
    // this means at most one call, whatever the claim.
    EXPECT_LE(peer.callCount(c.path, "GetName"), int(c.actions.size()));
  }
}

// Converting a double outside the range of int32_t, or NaN, is undefined in C++, so such a count
// has to be dealt with before the conversion. Either outcome is accepted here, no length or one
// that is not negative.
TEST_F(LinuxDbusReader, ACharacterCountOutsideInt32IsNeverANegativeLength) {
  const double counts[] = {1e12, std::numeric_limits<double>::quiet_NaN()};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    FakeAccessible doc = element(ATSPI_ROLE_DOCUMENT_TEXT, "");
    doc.interfaces.push_back("org.a11y.atspi.Text");
    doc.text = "short text";
    doc.misreportedCharacterCount = counts[i];
    paths.push_back("/doc" + std::to_string(i));
    peer.set(paths.back(), doc);
  }
  peer.set(FAKE_ROOT_PATH, element(ATSPI_ROLE_APPLICATION, "fake app", paths));
  startReading();

  const std::vector<ElementHandle> docs = childrenOf(reader->applicationRoot());
  ASSERT_EQ(docs.size(), std::size(counts));
  for (std::size_t i = 0; i < docs.size(); ++i) {
    SCOPED_TRACE(counts[i]);
    const std::optional<int32_t> length = read(docs[i], Fact::textLength).textLength.value;
    // The message dereferences the length only when the check fails, and it can fail only with a
    // length present.
    EXPECT_TRUE(!length || *length >= 0) << *length;
    const std::optional<std::string> text = read(docs[i], Fact::text).text.value;
    // The text may be absent after an unusable count, but if it comes it must be the whole text.
    if (text) {
      EXPECT_EQ(*text, "short text");
    }
  }
}

// With giveUpAfterTimeout a single unanswered call ends all asking. Without it, each further call
// to a stopped application would wait for its own timeout, and the whole walk would add these up.
TEST_F(LinuxDbusReader, AnApplicationThatStopsAnsweringCostsOneCallTimeout) {
  scriptWindowAround("/box");
  peer.set("/box", element(ATSPI_ROLE_PANEL, "Box"));
  // As uiprobe reads an application's own socket: a timeout means the application is stopped.
  startReading({.maxInFlight = 24, .callTimeoutNs = 40 * MS, .giveUpAfterTimeout = true});
  const ElementHandle box = walkToContainer();
  ASSERT_NE(box, 0u);

  const uint64_t start = steadyNanos();
  EXPECT_FALSE(read(silentSibling(), Fact::role).role.value);
  // The limit is far above the 40 ms of one timeout to allow for a busy machine, yet far below the
  // five seconds of the run.
  EXPECT_LT(steadyNanos() - start, 500 * MS);
  // Nothing more is asked, not even of elements that answered before (the peer would answer
  // these).
  EXPECT_FALSE(read(box, Fact::value).value.value);
  // These facts were not read before the timeout, so they would need new calls and cannot come
  // from the record.
  EXPECT_FALSE(read(box, Fact::textLength).textLength.value);
  EXPECT_FALSE(read(reader->applicationRoot(), Fact::value).value.value);
  peer.waitUntilQuiet();
  // Properties went through GetAll, so Get would appear only for the facts asked for after the
  // timeout. Even one call would show that the reader had not given up.
  EXPECT_EQ(peer.callCount("Get"), 0);
}

// Two limits can end a wait, and here the run's is much the shorter: 150 ms against ten seconds
// for a call. The wait for the silent sibling must therefore end with the run.
TEST_F(LinuxDbusReader, RequireReturnsAtTheRunsDeadline) {
  scriptWindowAround("/box");
  peer.set("/box", element(ATSPI_ROLE_PANEL, "Box"));
  // Taken before the reader computes its deadline. The measured time is then at least the full 150
  // ms, and the lower bound cannot fail by a rounding of the start.
  const uint64_t start = steadyNanos();
  startReading({.maxInFlight = 24, .callTimeoutNs = 10'000 * MS}, 150 * MS);
  ASSERT_NE(walkToContainer(), 0u);

  EXPECT_FALSE(read(silentSibling(), Fact::role).role.value);
  const uint64_t elapsed = steadyNanos() - start;
  EXPECT_GE(elapsed, 150 * MS);
  EXPECT_LT(elapsed, 700 * MS);
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk::dbus
