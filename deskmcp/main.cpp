// deskmcp: binds the process streams, the flags and the two programs' paths, then serves.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "deskmcp/command_line.h"
#include "deskmcp/program_paths.h"
#include "deskmcp/server.h"
#include "deskmcp/version.h"

namespace {

class StdoutSink final : public deskmcp::MessageSink {
 public:
  void send(const std::string& line) override {
    std::string framed = line + "\n";
    size_t done = 0;
    while (done < framed.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, framed.data() + done, framed.size() - done);
      if (n <= 0) return;  // the client is gone; end of input follows
      done += static_cast<size_t>(n);
    }
  }
};

bool hasDisplay() {
#ifdef __APPLE__
  return true;
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is an error result, not our end
  const auto parsed = deskmcp::parseCommandLine(argc, argv, DESKMCP_VERSION);
  if (!parsed.options) return parsed.exitStatus;
  const deskmcp::CommandLine& options = *parsed.options;
  const std::string directory = deskmcp::ownDirectory().value_or(".");
  deskmcp::ServerConfig config;
  config.deskhandPath = options.deskhand.value_or(deskmcp::siblingProgram(directory, "deskhand"));
  config.uiprobePath = options.uiprobe.value_or(deskmcp::siblingProgram(directory, "uiprobe"));
  config.profile = options.profile;
  config.tools = options.tools;
  config.displayAvailable = hasDisplay();
  config.version = DESKMCP_VERSION;
  std::cerr << "deskmcp " << DESKMCP_VERSION << ": deskhand " << config.deskhandPath << ", uiprobe "
            << config.uiprobePath
            << (config.displayAvailable ? "" : "; no DISPLAY or WAYLAND_DISPLAY: desktop tools will say so") << "\n";
  StdoutSink out;
  deskmcp::Server server(config, out);
  return server.run(STDIN_FILENO);
}
