// A stand-in for deskhand in deskmcp's unit tests: answers request lines with canned answers,
// steered by the environment.
//   FAKE_DESKHAND_DISPLAYS  list_displays data (default one 1920x1080 display at 0,0); when it
//                           names a file (starts with /), that file's contents, read per request
//   FAKE_DESKHAND_LOG       file that gets every request line
//   FAKE_DESKHAND_HANG      action name answered never (the process sleeps)
//   FAKE_DESKHAND_EXIT      action name on which the process exits without answering
//   FAKE_DESKHAND_NOISE     screenshots are noise (large JPEGs) instead of flat grey
//   FAKE_DESKHAND_CHANGING  the first N screenshots each differ, the rest are alike
//   FAKE_DESKHAND_CURSOR    cursor_position data (default "100,50")
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

std::string env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

std::string base64(const unsigned char* data, size_t size) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const unsigned n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(alphabet[(n >> shift) & 63]);
  }
  if (i < size) {
    unsigned n = data[i] << 16;
    if (i + 1 < size) n |= data[i + 1] << 8;
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < size ? alphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string jpeg(int width, int height, int quality, bool noise, int seed) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3,
                                    static_cast<unsigned char>(128 + seed % 100));
  if (noise) {
    std::mt19937 random(static_cast<unsigned>(seed));
    for (auto& p : pixels) p = static_cast<unsigned char>(random());
  }
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
  std::string text = base64(out, size);
  tjFree(out);
  tjDestroy(handle);
  return text;
}

}  // namespace

int main() {
  const std::string displays =
      env("FAKE_DESKHAND_DISPLAYS", R"([{"id":1,"width":1920,"height":1080,"originX":0,"originY":0}])");
  const std::string log = env("FAKE_DESKHAND_LOG");
  const std::string hang = env("FAKE_DESKHAND_HANG"), exitOn = env("FAKE_DESKHAND_EXIT");
  const bool noise = !env("FAKE_DESKHAND_NOISE").empty();
  const int changing = std::atoi(env("FAKE_DESKHAND_CHANGING", "0").c_str());
  int screenshots = 0;
  for (std::string line; std::getline(std::cin, line);) {
    if (!log.empty()) std::ofstream(log, std::ios::app) << line << "\n";
    const auto request = nlohmann::json::parse(line, nullptr, false);
    const std::string action = request.is_object() ? request.value("action", std::string()) : std::string();
    if (action == hang) std::this_thread::sleep_for(std::chrono::hours(1));
    if (action == exitOn) return 0;
    nlohmann::json answer{{"ok", true}};
    if (action == "list_displays") {
      if (!displays.empty() && displays[0] == '/') {
        std::ifstream in(displays);
        answer["data"] = std::string(std::istreambuf_iterator<char>(in), {});
      } else {
        answer["data"] = displays;
      }
    } else if (action == "cursor_position") answer["data"] = env("FAKE_DESKHAND_CURSOR", "100,50");
    else if (action == "ping") answer["data"] = "pong";
    else if (action == "screenshot" || action == "screenshot_region") {
      const bool region = action == "screenshot_region";
      const int width = region ? static_cast<int>(request.value("regionW", 1.0) + 0.5) : request.value("width", 1456);
      const int height = region ? static_cast<int>(request.value("regionH", 1.0) + 0.5) : request.value("height", 819);
      ++screenshots;
      answer["data"] =
          jpeg(width, height, request.value("quality", 75), noise, screenshots <= changing ? screenshots : 0);
    }
    std::cout << answer.dump() << std::endl;
  }
  return 0;
}
