// The null backends: each program runs over them as it does on a desktop whose services are
// gone, answering with its fixed failure outputs and never waiting on a deadline.
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deskhand/daemon.h"
#include "deskhand/platform/platform.h"
#include "uiprobe/platform/platform.h"
#include "uiprobe/snapshot.h"

namespace {

TEST(NoneBackend, DeskhandAnswersEveryRequestWithoutADesktop) {
  const auto platform = deskhand::platform::makePlatform();
  std::istringstream in(
      "{\"action\":\"ping\"}\n"
      "{\"action\":\"click\",\"x\":1,\"y\":2}\n"
      "{\"action\":\"cursor_position\"}\n"
      "{\"action\":\"type\",\"text\":\"h\\u00e9\"}\n"
      "{\"action\":\"screenshot\"}\n"
      "{\"action\":\"screenshot_region\",\"regionX\":0,\"regionY\":0,\"regionW\":9,\"regionH\":9}\n"
      "{\"action\":\"list_displays\"}\n");
  std::ostringstream out;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(deskhand::runDaemon(in, out, *platform), 0);
  // Content queries fail at once instead of running out their 3 s deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(out.str(),
            "{\"ok\":true,\"data\":\"pong\"}\n"
            "{\"ok\":true}\n"
            "{\"ok\":true,\"data\":\"0,0\"}\n"
            "{\"ok\":true}\n"
            "{\"ok\":false,\"error\":\"SCShareableContent unavailable\"}\n"
            "{\"ok\":false,\"error\":\"SCShareableContent unavailable\"}\n"
            "{\"ok\":false,\"error\":\"SCShareableContent unavailable\"}\n");
}

TEST(NoneBackend, UiprobeFindsNoApplication) {
  const auto platform = uiprobe::platform::makePlatform();
  {
    std::ostringstream out, err;
    EXPECT_EQ(uiprobe::runSnapshot(std::vector<std::string>{"uiprobe"}, *platform, out, err), 1);
    EXPECT_EQ(out.str(), "{\"error\":\"No target app found\"}\n");
    EXPECT_EQ(err.str(), "");
  }
  // A pid names an application even when none runs; it has no windows to read.
  std::ostringstream out, err;
  EXPECT_EQ(uiprobe::runSnapshot(std::vector<std::string>{"uiprobe", "--target-pid", "1"}, *platform, out, err), 0);
  EXPECT_TRUE(out.str().starts_with("{\"app\":{\"name\":\"PID-1\",\"pid\":1,\"bundleId\":\"\"},\"timestamp\":"))
      << out.str();
  EXPECT_TRUE(out.str().ends_with(",\"nodeCount\":0,\"tree\":[]}\n")) << out.str();
  EXPECT_EQ(err.str(), "");
}

}  // namespace
