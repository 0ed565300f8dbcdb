#pragma once
// What an application says about the toolkit behind its accessibility tree (the ToolkitName
// and Version properties of its org.a11y.atspi.Application object) and where it is shown.
// Rules that differ between toolkits (which calls are safe, how boxes are measured) decide
// from this record alone.

#include <optional>
#include <string>
#include <string_view>

namespace uiprobe::platform::linuxdesk {

enum class DisplayServer { x11, wayland };

struct ToolkitFacts {
  std::string name;     // "GTK", "gtk", "Qt", "Gecko", "Chromium", "VCL", ...; empty when unknown
  std::string version;  // "4.8.3", "5.15.8", ...; empty when unknown
  DisplayServer displayServer = DisplayServer::x11;
};

// The toolkit families the rules tell apart.
enum class ToolkitFamily { unknown, gtk, qt, gecko, chromium, libreoffice };

ToolkitFamily toolkitFamily(std::string_view name);
// The leading number of a version text ("4.8.3" gives 4); nothing when it does not start with
// a digit.
std::optional<int> majorVersion(std::string_view version);

}  // namespace uiprobe::platform::linuxdesk
