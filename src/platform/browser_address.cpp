#include "platform/browser_address.h"

#include <algorithm>
#include <cctype>

namespace {

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to a ":".
bool HasScheme(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    for (char c : address.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// "localhost:8080/x" reads like a scheme but is a host and a port.
bool StartsWithHostAndPort(std::string_view address)
{
    const std::size_t colon = address.find(':');
    std::size_t end = colon + 1;
    while (end < address.size() && std::isdigit(static_cast<unsigned char>(address[end])))
        ++end;
    // For "localhost:8080/x", end stops at the slash after four digits, so it counts; "mailto:x"
    // has no digit after the colon and does not.
    return end > colon + 1 &&
           (end == address.size() || std::string_view("/?#").find(address[end]) != std::string_view::npos);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

Text BrowserAddress(const Text& address)
{
    if (address.Empty())
        return Text("about:blank");
    if (HasScheme(address.View()))
        return address;
    return Text("http://") + address;
}

std::optional<Text> NavigableAddress(const Text& address)
{
    const std::string_view view = address.View();
    if (address.Empty())
        return Text("about:blank");
    // StartsWithHostAndPort is only reached once HasScheme has found a colon, so colon + 1 never
    // wraps around from npos.
    if (!HasScheme(view) || StartsWithHostAndPort(view))
        return Text("http://") + address;
    if (StartsWithNoCase(view, "http:") || StartsWithNoCase(view, "https:"))
        return address;
    return std::nullopt;
}

bool IsFlashAddress(std::string_view address)
{
    // For "a/v.SWF?x=1" the path is "a/v.SWF", which matches.
    const std::string_view path = address.substr(0, address.find_first_of("?#"));
    return path.size() >= 4 && StartsWithNoCase(path.substr(path.size() - 4), ".swf");
}
