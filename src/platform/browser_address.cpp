#include "platform/browser_address.h"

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

} // namespace

Text BrowserAddress(const Text& address)
{
    if (address.Empty())
        return Text("about:blank");
    if (HasScheme(address.View()))
        return address;
    return Text("http://") + address;
}
