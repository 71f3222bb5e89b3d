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
    // The bodies are UTF-8 text: a cut at maxBodySize that falls inside a character takes that character off too,
    // so that what was kept converts as a whole. A body the server itself ends inside a character stays as sent.
    bool cutBetweenUtf8Characters = true;
    // Redirects followed before the get gives up with empty bytes (HttpEnd::TooManyRedirects).
    int maxRedirects = 10;
};

// How a get waits for the network. Every wait of a get goes through it, so that a thread with other work to do
// (the user-interface thread) can go on with that work meanwhile, and can abandon the get.
class HttpWait
{
public:
    virtual ~HttpWait() = default;
    // Waits until one of the sockets is ready, filling in their revents as poll(2) does, or until the timeout
    // has passed. Returning false abandons the get: it ends at once and gives empty bytes (HttpEnd::Abandoned).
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

// Why a get ended. The first four yield what the final response sent; the others empty bytes.
enum class HttpEnd
{
    Body,          // the final response arrived whole, whatever its status
    TooLarge,      // the body was cut at maxBodySize
    TooSlow,       // below the lowest speed for lowSpeedTime, or past totalTimeout: the bytes read until then
    BrokenOff,     // the connection broke after the response had begun: the bytes read until then
    Abandoned,     // the wait gave the get up: the bytes read until then are dropped
    EmptyAddress,  // no request was made
    Unusable,      // an address, or a redirect's, that does not go on the wire (http_address.h)
    RefusedScheme, // an address, or a redirect's, of a scheme other than http and https
    TooManyRedirects,
    ConnectionFailed, // no response: the host not found, the connection refused, not made in time or dropped
    ClientFailed,     // libcurl could not be set up
};

// The name of an end as written above, for tests and messages.
const char* HttpEndName(HttpEnd end);

// How one get ended, and what it yields.
struct HttpOutcome
{
    HttpEnd end = HttpEnd::ClientFailed;
    long status = 0; // the final response's HTTP status; 0 when none arrived
    Bytes body;
};

// The program's HTTP client: one GET of an absolute http or https address. The path and query are sent byte for
// byte up to the first '#', as HTTP/1.0, with only Host, User-Agent and Accept headers; redirects (301, 302, 303,
// 307 and 308 with a Location) are followed, each checked like the address given. The outcome's body is the
// response body whatever the status: empty bytes when the get ended without a response to take it from (an empty
// or unusable address, a refused scheme, a failed connection, too many redirects, an abandoned get), and the bytes
// read until then when a transfer broke off, was too slow or too large.
// The get waits through wait, or blocks in BlockingWait when none is given.
HttpOutcome HttpGet(const Text& address);
HttpOutcome HttpGet(const Text& address, const HttpClientLimits& limits);
HttpOutcome HttpGet(const Text& address, const HttpClientLimits& limits, HttpWait& wait);
