// The consumer's connection where no sound daemon answers: each case ends with nothing, before
// its deadline, and leaves nothing behind. The runtime folder is a temporary one holding either
// no socket or a socket served by the test.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "deskhand/platform/linux/gnome/pipewire_frames.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

using std::chrono::steady_clock;

class PipewireConnect : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/deskhand-pipewire-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Each test runs in a process of its own, so the environment is this test's alone.
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PIPEWIRE_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (listener_ >= 0) close(listener_);
    std::filesystem::remove_all(folder_);
  }

  // A socket where the daemon's would be, taking connections into its backlog.
  void listenAsDaemon() {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_ + "/pipewire-0";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener_, 4), 0);
  }

  std::string folder_;
  int listener_ = -1;
};

TEST_F(PipewireConnect, NothingWithoutADaemon) {
  EXPECT_EQ(PipewireFrames::connect(steady_clock::now() + std::chrono::seconds(5)), nullptr);
}

TEST_F(PipewireConnect, NothingFromADaemonThatNeverAnswers) {
  listenAsDaemon();
  // The connection is taken (into the backlog) but no answer ever comes: the deadline ends it.
  EXPECT_EQ(PipewireFrames::connect(steady_clock::now() + std::chrono::milliseconds(200)), nullptr);
}

TEST_F(PipewireConnect, NothingFromADaemonThatHangsUp) {
  listenAsDaemon();
  std::thread hangUp([this] {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection >= 0) close(connection);
  });
  // A long deadline: the hang-up, not the deadline, must end the wait.
  EXPECT_EQ(PipewireFrames::connect(steady_clock::now() + std::chrono::seconds(30)), nullptr);
  hangUp.join();
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
