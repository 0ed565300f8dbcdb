#pragma once
// Typing through the clipboard of mutter's remote-desktop session, for characters the keyboard
// layout has no key for. The text is offered as the clipboard's content, the caller presses the
// paste keys, the transfers mutter asks for are answered from the text, and then the clipboard's
// earlier text (read before ours replaced it) is offered again in its place: the user's
// clipboard holds what it held before, as text. Content that was not text cannot be read back:
// the clipboard is left empty then, as it is when it was empty before.
//
// Runs on the worker thread with the session's bus connection; every wait is bounded.

#include <dbus/dbus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "deskhand/platform/linux/gnome/dbus_link.h"
#include "deskhand/platform/linux/gnome/dbus_values.h"

namespace deskhand::platform::linuxdesk::gnome {

class SessionClipboard {
 public:
  // Handles the bus's messages until `done()` holds (true) or the deadline passes (false).
  using Pump = std::function<bool(const std::function<bool()>& done, Deadline deadline)>;

  SessionClipboard(DbusLink& link, std::string mutter, std::string sessionPath)
      : link_(link), mutter_(std::move(mutter)), sessionPath_(std::move(sessionPath)) {}

  // Lets the session take part in the clipboard; mutter then reports its owners.
  bool enable(Deadline deadline);

  // Pastes `text` where the keyboard focus is: `pressPaste` sends the paste keys, `pump` lets the
  // transfers be answered meanwhile. False when the clipboard could not be taken or nobody took
  // the text before the deadline; the earlier content is put back either way.
  bool paste(const std::string& text, const std::function<void()>& pressPaste, const Pump& pump, Deadline deadline);

  // A signal of the session's clipboard: answers it and returns true; false for anything else.
  bool handle(DBusMessage* message);

 private:
  bool offer(const std::string& text, Deadline deadline);
  // Gives up the session's ownership: the clipboard is empty.
  bool empty(Deadline deadline);
  std::optional<std::string> readCurrentText(Deadline deadline);
  void answer(const SelectionTransfer& transfer);

  DbusLink& link_;
  std::string mutter_;
  std::string sessionPath_;
  // What mutter last said about the clipboard's owner; absent until it has said anything.
  std::optional<SelectionOwner> owner_;
  // The text we offer while the session owns the clipboard.
  std::optional<std::string> offered_;
  uint64_t transfersAnswered_ = 0;
  // While set, transfers are answered with a failure.
  bool refusing_ = false;
};

// The UTF-8 text types offered and asked for, best first.
inline constexpr const char* TEXT_MIME_TYPES[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

}  // namespace deskhand::platform::linuxdesk::gnome
