#pragma once
// Stand-in for Darwin's <AvailabilityMacros.h> (GoogleTest includes it on Apple targets).
#define MAC_OS_X_VERSION_MIN_REQUIRED 140000
#define MAC_OS_X_VERSION_MAX_ALLOWED 140000
