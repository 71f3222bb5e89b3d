/*
 * Checks the addresses the HTTP client may send and resolves redirect targets, as text alone.
 * CheckAddress splits an address with ParseReference, refuses control bytes, schemes other than
 * http and https and bad authorities, and builds the WireAddress whose target goes into the
 * request line. ResolveReference turns the base back into text, parses it and a Location with the
 * same parser, and merges them with RemoveDotSegments. The client passes the merged text to
 * CheckAddress again.
 */
#include "platform/net/http_address.h"

#include "common/ascii.h"

#include <algorithm>
#include <string>

namespace {

// The parts of an address or of a redirect's Location, before they are checked (RFC 3986, section 3).
struct Reference
{
    std::optional<std::string> scheme; // lower case
    std::optional<std::string> authority;
    std::string path;
    // Absent without '?', and empty for a bare '?', which CheckAddress keeps on the target.
    std::optional<std::string> query;
};

bool IsControl(unsigned char c)
{
    // C0 controls and DEL only; bytes from 0x80 pass here and are judged by the authority check.
    return c < 0x20 || c == 0x7F;
}

Reference ParseReference(std::string_view text)
{
    Reference reference;
    // The fragment goes first, so "/a#b?c" gives path "/a" and no query.
    text = text.substr(0, text.find('#'));
    if (std::optional<std::string> scheme = SchemeOf(text)) {
        text.remove_prefix(scheme->size() + 1);
        reference.scheme = std::move(scheme);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        // The authority ends at the first '/' or '?': "//h:81?x" gives authority "h:81", an empty
        // path and query "x".
        const std::size_t end = std::min(text.find_first_of("/?"), text.size());
        reference.authority = std::string(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
        reference.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    reference.path = std::string(text);
    return reference;
}

// Only ASCII that cannot end the host or start a header goes to libcurl; '@' is refused because credentials
// would add an Authorization header, and non-ASCII because the program's texts are not UTF-8 host names.
bool IsAcceptableAuthority(std::string_view authority)
{
    if (authority.empty()) {
        return false;
    }
    for (const char c : authority) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '@') {
            return false;
        }
    }
    std::string_view port;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // A missing ']' or an empty "[]" is refused; after the bracket only ":port" or nothing may
        // follow.
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t colon = authority.find(':');
        if (colon == 0) {
            return false;
        }
        port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    }
    // At most five digits keeps stoi in range; "h:" gives an empty port and passes as no port,
    // while "h:0" and "h:65536" are refused.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return port.empty() || (std::stoi(std::string(port)) >= 1 && std::stoi(std::string(port)) <= 65535);
}

} // namespace

// Control bytes are refused anywhere: sent raw in the request line, CR and LF would inject headers.
CheckedAddress CheckAddress(std::string_view address)
{
    if (std::any_of(address.begin(), address.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
        return {std::nullopt, AddressFault::Unusable};
    }
    const Reference reference = ParseReference(address);
    // The scheme is judged before the authority, so an ftp address reports RefusedScheme whatever
    // its host, while a reference with no scheme is Unusable.
    if (reference.scheme && *reference.scheme != "http" && *reference.scheme != "https") {
        return {std::nullopt, AddressFault::RefusedScheme};
    }
    if (!reference.scheme || !reference.authority || !IsAcceptableAuthority(*reference.authority)) {
        return {std::nullopt, AddressFault::Unusable};
    }
    WireAddress wire{*reference.scheme, *reference.authority, reference.path.empty() ? "/" : reference.path};
    if (reference.query) {
        wire.target += '?' + *reference.query;
    }
    return {std::move(wire), AddressFault::None};
}

namespace {

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string_view input)
{
    // Segments move from input to output one at a time: "/a/b/../c/./d" builds "/a", "/a/b", then
    // "/../" drops "/b", and ends as "/a/c/d".
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // "/.." leaves "/" behind so the result keeps a trailing slash: "/a/.." gives "/".
            // With no slash in output, all of output is erased.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output += input.substr(0, length);
            input.remove_prefix(length);
        }
    }
    return output;
}

} // namespace

// RFC 3986, section 5.2.2, with the fragment dropped since it is never sent.
std::string ResolveReference(const WireAddress& base, std::string_view location)
{
    const Reference reference = ParseReference(location);
    // The base goes through the same parser as the Location, so its target splits back into path
    // and query.
    const Reference current = ParseReference(base.scheme + "://" + base.authority + base.target);
    Reference target;
    if (reference.scheme) {
        target = reference;
        target.path = RemoveDotSegments(reference.path);
    } else if (reference.authority) {
        target = reference;
        target.scheme = current.scheme;
        target.path = RemoveDotSegments(reference.path);
    } else {
        target.scheme = current.scheme;
        target.authority = current.authority;
        // An empty path keeps the base path, and the query is the Location's if it has one: "?p=2"
        // against "/a/b?p=1" gives "/a/b?p=2".
        if (reference.path.empty()) {
            target.path = current.path;
            target.query = reference.query ? reference.query : current.query;
        } else {
            if (reference.path.front() == '/') {
                target.path = RemoveDotSegments(reference.path);
            } else {
                // A relative path is joined to the base path up to its last slash: "c" against
                // "/a/b" gives "/a/c".
                const std::size_t slash = current.path.rfind('/');
                const std::string directory =
                    slash == std::string::npos ? std::string("/") : current.path.substr(0, slash + 1);
                target.path = RemoveDotSegments(directory + reference.path);
            }
            target.query = reference.query;
        }
    }
    std::string resolved = target.scheme.value_or("") + ":";
    if (target.authority) {
        resolved += "//" + *target.authority;
    }
    resolved += target.path;
    if (target.query) {
        resolved += '?' + *target.query;
    }
    return resolved;
}
