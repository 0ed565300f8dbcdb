#include "deskhand/platform/linux/gnome/session_clipboard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

constexpr const char* SESSION_INTERFACE = "org.gnome.Mutter.RemoteDesktop.Session";
// Bounds of the steps of one paste; the whole is bounded by the caller's deadline too.
constexpr auto READ_BUDGET = std::chrono::milliseconds(500);
constexpr auto WRITE_BUDGET = std::chrono::milliseconds(500);
// mutter reads a new clipboard content at once to keep a copy of it; that read comes before the
// application's and is waited for up to this long before the paste keys go out.
constexpr auto CACHE_READ_WAIT = std::chrono::milliseconds(150);
// After the application's read, how long the text stays offered before the earlier content comes
// back: mutter hands the text on asynchronously, and a clipboard that changes meanwhile cancels
// the hand-over.
constexpr auto PASTE_SETTLE = std::chrono::milliseconds(50);
// Earlier clipboard text beyond this size is not read back (it stays replaced).
constexpr size_t MAX_EARLIER_TEXT = 4u << 20;

Deadline earlier(Deadline a, std::chrono::steady_clock::duration fromNow) {
  return std::min(a, std::chrono::steady_clock::now() + fromNow);
}

int pollMillis(Deadline deadline) { return millisLeft(deadline); }

bool isTextType(std::string_view mime) {
  return std::any_of(std::begin(TEXT_MIME_TYPES), std::end(TEXT_MIME_TYPES),
                     [&](const char* type) { return mime == type; });
}

// Waits until the reader has taken every byte written to the pipe (or the deadline passes).
void waitUntilDrained(int fd, Deadline deadline) {
  int unread = 0;
  while (ioctl(fd, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Writes all of `text` to the pipe, waiting for room until the deadline.
bool writeAll(int fd, std::string_view text, Deadline deadline) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    pollfd room{fd, POLLOUT, 0};
    const int timeout = pollMillis(deadline);
    if (timeout == 0 || poll(&room, 1, timeout) <= 0) return false;
  }
  return true;
}

// Reads the pipe to its end; absent past the deadline or the size limit.
std::optional<std::string> readAll(int fd, Deadline deadline) {
  std::string out;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return out;
    if (got > 0) {
      out.append(buffer, static_cast<size_t>(got));
      if (out.size() > MAX_EARLIER_TEXT) return std::nullopt;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return std::nullopt;
    pollfd data{fd, POLLIN, 0};
    const int timeout = pollMillis(deadline);
    if (timeout == 0 || poll(&data, 1, timeout) <= 0) return std::nullopt;
  }
}

}  // namespace

bool SessionClipboard::enable(Deadline deadline) {
  DbusMessagePtr message = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "EnableClipboard");
  if (!message || !appendOptions(message.get(), {})) return false;
  return link_.call(std::move(message), deadline) != nullptr;
}

bool SessionClipboard::offer(const std::string& text, Deadline deadline) {
  DbusMessagePtr message = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "SetSelection");
  if (!message ||
      !appendOptions(message.get(), {{"mime-types", std::vector<std::string>(std::begin(TEXT_MIME_TYPES),
                                                                             std::end(TEXT_MIME_TYPES))}})) {
    return false;
  }
  offered_ = text;
  if (link_.call(std::move(message), deadline)) return true;
  offered_.reset();
  return false;
}

bool SessionClipboard::empty(Deadline deadline) {
  offered_.reset();
  DbusMessagePtr message = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "SetSelection");
  return message && appendOptions(message.get(), {}) && link_.call(std::move(message), deadline);
}

std::optional<std::string> SessionClipboard::readCurrentText(Deadline deadline) {
  if (!owner_ || owner_->sessionIsOwner) return offered_;
  const auto& types = owner_->mimeTypes;
  const auto best = std::find_first_of(std::begin(TEXT_MIME_TYPES), std::end(TEXT_MIME_TYPES), types.begin(),
                                       types.end(), [](const char* a, const std::string& b) { return b == a; });
  if (best == std::end(TEXT_MIME_TYPES)) return std::nullopt;
  DbusMessagePtr message = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "SelectionRead");
  const char* mime = *best;
  if (!message || !dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &mime, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  DbusMessagePtr reply = link_.call(std::move(message), deadline);
  UniqueFd fd(firstUnixFd(reply.get()));
  if (!fd) return std::nullopt;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  return readAll(fd.get(), deadline);
}

