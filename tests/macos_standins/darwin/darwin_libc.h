#pragma once
// Forced into every Apple-target compile: the Darwin C library calls the backends use that
// Debian's C library lacks (clock_gettime_nsec_np(3)).
#include <stdint.h>
#include <time.h>
#ifdef __cplusplus
extern "C" {
#endif
#define CLOCK_UPTIME_RAW 8
uint64_t clock_gettime_nsec_np(clockid_t clock_id);
#ifdef __cplusplus
}
#endif
