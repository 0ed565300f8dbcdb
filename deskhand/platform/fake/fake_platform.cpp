#include "deskhand/platform/fake/fake_platform.h"

namespace deskhand::platform {

std::unique_ptr<Platform> makePlatform() { return std::make_unique<fake::FakePlatform>(); }

}  // namespace deskhand::platform
