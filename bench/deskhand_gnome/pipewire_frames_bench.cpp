// Drives the PipeWire frame consumer one command a line on stdin and answers one line each on
// stdout, with the time the call took, so a script that owns the compositor can time it:
//   first NODE TIMEOUT_MS    follow NODE, then wait for its first frame
//   follow NODE TIMEOUT_MS   follow NODE
//   latest NODE TIMEOUT_MS   the latest frame: its size, count and the pixel at its centre
//   mark NODE                remember how many frames NODE has had
//   newer NODE TIMEOUT_MS    wait (polling each 0.5 ms) for a frame after the mark
//   quit                     destroy the consumer and end
// The consumer connects at start ("connected MS" or "unreachable MS", then the program ends).
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "deskhand/platform/linux/gnome/pipewire_frames.h"

namespace {

using deskhand::platform::Image;
using deskhand::platform::linuxdesk::gnome::PipewireFrames;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string describe(const std::optional<Image>& frame) {
  if (!frame) return "none";
  const uint8_t* centre = frame->pixels.get() + (frame->height / 2) * frame->stride + (frame->width / 2) * 4;
  std::ostringstream text;
  // Bgrx: the centre pixel as red,green,blue.
  text << frame->width << "x" << frame->height << " rgb=" << int(centre[2]) << "," << int(centre[1]) << ","
       << int(centre[0]);
  return text.str();
}

}  // namespace

int main() {
  const Clock::time_point connectStart = Clock::now();
  std::unique_ptr<PipewireFrames> frames = PipewireFrames::connect(connectStart + std::chrono::seconds(2));
  std::printf("%s %.2f\n", frames ? "connected" : "unreachable", millisSince(connectStart));
  std::fflush(stdout);
  if (!frames) return 1;

  std::map<uint32_t, uint64_t> marks;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    uint32_t node = 0;
    int timeoutMs = 0;
    words >> command >> node >> timeoutMs;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    std::ostringstream answer;
    answer << command << " " << node << " ";
    if (command == "quit") {
      frames.reset();
      std::printf("quit %.2f\n", millisSince(start));
      return 0;
    } else if (command == "first") {
      const bool followed = frames->follow(node, deadline);
      const double followMs = millisSince(start);
      answer << (followed ? describe(frames->latest(node, deadline)) : "unfollowed") << " follow_ms=" << followMs;
    } else if (command == "follow") {
      answer << (frames->follow(node, deadline) ? "ok" : "failed");
    } else if (command == "latest") {
      answer << describe(frames->latest(node, deadline)) << " frames=" << frames->framesReceived(node);
    } else if (command == "mark") {
      marks[node] = frames->framesReceived(node);
      answer << "frames=" << marks[node];
    } else if (command == "newer") {
      while (frames->framesReceived(node) <= marks[node] && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      const double waitedMs = millisSince(start);
      answer << describe(frames->latest(node, deadline)) << " frames=" << frames->framesReceived(node)
             << " waited_ms=" << waitedMs;
    } else {
      answer << "unknown";
    }
    std::printf("%s %.2f\n", answer.str().c_str(), millisSince(start));
    std::fflush(stdout);
  }
  return 0;
}
