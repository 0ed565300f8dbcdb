#pragma once
// Stand-in: API_AVAILABLE as the availability attribute clang checks with
// -Wunguarded-availability (see ../README.md). Test-only.

#define DESKAGENT_STANDIN_PLATFORM_macos(version) macos, introduced = version
#define API_AVAILABLE(platform) __attribute__((availability(DESKAGENT_STANDIN_PLATFORM_##platform)))
