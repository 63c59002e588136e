// SIGMA400_ASAN is defined when the program is built with AddressSanitizer, under either
// compiler, so that hosted code can poison memory or name the sanitizer's hooks.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIGMA400_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(SIGMA400_ASAN)
#define SIGMA400_ASAN 1
#endif
