#include "deskhand/platform/linux/x11_borrow_marks.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "deskhand/platform/linux/x11_keyboard_map.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

constexpr char PROPERTY_NAME[] = "_DESKHAND_BORROWED_KEYCODES";
constexpr size_t VALUES_PER_MARK = 3;
// Far more than any daemon borrows (a keyboard has at most 248 keycodes); bounds what a
// hostile client's property costs us.
constexpr uint32_t MAX_PROPERTY_VALUES = 3 * 4096;
constexpr uint8_t MIN_KEYCODE = 8;

}  // namespace

std::vector<BorrowMark> parseBorrowMarks(const uint32_t* values, size_t count) {
  std::vector<BorrowMark> marks;
  for (size_t i = 0; i + VALUES_PER_MARK <= count; i += VALUES_PER_MARK) {
    if (values[i + 1] < MIN_KEYCODE || values[i + 1] > 255) continue;
    marks.push_back({values[i], static_cast<uint8_t>(values[i + 1]), values[i + 2]});
  }
  return marks;
}

std::vector<uint32_t> encodeBorrowMarks(const std::vector<BorrowMark>& marks) {
  std::vector<uint32_t> values;
  values.reserve(marks.size() * VALUES_PER_MARK);
  for (const BorrowMark& mark : marks) {
    values.insert(values.end(), {mark.owner, uint32_t{mark.code}, mark.keysym});
  }
  return values;
}

OrphanSplit splitOrphans(const std::vector<BorrowMark>& marks, const std::function<bool(uint32_t)>& ownerAlive) {
  std::map<uint32_t, bool> alive;
  OrphanSplit split;
  for (const BorrowMark& mark : marks) {
    auto known = alive.find(mark.owner);
    if (known == alive.end()) known = alive.emplace(mark.owner, ownerAlive(mark.owner)).first;
    (known->second ? split.kept : split.orphans).push_back(mark);
  }
  return split;
}

BorrowMarks::BorrowMarks(xcb_connection_t* connection, xcb_window_t root, Deadline deadline)
    : connection_(connection), root_(root) {
  WaitOutcome outcome{};
  auto reply = awaitReply<xcb_intern_atom_reply_t>(
      connection_, xcb_intern_atom(connection_, 0, sizeof PROPERTY_NAME - 1, PROPERTY_NAME), deadline, outcome);
  if (reply) atom_ = reply->atom;
}

void BorrowMarks::add(uint32_t owner, const std::vector<std::pair<uint8_t, uint32_t>>& bindings) {
  if (atom_ == XCB_ATOM_NONE || bindings.empty()) return;
  std::vector<BorrowMark> marks;
  for (const auto& [code, keysym] : bindings) marks.push_back({owner, code, keysym});
  const std::vector<uint32_t> values = encodeBorrowMarks(marks);
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, root_, atom_, XCB_ATOM_CARDINAL, 32,
                      static_cast<uint32_t>(values.size()), values.data());
}

std::vector<BorrowMark> BorrowMarks::read(Deadline deadline, bool& readable) {
  readable = false;
  if (atom_ == XCB_ATOM_NONE) return {};
  WaitOutcome outcome{};
  auto reply = awaitReply<xcb_get_property_reply_t>(
      connection_, xcb_get_property(connection_, 0, root_, atom_, XCB_ATOM_CARDINAL, 0, MAX_PROPERTY_VALUES), deadline,
      outcome);
  if (!reply) return {};
  readable = true;
  if (reply->format != 32 || reply->type != XCB_ATOM_CARDINAL) return {};
  const int length = xcb_get_property_value_length(reply.get());
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return parseBorrowMarks(values, static_cast<size_t>(std::max(length, 0)) / sizeof(uint32_t));
}

void BorrowMarks::write(const std::vector<BorrowMark>& marks) {
  // NOTE: read, filter, write: a mark another daemon appends in between is lost. It only
  // matters if that daemon and its guardian then both die holding the keycode.
  if (marks.empty()) {
    xcb_delete_property(connection_, root_, atom_);
    return;
  }
  const std::vector<uint32_t> values = encodeBorrowMarks(marks);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom_, XCB_ATOM_CARDINAL, 32,
                      static_cast<uint32_t>(values.size()), values.data());
}

void BorrowMarks::removeOwner(uint32_t owner, Deadline deadline) {
  bool readable = false;
  std::vector<BorrowMark> marks = read(deadline, readable);
  if (!readable) return;
  const size_t before = marks.size();
  std::erase_if(marks, [owner](const BorrowMark& mark) { return mark.owner == owner; });
  if (marks.size() != before) write(marks);
}

void BorrowMarks::restoreOrphans(Deadline deadline) {
  bool readable = false;
  const std::vector<BorrowMark> marks = read(deadline, readable);
  if (marks.empty()) return;
  const OrphanSplit split = splitOrphans(marks, [&](uint32_t owner) {
    WaitOutcome outcome{};
    awaitReply<xcb_get_window_attributes_reply_t>(connection_, xcb_get_window_attributes(connection_, owner), deadline,
                                                  outcome);
    // Only an answer that the window does not exist makes an orphan; silence proves nothing.
    return outcome != WaitOutcome::Failed;
  });
  if (split.orphans.empty()) return;
  std::vector<std::pair<uint8_t, uint32_t>> bindings;
  for (const BorrowMark& mark : split.orphans) bindings.emplace_back(mark.code, mark.keysym);
  emptyKeycodesStillBound(connection_, bindings, deadline);
  write(split.kept);
  WaitOutcome outcome{};
  awaitReply<xcb_get_input_focus_reply_t>(connection_, xcb_get_input_focus(connection_), deadline, outcome);
}

void emptyKeycodesStillBound(xcb_connection_t* connection, const std::vector<std::pair<uint8_t, uint32_t>>& bindings,
                             Deadline deadline, uint8_t knownSymbolsPerKeycode) {
  if (bindings.empty()) return;
  const std::optional<KeyboardMap> map = KeyboardMap::read(connection, deadline);
  const uint8_t perKeycode = map ? map->symbolsPerKeycode() : knownSymbolsPerKeycode;
  if (perKeycode == 0) return;
  const std::vector<xcb_keysym_t> none(perKeycode, 0);
  for (const auto& [code, keysym] : bindings) {
    if (map) {
      const std::vector<xcb_keysym_t> symbols = map->symbolsOf(code);
      if (symbols.empty() || symbols[0] != keysym) continue;
    }
    xcb_change_keyboard_mapping(connection, 1, code, perKeycode, none.data());
  }
  WaitOutcome outcome{};
  awaitReply<xcb_get_input_focus_reply_t>(connection, xcb_get_input_focus(connection), deadline, outcome);
}

}  // namespace deskhand::platform::linuxdesk::x11
