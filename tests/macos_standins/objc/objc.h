#pragma once
// Stand-in: the Objective-C runtime's basic names (BOOL, YES, NO, nil), as documented for the
// runtime (see ../README.md). Test-only.

#if defined(__arm64__) || defined(__aarch64__)
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES __objc_yes
#define NO __objc_no
#ifdef __cplusplus
#define nil nullptr
#else
#define nil ((void*)0)
#endif
