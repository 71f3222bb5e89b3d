/*
 * Table-driven tests for CheckAddress and ResolveReference. CheckAddress accepts only http and
 * https addresses, splitting each into a wire scheme, authority and target, and gives every other
 * address a fault with no wire form. ResolveReference turns a location, as a redirect would give
 * it, into a full address string relative to a WireAddress base. Each case prints its input on
 * failure, so a failing row can be found in the table.
 */
#include "platform/net/http_address.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One input address with the verdict expected for it; scheme, authority and target stay empty for
// faulty rows because no wire address is compared then.
struct CheckCase
{
    std::string address;
    AddressFault fault;
    std::string scheme{}, authority{}, target{}; // the wire address when there is no fault
};

// Accepted rows show that the scheme is lowercased while the authority's case is kept, and that an
// empty path becomes "/". The fragment is cut at the first '#', taking any later '?' with it, and
// dot segments pass through as written. A refused scheme is a fault of its own, kept apart from
// addresses that are unusable for any other reason, such as control characters, user info, empty
// hosts, ports outside 1–65535 or broken brackets.
TEST(CheckAddress, TakesHttpAddressesApartAndNamesWhyOthersAreRefused)
{
    const std::vector<CheckCase> cases = {
        {"http://host/path?q=1", AddressFault::None, "http", "host", "/path?q=1"},
        {"HTTPS://Host:8443", AddressFault::None, "https", "Host:8443", "/"},
        {"http://h/a b/\xD6\xD0?x#frag?y", AddressFault::None, "http", "h", "/a b/\xD6\xD0?x"},
        {"http://h?only", AddressFault::None, "http", "h", "/?only"},
        {"http://[::1]:80/v6", AddressFault::None, "http", "[::1]:80", "/v6"},
        {"http://h/dots/../kept", AddressFault::None, "http", "h", "/dots/../kept"},
        {"file:///etc/passwd", AddressFault::RefusedScheme},
        {"javascript:alert(1)", AddressFault::RefusedScheme},
        {"ftp://h/", AddressFault::RefusedScheme},
        {"h/no-scheme", AddressFault::Unusable},
        {"//h/scheme-relative", AddressFault::Unusable},
        {"http://h/a\r\nX: 1", AddressFault::Unusable},
        {"http://h/\x7F", AddressFault::Unusable},
        {"http://user@h/", AddressFault::Unusable},
        {"http://h h/", AddressFault::Unusable},
        {"http:///path", AddressFault::Unusable},
        {"http://:80/", AddressFault::Unusable},
        {"http://h:0/", AddressFault::Unusable},
        {"http://h:65536/", AddressFault::Unusable},
        {"http://h:8x/", AddressFault::Unusable},
        {"http://[::1/", AddressFault::Unusable},
        {"http://[]/", AddressFault::Unusable},
        {"http://\xC4\xE3/", AddressFault::Unusable},
    };
    for (const CheckCase& c : cases) {
        const CheckedAddress checked = CheckAddress(c.address);
        EXPECT_EQ(checked.fault, c.fault) << c.address;
        // A wire address must exist exactly when no fault is expected; ASSERT ends the test on a
        // mismatch instead of going on to compare fields the row does not hold.
        ASSERT_EQ(checked.wire.has_value(), c.fault == AddressFault::None) << c.address;
        if (!checked.wire)
            continue;
        EXPECT_EQ(checked.wire->scheme, c.scheme) << c.address;
        EXPECT_EQ(checked.wire->authority, c.authority) << c.address;
        EXPECT_EQ(checked.wire->target, c.target) << c.address;
    }
}

// The base carries a port and a query so the cases show what each kind of reference keeps. A
// relative path replaces the last segment, a bare query replaces only the query, and an empty
// reference or a lone fragment gives back the base. A scheme-relative reference keeps only the
// base's scheme. Dot segments are removed and cannot climb above the root, e.g. "/a/./b/../../c/."
// becomes "/c/". An absolute reference comes back as given minus its fragment, even with a scheme
// that CheckAddress refuses.
TEST(ResolveReference, FollowsALocationFromTheAddressItCameFrom)
{
    const WireAddress base{"http", "h:81", "/start/here?q=1"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"next.html", "http://h:81/start/next.html"},
        {"../up/there?x=1", "http://h:81/up/there?x=1"},
        {"/absolute/path", "http://h:81/absolute/path"},
        {"?other=query", "http://h:81/start/here?other=query"},
        {"", "http://h:81/start/here?q=1"},
        {"#fragment", "http://h:81/start/here?q=1"},
        {"https://other/full#dropped", "https://other/full"},
        {"//other:82/scheme/relative", "http://other:82/scheme/relative"},
        {"/a/./b/../../c/.", "http://h:81/c/"},
        {"../../../above/the/root", "http://h:81/above/the/root"},
        {"file:///etc/passwd", "file:///etc/passwd"},
    };
    for (const auto& [location, resolved] : cases)
        EXPECT_EQ(ResolveReference(base, location), resolved) << location;
}

} // namespace
