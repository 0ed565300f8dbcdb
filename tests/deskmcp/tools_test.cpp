// The tool layer over a fake deskhand and a fake uiprobe: frames and their arithmetic, stale
// frames and elements, key strings, deadlines and restarts, cancellation, end of input.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "deskmcp/jpeg_image.h"
#include "server_harness.h"

namespace deskmcp {
namespace {

using testing::isError;
using testing::resultText;
using testing::RunningServer;
using testing::ScratchDir;

// Sets an environment variable for the children started while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { ::unsetenv(name_); }

 private:
  const char* name_;
};

// The requests the fake deskhand received, parsed; optionally only one action's.
std::vector<Json> requests(const ScratchDir& dir, const std::string& action = "") {
  std::vector<Json> out;
  std::istringstream lines(dir.read("deskhand.log"));
  for (std::string line; std::getline(lines, line);) {
    Json request = Json::parse(line, nullptr, false);
    if (action.empty() || request.value("action", "") == action) out.push_back(request);
  }
  return out;
}

class Tools : public ::testing::Test {
 protected:
  Tools() : log_("FAKE_DESKHAND_LOG", dir.path + "/deskhand.log") {}
  ServerConfig config() {
    ServerConfig c = testing::fakeConfig();
    c.deadlines.uiprobe = std::chrono::milliseconds(1500);
    return c;
  }
  ScratchDir dir;

 private:
  ScopedEnv log_;
};

TEST_F(Tools, ScreenshotMintsAFrameAtTheProfileSize) {
  RunningServer server(config());
  const Json result = server.call("screenshot");
  ASSERT_FALSE(isError(result)) << result;
  const std::string text = resultText(result);
  EXPECT_NE(text.find("frame f1"), std::string::npos) << text;
  EXPECT_NE(text.find("image 1456x819 pixels"), std::string::npos) << text;
  EXPECT_NE(text.find("1920x1080 in screen points"), std::string::npos) << text;
  ASSERT_EQ(result["content"].size(), 2u);
  EXPECT_EQ(result["content"][1]["mimeType"], "image/jpeg");
  const auto size = jpegSize(result["content"][1]["data"]);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1456);
  const auto shots = requests(dir, "screenshot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]["width"], 1456);
  EXPECT_EQ(shots[0]["height"], 819);
}

TEST_F(Tools, ClickMapsFramePixelsToScreenPoints) {
  struct Case {
    const char* displays;
    double expectedX, expectedY;  // screen point of pixel (100, 50)
  };
  const Case cases[] = {
      // 4:3, image 1269x952
      {R"([{"id":1,"width":1600,"height":1200,"originX":0,"originY":0}])", 100 * 1600.0 / 1269, 50 * 1200.0 / 952},
      // 16:10, image 1389x868
      {R"([{"id":4,"width":2560,"height":1600,"originX":0,"originY":0}])", 100 * 2560.0 / 1389, 50 * 1600.0 / 868},
      // left of and above the main display, small enough to keep its size
      {R"([{"id":2,"width":1280,"height":800,"originX":-1280,"originY":-200}])", -1280 + 100, -200 + 50},
  };
  for (const Case& c : cases) {
    ScratchDir logDir;
    ScopedEnv log("FAKE_DESKHAND_LOG", logDir.path + "/deskhand.log");
    ScopedEnv displays("FAKE_DESKHAND_DISPLAYS", c.displays);
    RunningServer server(config());
    ASSERT_FALSE(isError(server.call("screenshot")));
    const Json clicked = server.call("click", {{"x", 100}, {"y", 50}});
    ASSERT_FALSE(isError(clicked)) << clicked;
    const auto clicks = requests(logDir, "click");
    ASSERT_EQ(clicks.size(), 1u) << c.displays;
    EXPECT_NEAR(clicks[0]["x"].get<double>(), c.expectedX, 1e-9) << c.displays;
    EXPECT_NEAR(clicks[0]["y"].get<double>(), c.expectedY, 1e-9) << c.displays;
    EXPECT_EQ(clicks[0]["clickType"], "single");
  }
}

TEST_F(Tools, CoordinatesNeedACurrentFrame) {
  const std::string displays = dir.file("displays", R"([{"id":1,"width":1920,"height":1080,"originX":0,"originY":0}])");
  ScopedEnv env("FAKE_DESKHAND_DISPLAYS", displays);
  RunningServer server(config());
  const Json early = server.call("click", {{"x", 10}, {"y", 10}});
  EXPECT_TRUE(isError(early));
  EXPECT_NE(resultText(early).find("take a screenshot"), std::string::npos);
  // Raw screen points need no frame.
  EXPECT_FALSE(isError(server.call("click", {{"x", 10}, {"y", 10}, {"space", "screen"}})));
  ASSERT_FALSE(isError(server.call("screenshot")));
  EXPECT_FALSE(isError(server.call("move", {{"x", 10}, {"y", 10}})));
  EXPECT_TRUE(isError(server.call("move", {{"x", 1457}, {"y", 10}})));  // outside the image
  dir.file(
      "displays",
      R"([{"id":1,"width":1920,"height":1080,"originX":0,"originY":0},{"id":2,"width":800,"height":600,"originX":1920,"originY":0}])");
  const Json stale = server.call("click", {{"x", 10}, {"y", 10}});
  EXPECT_TRUE(isError(stale));
  EXPECT_NE(resultText(stale).find("displays changed"), std::string::npos) << resultText(stale);
  EXPECT_EQ(requests(dir, "click").size(), 1u);  // only the screen-space one
}

TEST_F(Tools, LargeScreenshotsLowerTheJpegQuality) {
  ScopedEnv noise("FAKE_DESKHAND_NOISE", "1");
  RunningServer server(config());
  const Json result = server.call("screenshot");
  ASSERT_FALSE(isError(result)) << resultText(result);
  EXPECT_LE(result["content"][1]["data"].get<std::string>().size(), 900'000u);
  const auto shots = requests(dir, "screenshot");
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0]["quality"], 75);
  EXPECT_LT(shots.back()["quality"].get<int>(), 75);
}

