#include "uiprobe/platform/linux/quiet_stderr.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>

namespace uiprobe::platform::linuxdesk {
namespace {

void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

GLogWriterOutput dropStructuredLog(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

}  // namespace

void silenceGlibLogging() {
  static bool done = false;
  if (done) return;
  done = true;
  // NOTE: GLib aborts when the writer function is set twice, hence the guard above.
  g_log_set_writer_func(dropStructuredLog, nullptr, nullptr);
  g_log_set_default_handler(dropLogMessage, nullptr);
}

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (savedStderr_ >= 0) ::dup2(devNull, STDERR_FILENO);
  ::close(devNull);
}

QuietStderr::~QuietStderr() {
  if (savedStderr_ < 0) return;
  std::fflush(stderr);
  ::dup2(savedStderr_, STDERR_FILENO);
  ::close(savedStderr_);
}

}  // namespace uiprobe::platform::linuxdesk
