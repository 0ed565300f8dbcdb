#pragma once
// Stand-in for Darwin's <xlocale.h>, which libc++'s locale code includes on Apple targets: the
// locale-taking C functions it calls, over Debian's C library. Apple-target compile only.

#include <ctype.h>
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>

// Debian's C library defines these two as macros over its own locale layout.
#undef isxdigit_l
#undef isdigit_l

#ifdef __cplusplus
extern "C" {
#endif
int isxdigit_l(int c, locale_t loc);
int isdigit_l(int c, locale_t loc);
int sscanf_l(const char* str, locale_t loc, const char* format, ...);
int snprintf_l(char* str, size_t size, locale_t loc, const char* format, ...);
int asprintf_l(char** ret, locale_t loc, const char* format, ...);
#ifdef __cplusplus
}
#endif
