#include "deskhand/platform/linux/guardian.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "deskhand/platform/linux/x11_borrow_marks.h"
#include "deskhand/platform/linux/x11_fake_input.h"
#include "deskhand/platform/linux/x11_keyboard_map.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

using Kind = GuardianMessage::Kind;
using std::chrono::milliseconds;

// Putting back on request must fit in the daemon's end within 100 ms of its signal.
constexpr milliseconds RELEASE_NOW_BUDGET{50};
// After the daemon is gone nobody waits for the guardian: it gives a slow or stopped server
// time to take the releases, then ends anyway.
constexpr milliseconds FINAL_BUDGET{5000};
// How long the daemon's normal end waits for the guardian to finish.
constexpr milliseconds EXIT_WAIT{500};

Deadline after(milliseconds budget) { return std::chrono::steady_clock::now() + budget; }

// The guardian's X connection, kept open from the start so it is ready when the daemon dies.
class GuardianDisplay {
 public:
  GuardianDisplay() { connect(); }

  int fd() const { return connection_ ? xcb_get_file_descriptor(connection_.get()) : -1; }

  // Drops the events every client gets (MappingNotify after each borrowing), so they do not
  // pile up for the daemon's whole life; notices a server that went away.
  void drainEvents() {
    if (!connection_) return;
    while (XcbEvent event{xcb_poll_for_event(connection_.get())}) {
    }
    if (xcb_connection_has_error(connection_.get())) connection_.reset();
  }

  void putBack(const ReleasePlan& plan, Deadline deadline) {
    if (plan.empty() && !plan.owner) return;
    if (!connection_) connect();
    if (!connection_) return;
    xcb_connection_t* c = connection_.get();
    for (uint8_t key : plan.keys) fakeKey(c, key, false);
    for (uint8_t button : plan.buttons) fakeButton(c, button, false);
    xcb_flush(c);
    emptyKeycodesStillBound(c, plan.keycodes, deadline, symbolsPerKeycode_);
    if (plan.owner) BorrowMarks(c, root_, deadline).removeOwner(*plan.owner, deadline);
    WaitOutcome outcome{};
    awaitReply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c), deadline, outcome);
  }

 private:
  void connect() {
    int screenNumber = 0;
    XcbConnection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get())) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem <= 0) return;
    root_ = screens.data->root;
    // Known now, while the server answers, for keycodes emptied later without a reply.
    if (const auto map = KeyboardMap::read(connection.get(), after(milliseconds{1000}))) {
      symbolsPerKeycode_ = map->symbolsPerKeycode();
    }
    connection_ = std::move(connection);
  }

  XcbConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  uint8_t symbolsPerKeycode_ = 0;
};

void sendMessage(int fd, const GuardianMessage& message) {
  const GuardianMessage::Bytes bytes = message.encode();
  (void)::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// The guardian's side: never returns.
[[noreturn]] void runGuardian(int channel) {
  // Only the daemon's end of the channel ends the guardian: the signals a terminal or a host
  // sends to the whole group are the daemon's to act on.
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(signalNumber, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Nothing of the daemon's stays open here: its standard streams (the host sees their end when
  // the daemon ends, not when the guardian does) and any other descriptor.
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int stream = 0; stream < 3; ++stream) {
    if (devNull >= 0) ::dup2(devNull, stream);
    else ::close(stream);
  }
  if (channel != 3) {
    ::dup2(channel, 3);
    channel = 3;
  }
  ::close_range(4, ~0U, 0);
  ::prctl(PR_SET_NAME, "deskhand-guard", 0, 0, 0);

  GuardianDisplay display;
  GuardianLedger ledger;
  for (;;) {
    pollfd watched[2] = {{channel, POLLIN, 0}, {display.fd(), POLLIN, 0}};
    if (::poll(watched, watched[1].fd >= 0 ? 2 : 1, -1) < 0) continue;
    if (watched[1].revents) display.drainEvents();
    if (!watched[0].revents) continue;
    uint8_t bytes[GuardianMessage::SIZE * 2];
    const ssize_t length = ::recv(channel, bytes, sizeof bytes, MSG_DONTWAIT);
    if (length < 0) continue;  // interrupted, or nothing after all
    if (length == 0) break;    // the daemon is gone
    const auto message = GuardianMessage::decode(bytes, static_cast<size_t>(length));
    if (!message) continue;
    ledger.apply(*message);
    if (message->kind == Kind::ReleaseNow) {
      display.putBack(ledger.takeReleasePlan(), after(RELEASE_NOW_BUDGET));
      sendMessage(channel, {Kind::Done});
    }
  }
  display.putBack(ledger.takeReleasePlan(), after(FINAL_BUDGET));
  ::_exit(0);
}

}  // namespace

GuardianLink::GuardianLink() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  UniqueFd ours(ends[0]);
  UniqueFd theirs(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) runGuardian(theirs.get());
  pid_ = pid;
  channel_ = std::move(ours);
}

GuardianLink::~GuardianLink() {
  if (pid_ < 0) return;
  channel_.reset();
  const Deadline deadline = after(EXIT_WAIT);
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return;  // it ends on its own
    ::usleep(2000);
  }
}

void GuardianLink::report(const GuardianMessage& message) {
  if (channel_) sendMessage(channel_.get(), message);
}

void GuardianLink::releaseNow(Deadline deadline) {
  if (!channel_) return;
  sendMessage(channel_.get(), {Kind::ReleaseNow});
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    pollfd watched{channel_.get(), POLLIN, 0};
    const auto left = std::chrono::ceil<milliseconds>(deadline - now).count();
    if (::poll(&watched, 1, static_cast<int>(left)) <= 0) continue;
    uint8_t bytes[GuardianMessage::SIZE];
    const ssize_t length = ::recv(channel_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (length == 0) return;  // the guardian is gone
    if (length < 0) continue;
    const auto message = GuardianMessage::decode(bytes, static_cast<size_t>(length));
    if (message && message->kind == Kind::Done) return;
  }
}

}  // namespace deskhand::platform::linuxdesk::x11