void SessionClipboard::answer(const SelectionTransfer& transfer) {
  const Deadline deadline = std::chrono::steady_clock::now() + WRITE_BUDGET;
  bool success = false;
  if (offered_ && !refusing_ && isTextType(transfer.mimeType)) {
    DbusMessagePtr message = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "SelectionWrite");
    const dbus_uint32_t serial = transfer.serial;
    if (message && dbus_message_append_args(message.get(), DBUS_TYPE_UINT32, &serial, DBUS_TYPE_INVALID)) {
      DbusMessagePtr reply = link_.call(std::move(message), deadline);
      UniqueFd fd(firstUnixFd(reply.get()));
      if (fd) {
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
        success = writeAll(fd.get(), *offered_, deadline);
        // mutter passes the text on to the application while it reads; the clipboard must not
        // change before it has read all of it.
        if (success) waitUntilDrained(fd.get(), deadline);
      }
    }
  }
  // Every transfer is told its end, so the application waiting for it never waits in vain.
  DbusMessagePtr done = methodCall(mutter_, sessionPath_, SESSION_INTERFACE, "SelectionWriteDone");
  const dbus_uint32_t serial = transfer.serial;
  const dbus_bool_t ok = success ? TRUE : FALSE;
  if (done &&
      dbus_message_append_args(done.get(), DBUS_TYPE_UINT32, &serial, DBUS_TYPE_BOOLEAN, &ok, DBUS_TYPE_INVALID)) {
    link_.call(std::move(done), deadline);
  }
  ++transfersAnswered_;
}

bool SessionClipboard::handle(DBusMessage* message) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL ||
      !dbus_message_has_interface(message, SESSION_INTERFACE) ||
      !dbus_message_has_path(message, sessionPath_.c_str())) {
    return false;
  }
  if (dbus_message_has_member(message, "SelectionTransfer")) {
    if (const auto transfer = readSelectionTransfer(message)) answer(*transfer);
    return true;
  }
  if (dbus_message_has_member(message, "SelectionOwnerChanged")) {
    owner_ = readSelectionOwner(message);
    // Another owner took the clipboard: what we offered is nobody's business any more.
    if (owner_ && !owner_->sessionIsOwner) offered_.reset();
    return true;
  }
  return false;
}

bool SessionClipboard::paste(const std::string& text, const std::function<void()>& pressPaste, const Pump& pump,
                             Deadline deadline) {
  // Signals already queued first, so the owner we read from is the current one.
  pump([] { return false; }, std::chrono::steady_clock::now());
  const std::optional<std::string> earlierText = readCurrentText(earlier(deadline, READ_BUDGET));
  // Reads that come before the paste keys are not the paste: mutter keeping a copy of the new
  // content. They are refused, so no copy of the text outlives the paste.
  refusing_ = true;
  if (!offer(text, deadline)) {
    refusing_ = false;
    return false;
  }
  const uint64_t before = transfersAnswered_;
  pump([&] { return transfersAnswered_ > before; }, earlier(deadline, CACHE_READ_WAIT));
  refusing_ = false;
  const uint64_t beforePaste = transfersAnswered_;
  pressPaste();
  const bool taken = pump([&] { return transfersAnswered_ > beforePaste; }, deadline);
  if (taken) pump([] { return false; }, std::chrono::steady_clock::now() + PASTE_SETTLE);

  // Put back what was there: the earlier text, or nothing when there was none or it was not text.
  const Deadline restoreBy = std::chrono::steady_clock::now() + WRITE_BUDGET;
  if (earlierText) {
    offer(*earlierText, restoreBy);
  } else {
    empty(restoreBy);
  }
  return taken;
}

}  // namespace deskhand::platform::linuxdesk::gnome
