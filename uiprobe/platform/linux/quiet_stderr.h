#pragma once
// Keeps the messages that libraries print on their own (Xlib's "No protocol specified", GLib
// and D-Bus warnings) off the program's standard error, which carries only the usage text.

namespace uiprobe::platform::linuxdesk {

// Routes every GLib log message (libatspi's warnings and criticals included) to nowhere.
// Idempotent.
void silenceGlibLogging();

// Points standard error at /dev/null for the lifetime of the object, for library calls known
// to print on failure.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int savedStderr_ = -1;
};

}  // namespace uiprobe::platform::linuxdesk
