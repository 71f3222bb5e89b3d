#pragma once

#include "common/text.h"

#include <chrono>
#include <cstddef>
#include <poll.h>
#include <span>

// Bounds that keep one get from taking too long or from filling the program's memory. The defaults are what
// the program uses; tests shorten them.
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

// How a get waits for the network. Every wait of a get goes through it, so that a thread with other work to do
// (the user-interface thread) can go on with that work meanwhile, and can abandon the get.
class HttpWait
{
public:
    virtual ~HttpWait() = default;
    // Waits until one of the sockets is ready, filling in their revents as poll(2) does, or until the timeout
    // has passed. Returning false abandons the get: it ends at once and gives empty bytes.
    virtual bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) = 0;
};

// Waits in poll(2): the thread does nothing else meanwhile, and the get is never abandoned.
class BlockingWait : public HttpWait
{
public:
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override;
};

// Passes each wait on to another wait, but only until the deadline: a wait is cut short there, and from then on
// the get is abandoned.
class DeadlineWait : public HttpWait
{
public:
    DeadlineWait(HttpWait& inner, std::chrono::steady_clock::time_point deadline) : inner_(inner), deadline_(deadline)
    {}
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override;

private:
    HttpWait& inner_;
    std::chrono::steady_clock::time_point deadline_;
};

// The program's HTTP client: one GET of an absolute http or https address, yielding the response
// body whatever the status. The path and query are sent byte for byte up to the first '#', as HTTP/1.0,
// with only Host, User-Agent and Accept headers; redirects are followed. Nothing is reported: an empty or
// unusable address, a refused scheme, a failed connection or too many redirects give empty bytes, and a
// transfer that breaks off gives the bytes read until then.
// The get waits through wait, or blocks in BlockingWait when none is given.
Bytes HttpGet(const Text& address);
Bytes HttpGet(const Text& address, const HttpClientLimits& limits);
Bytes HttpGet(const Text& address, const HttpClientLimits& limits, HttpWait& wait);
