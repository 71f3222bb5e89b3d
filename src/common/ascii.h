#pragma once

#include <optional>
#include <string>
#include <string_view>

// Case folding for protocol text (schemes, host names, member names): ASCII letters only, whatever the locale.

char LowerAscii(char c);
std::string LowerAscii(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// The scheme that an address begins with, in lower case, without its ":"; nullopt when it has none. A scheme is a
// letter followed by letters, digits, "+", "-" or ".".
std::optional<std::string> SchemeOf(std::string_view address);
