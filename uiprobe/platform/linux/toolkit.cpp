#include "uiprobe/platform/linux/toolkit.h"

#include <algorithm>
#include <cctype>

namespace uiprobe::platform::linuxdesk {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

ToolkitFamily toolkitFamily(std::string_view name) {
  // GTK 3 says "gtk" (through ATK), GTK 4 "GTK"; Qt "Qt"; LibreOffice "VCL" or "LibreOffice".
  if (startsWithIgnoringCase(name, "gtk")) return ToolkitFamily::gtk;
  if (startsWithIgnoringCase(name, "qt")) return ToolkitFamily::qt;
  if (startsWithIgnoringCase(name, "gecko")) return ToolkitFamily::gecko;
  if (startsWithIgnoringCase(name, "chrom")) return ToolkitFamily::chromium;
  if (startsWithIgnoringCase(name, "vcl") || startsWithIgnoringCase(name, "libreoffice")) {
    return ToolkitFamily::libreoffice;
  }
  return ToolkitFamily::unknown;
}

std::optional<int> majorVersion(std::string_view version) {
  int major = 0;
  std::size_t digits = 0;
  for (char c : version) {
    if (c < '0' || c > '9' || digits == 6) break;
    major = major * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return major;
}

}  // namespace uiprobe::platform::linuxdesk
