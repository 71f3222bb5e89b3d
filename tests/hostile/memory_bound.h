#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// A figure of this process's /proc/self/status in KiB, such as "VmRSS:" or "VmHWM:"; -1 when it is missing.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::string_view(field).size(), nullptr, 10);
    }
    return -1;
}

// AddressSanitizer's shadow memory and quarantine add to every allocation, and its checks to every access: bounds in
// tests are for the program, not for the tool, so they are widened in sanitized builds.
#if defined(__SANITIZE_ADDRESS__)
#define SERIES_PLAYER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERIES_PLAYER_UNDER_ASAN 1
#endif
#endif

#ifdef SERIES_PLAYER_UNDER_ASAN
inline constexpr long MemoryBoundFactor = 3;
inline constexpr int TimeBoundFactor = 3;
#else
inline constexpr long MemoryBoundFactor = 1;
inline constexpr int TimeBoundFactor = 1;
#endif