TEST_F(Tools, ZoomMintsAFrameOfItsOwn) {
  RunningServer server(config());
  ASSERT_FALSE(isError(server.call("screenshot")));
  // A quarter of the 1456x819 frame: 960x540 screen points, small enough to keep.
  const Json zoomed = server.call("zoom", {{"x0", 728}, {"y0", 409.5}, {"x1", 1456}, {"y1", 819}});
  ASSERT_FALSE(isError(zoomed)) << resultText(zoomed);
  EXPECT_NE(resultText(zoomed).find("frame f2"), std::string::npos);
  EXPECT_NE(resultText(zoomed).find("image 960x540"), std::string::npos) << resultText(zoomed);
  const auto regions = requests(dir, "screenshot_region");
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]["regionX"], 960);
  EXPECT_EQ(regions[0]["regionW"], 960);
  ASSERT_FALSE(isError(server.call("click", {{"x", 10}, {"y", 20}})));
  const auto clicks = requests(dir, "click");
  EXPECT_DOUBLE_EQ(clicks.back()["x"].get<double>(), 970);
  EXPECT_DOUBLE_EQ(clicks.back()["y"].get<double>(), 560);
  // The whole screen is larger than the limits: scaled down to fit.
  const Json whole = server.call("zoom", {{"x0", 0}, {"y0", 0}, {"x1", 960}, {"y1", 540}, {"frame", "f2"}});
  ASSERT_FALSE(isError(whole)) << resultText(whole);
  const auto size = jpegSize(whole["content"][1]["data"]);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 960);
  const Json full = server.call("zoom", {{"x0", 0}, {"y0", 0}, {"x1", 1456}, {"y1", 819}, {"frame", "f1"}});
  const auto fullSize = jpegSize(full["content"][1]["data"]);
  ASSERT_TRUE(fullSize);
  EXPECT_LE(fullSize->width, 1456);
  EXPECT_LE(fullSize->height, 819);
}

