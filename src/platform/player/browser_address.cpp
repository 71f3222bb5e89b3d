/*
 * Text helpers for opening web addresses and Flash movies. NavigableAddress turns typed text into
 * an address to open. IsFlashAddress and ServedAs tell a movie from a page by its path, or by the
 * response's type and first bytes. OriginOf and SameOrigin compare scheme, host and port, and
 * JavaScriptString quotes UTF-8 for a script; the functions share no state.
 */
#include "platform/player/browser_address.h"

#include "common/ascii.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace {

// "localhost:8080/x" reads like a scheme but is a host and a port.
bool StartsWithHostAndPort(std::string_view address)
{
    const std::size_t colon = address.find(':');
    std::size_t end = colon + 1;
    while (end < address.size() && std::isdigit(static_cast<unsigned char>(address[end])))
        ++end;
    // Needs at least one digit after the colon, then the end or '/', '?' or '#':
    // "localhost:8080/x" passes, "mailto:x" does not.
    return end > colon + 1 &&
           (end == address.size() || std::string_view("/?#").find(address[end]) != std::string_view::npos);
}

} // namespace

std::optional<Text> NavigableAddress(const Text& address)
{
    const std::string_view view = address.View();
    if (address.Empty())
        return Text("about:blank");
    if (!SchemeOf(view) || StartsWithHostAndPort(view))
        return Text("http://") + address;
    if (StartsWithIgnoringAsciiCase(view, "http:") || StartsWithIgnoringAsciiCase(view, "https:"))
        return address;
    return std::nullopt;
}

bool IsFlashAddress(std::string_view address)
{
    // The query and fragment are ignored and the suffix matches in any case, so "movie.SWF?x=1"
    // counts.
    const std::string_view path = address.substr(0, address.find_first_of("?#"));
    return path.size() >= 4 && StartsWithIgnoringAsciiCase(path.substr(path.size() - 4), ".swf");
}

ServedContent ServedAs(std::string_view contentType, std::string_view firstBytes)
{
    // Parameters, blanks and case are dropped, so "Application/Octet-Stream; charset=x" compares
    // as "application/octet-stream".
    std::string type(contentType.substr(0, contentType.find(';')));
    std::erase_if(type, [](char c) { return c == ' ' || c == '\t'; });
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (type == "application/x-shockwave-flash")
        return ServedContent::Movie;
    // What servers send for a file they know nothing about: the bytes tell.
    static constexpr std::string_view Unknown[] = {
        "", "application/octet-stream", "binary/octet-stream", "application/unknown", "text/plain", "unknown/unknown"};
    const bool usable = std::find(std::begin(Unknown), std::end(Unknown), type) == std::end(Unknown);
    const std::string_view signature = firstBytes.substr(0, 3);
    // The FWS, CWS and ZWS signatures count only when the type is one of the generic ones, so
    // "text/html" stays a page whatever its bytes.
    if (!usable && (signature == "FWS" || signature == "CWS" || signature == "ZWS"))
        return ServedContent::Movie;
    return ServedContent::Page;
}

std::string OriginOf(std::string_view address)
{
    std::string scheme;
    if (StartsWithIgnoringAsciiCase(address, "http://"))
        scheme = "http";
    else if (StartsWithIgnoringAsciiCase(address, "https://"))
        scheme = "https";
    else
        return std::string();
    std::string_view authority = address.substr(scheme.size() + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Credentials are not part of the origin.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string origin = scheme + "://";
    for (char c : authority)
        origin += LowerAscii(c);
    const std::size_t colon = origin.rfind(':');
    const bool hasPort = colon > scheme.size() && origin.find(']', colon) == std::string::npos;
    if (!hasPort)
        origin += scheme == "http" ? ":80" : ":443";
    else if (colon + 1 == origin.size())
        origin += scheme == "http" ? "80" : "443";
    return origin;
}

bool SameOrigin(std::string_view first, std::string_view second)
{
    const std::string origin = OriginOf(first);
    // An address that is not http or https never shares an origin, not even with itself.
    return !origin.empty() && origin == OriginOf(second);
}

std::string JavaScriptString(std::string_view utf8)
{
    std::string literal = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Quotes and backslashes get a backslash. Controls, DEL, '<' and '>' become \x escapes, so
        // "a<b" gives "a\x3cb" and the literal holds no '<' or '>'.
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            literal += escape;
        } else if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line in older engines' string literals.
            literal += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two continuation bytes already written as the escape.
            i += 2;
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal + "\"";
}
