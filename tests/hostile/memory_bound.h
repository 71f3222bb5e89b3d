#pragma once

// AddressSanitizer's shadow memory and quarantine add to every allocation: memory bounds in tests are for the
// program, not for the tool, so they are widened in sanitized builds.
#if defined(__SANITIZE_ADDRESS__)
#define SERIES_PLAYER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERIES_PLAYER_UNDER_ASAN 1
#endif
#endif

#ifdef SERIES_PLAYER_UNDER_ASAN
inline constexpr long MemoryBoundFactor = 3;
#else
inline constexpr long MemoryBoundFactor = 1;
#endif
