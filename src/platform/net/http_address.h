#pragma once

#include <optional>
#include <string>
#include <string_view>

// The addresses the HTTP client sends: which it accepts, how they go on the wire, and where a redirect leads.
// Plain text work, without the network.

// An address as it goes on the wire: libcurl gets the origin, and the target goes into the request line
// untouched, because libcurl would re-encode a path given as part of its URL.
struct WireAddress
{
    std::string scheme;    // "http" or "https", lower case
    std::string authority; // host and optional port, as written
    std::string target;    // path and query up to the first '#', beginning with '/'
};

// Why an address does not go on the wire.
enum class AddressFault
{
    None,
    // A scheme other than http and https.
    RefusedScheme,
    // No scheme, control bytes anywhere, no host, credentials, a host that is not printable ASCII, or a port
    // outside 1-65535.
    Unusable,
};

// The address checked and taken apart; the fault is None exactly when the wire address is there.
struct CheckedAddress
{
    std::optional<WireAddress> wire;
    AddressFault fault = AddressFault::None;
};

CheckedAddress CheckAddress(std::string_view address);

// The address that a redirect's Location leads to from base (RFC 3986, section 5.2, without the fragment), to be
// checked like any other.
std::string ResolveReference(const WireAddress& base, std::string_view location);