TEST_F(Tools, CursorPositionInFramePixels) {
  ScopedEnv cursor("FAKE_DESKHAND_CURSOR", "960,540");
  RunningServer server(config());
  EXPECT_NE(resultText(server.call("cursor_position")).find("take a screenshot"), std::string::npos);
  ASSERT_FALSE(isError(server.call("screenshot")));
  const Json result = server.call("cursor_position");
  EXPECT_DOUBLE_EQ(result["structuredContent"]["x"].get<double>(), 728);
  EXPECT_DOUBLE_EQ(result["structuredContent"]["y"].get<double>(), 409.5);
  EXPECT_EQ(result["structuredContent"]["frame"], "f1");
}

TEST_F(Tools, KeysAndModifiersReachDeskhandByItsNames) {
  RunningServer server(config());
  ASSERT_FALSE(isError(server.call("key", {{"keys", "ctrl+a"}})));
  ASSERT_FALSE(isError(server.call("key", {{"keys", "Page_Down"}, {"repeat", 2}})));
  const Json unknown = server.call("key", {{"keys", "hyper+q"}});
  EXPECT_TRUE(isError(unknown));
  EXPECT_NE(resultText(unknown).find("Known names"), std::string::npos);
  EXPECT_TRUE(isError(server.call("hold_key", {{"keys", "shift"}, {"seconds", 1}})));
  ASSERT_FALSE(isError(server.call("hold_key", {{"keys", "Right"}, {"seconds", 0.2}})));
  ASSERT_FALSE(isError(
      server.call("click", {{"x", 1}, {"y", 2}, {"space", "screen"}, {"modifiers", "ctrl+shift"}, {"count", 2}})));
  const auto presses = requests(dir, "key_press");
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_EQ(presses[0]["keys"], (Json{"ctrl", "a"}));
  EXPECT_EQ(presses[1]["keys"], (Json{"pagedown"}));
  const auto holds = requests(dir, "hold_key");
  ASSERT_EQ(holds.size(), 1u);
  EXPECT_EQ(holds[0]["keys"], (Json{"right"}));
  EXPECT_EQ(holds[0]["durationMs"], 200);
  const auto clicks = requests(dir, "click");
  EXPECT_EQ(clicks[0]["modifiers"], (Json{"ctrl", "shift"}));
  EXPECT_EQ(clicks[0]["clickType"], "double");
}

const char* const SNAPSHOT =
    R"({"app":{"name":"Factory","pid":4242,"bundleId":""},"timestamp":1.0,"nodeCount":4,"tree":[{"id":"0","role":"AXWindow","name":"Factory","bbox":[0,0,800,600],"children":[)"
    R"({"id":"0.1","role":"AXRadioButton","name":"Page 2","bbox":[650,32,121,46],"value":"0"},{"id":"0.2","role":"AXStaticText","name":"label"},)"
    R"({"id":"0.3","role":"AXTextField","focused":true,"bbox":[10,100,300,22],"value":"hello"}]}]})";

