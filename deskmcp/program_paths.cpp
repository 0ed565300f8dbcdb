#include "deskmcp/program_paths.h"

#include <unistd.h>

#include <climits>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace deskmcp {

std::optional<std::string> ownDirectory() {
  std::string path;
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1);
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  char resolved[PATH_MAX];
  if (!realpath(buffer.data(), resolved)) return std::nullopt;
  path = resolved;
#else
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (n <= 0) return std::nullopt;
  path.assign(buffer.data(), static_cast<size_t>(n));
#endif
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string siblingProgram(const std::string& directory, const std::string& name) {
  const std::string installed = directory + "/" + name;
  const std::string buildTree = directory + "/../" + name + "/" + name;
  for (const std::string& candidate : {installed, buildTree}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return installed;
}

}  // namespace deskmcp
