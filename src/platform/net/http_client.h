#pragma once

#include "common/text.h"

#include <chrono>
#include <cstddef>

// Bounds that keep one get from freezing the program (every get blocks the user-interface thread) or
// from filling its memory. The defaults are what the program uses; tests shorten them.
struct HttpClientLimits
{
    // Time to set up the connection, TLS included.
    std::chrono::milliseconds connectTimeout{15'000};
    // A transfer that moves less than one byte per second for this long is given up.
    std::chrono::seconds lowSpeedTime{30};
    // The whole get, every redirect hop included.
    std::chrono::milliseconds totalTimeout{120'000};
    // A body is cut to its first maxBodySize bytes; the transfer ends there.
    std::size_t maxBodySize = std::size_t{64} << 20;
    // Redirects followed before the get gives up with empty bytes.
    int maxRedirects = 10;
};

// The program's HTTP client: one blocking GET of an absolute http or https address, yielding the response
// body whatever the status. The path and query are sent byte for byte up to the first '#', as HTTP/1.0,
// with only Host, User-Agent and Accept headers; redirects are followed. Nothing is reported: an empty or
// unusable address, a refused scheme, a failed connection or too many redirects give empty bytes, and a
// transfer that breaks off gives the bytes read until then.
Bytes HttpGet(const Text& address);
Bytes HttpGet(const Text& address, const HttpClientLimits& limits);
