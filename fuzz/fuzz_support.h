#pragma once

// Helpers shared by the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// A property that must hold for every input; a violation is a finding, reported like a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

inline std::string_view InputBytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every separator byte; always at least one piece.
inline std::vector<std::string_view> SplitInput(std::string_view input, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = input.find(separator); at != std::string_view::npos; at = input.find(separator, start)) {
        pieces.push_back(input.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(input.substr(start));
    return pieces;
}
