// TarnPal: the host's platform library (support directory, high-resolution ticks).
#pragma once

#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32) && defined(TARNPAL_SHARED)
#if defined(TARNPAL_BUILDING)
#define TARNPAL_API __declspec(dllexport)
#else
#define TARNPAL_API __declspec(dllimport)
#endif
#else
#define TARNPAL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Writes the host's support directory, NUL-terminated, into `buffer` (`capacity` wide
// characters). Returns non-zero on success, zero when the directory is unknown or does not fit.
TARNPAL_API int tarnpal_Directory_GetSupportDirectory(wchar_t* buffer, int capacity);

// With two null pointers: returns the current tick. With a start tick and a double: stores the
// milliseconds elapsed since that tick in the double (and returns the current tick).
TARNPAL_API uint64_t tarnpal_GetHiResTickCount(const uint64_t* start, double* elapsed_milliseconds);

#ifdef __cplusplus
}
#endif