TEST_F(Tools, ElementsAreReReadBeforeActing) {
  std::string changed = SNAPSHOT;
  changed.replace(changed.find("Page 2"), 6, "Page 9");
  const std::string first = dir.file("first.json", std::string(SNAPSHOT) + "\n");
  const std::string second = dir.file("second.json", changed + "\n");
  ScopedEnv outputs("FAKE_UIPROBE_OUTPUTS", first + ":" + first + ":" + second);
  ScopedEnv counter("FAKE_UIPROBE_COUNTER", dir.file("counter", "0"));
  ScopedEnv log("FAKE_UIPROBE_LOG", dir.path + "/uiprobe.log");
  RunningServer server(config());

  const Json snapshot = server.call("snapshot");
  ASSERT_FALSE(isError(snapshot)) << resultText(snapshot);
  const std::string text = resultText(snapshot);
  EXPECT_NE(text.find("snapshot s1 of Factory (pid 4242), 4 elements"), std::string::npos) << text;
  EXPECT_NE(text.find("  [0.1] AXRadioButton \"Page 2\" (enabled, 121x46 @650,32, val=\"0\")\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  [0.3] AXTextField (enabled, focused, 300x22 @10,100, val=\"hello\")\n"), std::string::npos)
      << text;

  // Re-read unchanged: clicked at the centre of its box.
  ASSERT_FALSE(isError(server.call("click", {{"element", "s1:0.1"}})));
  const auto clicks = requests(dir, "click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_DOUBLE_EQ(clicks[0]["x"].get<double>(), 710.5);
  EXPECT_DOUBLE_EQ(clicks[0]["y"].get<double>(), 55);
  // The re-read reads the same application with the same options.
  EXPECT_NE(dir.read("uiprobe.log").find("--format json --max-elements 150 --max-depth 6 --target-pid 4242"),
            std::string::npos);

  // Re-read changed: refused with its own error, nothing clicked.
  const Json stale = server.call("click", {{"element", "s1:0.1"}});
  EXPECT_TRUE(isError(stale));
  EXPECT_EQ(resultText(stale).rfind("stale element: take a new snapshot", 0), 0u) << resultText(stale);
  const Json noBox = server.call("click", {{"element", "s1:0.2"}});
  EXPECT_TRUE(isError(noBox));
  EXPECT_NE(resultText(noBox).find("no box"), std::string::npos);
  EXPECT_TRUE(isError(server.call("click", {{"element", "s9:0.1"}})));
  EXPECT_TRUE(isError(server.call("click", {{"element", "s1:7.7"}})));
  EXPECT_EQ(requests(dir, "click").size(), 1u);

  const Json json = server.call("snapshot", {{"format", "json"}});
  EXPECT_EQ(json["structuredContent"]["snapshot"], "s2");
  EXPECT_EQ(json["structuredContent"]["document"]["app"]["pid"], 4242);
}

TEST_F(Tools, SnapshotOutcomes) {
  ScopedEnv outputs("FAKE_UIPROBE_OUTPUTS", dir.file("none.json", "{\"error\":\"No target app found\"}\n"));
  ScopedEnv status("FAKE_UIPROBE_STATUS", "1");
  RunningServer server(config());
  const Json none = server.call("snapshot");
  EXPECT_TRUE(isError(none));
  EXPECT_NE(resultText(none).find("no application"), std::string::npos);
  EXPECT_TRUE(isError(server.call("snapshot", {{"max_elements", 0}})));
}

TEST_F(Tools, UiprobeIsEndedAtItsDeadline) {
  ScopedEnv sleep("FAKE_UIPROBE_SLEEP_MS", "20000");
  ServerConfig c = config();
  c.deadlines.uiprobe = std::chrono::milliseconds(300);
  RunningServer server(c);
  const auto start = std::chrono::steady_clock::now();
  const Json result = server.call("snapshot");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(isError(result));
  EXPECT_NE(resultText(result).find("longer than 2 s"), std::string::npos);
}

TEST_F(Tools, DeadlinesAndDeathsRestartDeskhand) {
  for (const char* variable : {"FAKE_DESKHAND_HANG", "FAKE_DESKHAND_EXIT"}) {
    ScopedEnv misbehave(variable, "move");
    ServerConfig c = config();
    c.deadlines.action = std::chrono::milliseconds(300);
    RunningServer server(c);
    ASSERT_FALSE(isError(server.call("click", {{"x", 1}, {"y", 1}, {"space", "screen"}})));
    const auto firstPid = server.server().deskhandPid();
    ASSERT_TRUE(firstPid);
    const Json failed = server.call("move", {{"x", 1}, {"y", 1}, {"space", "screen"}});
    EXPECT_TRUE(isError(failed)) << variable;
    EXPECT_EQ(resultText(failed), "input daemon restarted; take a new screenshot") << variable;
    EXPECT_FALSE(server.server().deskhandPid());
    EXPECT_NE(::kill(*firstPid, 0), 0);  // ended and reaped
    ASSERT_FALSE(isError(server.call("click", {{"x", 1}, {"y", 1}, {"space", "screen"}}))) << variable;
    EXPECT_NE(server.server().deskhandPid(), firstPid);
  }
}

TEST_F(Tools, KilledDeskhandIsReportedOnceThenReplaced) {
  RunningServer server(config());
  ASSERT_FALSE(isError(server.call("list_displays")));
  ::kill(*server.server().deskhandPid(), SIGKILL);
  EXPECT_EQ(resultText(server.call("list_displays")), "input daemon restarted; take a new screenshot");
  EXPECT_FALSE(isError(server.call("list_displays")));
}

TEST_F(Tools, ACancelledCallGetsNoAnswer) {
  RunningServer server(config());
  server.send(Json{{"jsonrpc", "2.0"},
                   {"id", "long"},
                   {"method", "tools/call"},
                   {"params", {{"name", "wait"}, {"arguments", {{"seconds", 30}}}}}});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.send(Json{{"jsonrpc", "2.0"},
                   {"method", "notifications/cancelled"},
                   {"params", {{"requestId", "long"}, {"reason", "timeout"}}}});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::resultText(server.call("wait", {{"seconds", 0}})), "waited 0 ms.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(server.sink.answerTo("long", std::chrono::milliseconds(200)).is_null());
  // A queued call cancelled before it starts is dropped too.
  server.send(Json{{"jsonrpc", "2.0"},
                   {"id", "a"},
                   {"method", "tools/call"},
                   {"params", {{"name", "wait"}, {"arguments", {{"seconds", 0.5}}}}}});
  server.send(Json{{"jsonrpc", "2.0"},
                   {"id", "b"},
                   {"method", "tools/call"},
                   {"params", {{"name", "wait"}, {"arguments", {{"seconds", 0}}}}}});
  server.send(Json{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", "b"}}}});
  EXPECT_FALSE(server.sink.answerTo("a").is_null());
  EXPECT_TRUE(server.sink.answerTo("b", std::chrono::milliseconds(300)).is_null());
}

TEST_F(Tools, EndOfInputEndsCallsAndDeskhandWithinASecond) {
  RunningServer server(config());
  ASSERT_FALSE(isError(server.call("list_displays")));
  const auto pid = server.server().deskhandPid();
  server.send(Json{{"jsonrpc", "2.0"},
                   {"id", "long"},
                   {"method", "tools/call"},
                   {"params", {{"name", "wait"}, {"arguments", {{"seconds", 30}}}}}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.finish(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(server.sink.answerTo("long", std::chrono::milliseconds(0)).is_null());
  EXPECT_NE(::kill(*pid, 0), 0);
  // deskhand saw the end of its input (no signal needed): its log ends with the one request.
  EXPECT_EQ(requests(dir).size(), 1u);
}

TEST_F(Tools, WaitUntilSettled) {
  ScopedEnv changing("FAKE_DESKHAND_CHANGING", "3");
  RunningServer server(config());
  const Json result = server.call("wait", {{"seconds", 10}, {"until", "settled"}, {"screenshot", true}});
  ASSERT_FALSE(isError(result)) << resultText(result);
  EXPECT_EQ(resultText(result).rfind("the screen settled after", 0), 0u) << resultText(result);
  EXPECT_EQ(result["content"].size(), 2u);
  const auto shots = requests(dir, "screenshot");
  ASSERT_GE(shots.size(), 5u);
  EXPECT_EQ(shots[0]["width"], 192);
}

TEST_F(Tools, ListDisplays) {
  ScopedEnv displays(
      "FAKE_DESKHAND_DISPLAYS",
      R"([{"id":1,"width":1920,"height":1080,"originX":0,"originY":0},{"id":7,"width":1280,"height":1024,"originX":-1280,"originY":56}])");
  RunningServer server(config());
  const Json result = server.call("list_displays");
  EXPECT_EQ(result["structuredContent"]["displays"].size(), 2u);
  EXPECT_NE(resultText(result).find("display 7: 1280x1024 points at (-1280, 56)"), std::string::npos);
  EXPECT_TRUE(isError(server.call("screenshot", {{"display_id", 3}})));
}

}  // namespace
}  // namespace deskmcp
