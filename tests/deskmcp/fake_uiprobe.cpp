// A stand-in for uiprobe in deskmcp's unit tests.
//   FAKE_UIPROBE_OUTPUTS  files whose contents are printed by successive runs, separated by ':'
//                         (the last one repeats); the run count is kept in FAKE_UIPROBE_COUNTER
//   FAKE_UIPROBE_LOG      file that gets each run's arguments, one line per run
//   FAKE_UIPROBE_SLEEP_MS sleeps that long before printing
//   FAKE_UIPROBE_STATUS   exit status
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

int main(int argc, char** argv) {
  if (const std::string log = env("FAKE_UIPROBE_LOG"); !log.empty()) {
    std::ofstream out(log, std::ios::app);
    for (int i = 1; i < argc; ++i) out << (i > 1 ? " " : "") << argv[i];
    out << "\n";
  }
  int run = 0;
  if (const std::string counter = env("FAKE_UIPROBE_COUNTER"); !counter.empty()) {
    std::ifstream(counter) >> run;
    std::ofstream(counter) << run + 1;
  }
  if (const std::string sleep = env("FAKE_UIPROBE_SLEEP_MS"); !sleep.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep.c_str())));
  }
  std::vector<std::string> files;
  std::stringstream list(env("FAKE_UIPROBE_OUTPUTS"));
  for (std::string file; std::getline(list, file, ':');) files.push_back(file);
  if (!files.empty()) {
    std::ifstream in(files[std::min<size_t>(static_cast<size_t>(run), files.size() - 1)]);
    std::cout << in.rdbuf();
  }
  return std::atoi(env("FAKE_UIPROBE_STATUS").c_str());
}
