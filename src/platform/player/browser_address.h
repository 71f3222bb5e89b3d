#pragma once

#include "common/text.h"

#include <optional>
#include <string>
#include <string_view>

// The address the program itself may send a browser control to, or nullopt when it is refused. Addresses come
// from remote pages (playlist entries are cut out of them), so only http and https are followed: javascript:,
// file:, data: and any other scheme are refused. An address without a scheme, "host:port/..." included, is
// taken as http; an empty address shows an empty page.
std::optional<Text> NavigableAddress(const Text& address);

// True when the address names Flash content by its file name: its path ends in ".swf", in any case.
bool IsFlashAddress(std::string_view address);

// What a response is, as a browser decides it: a Flash movie when the server says so (Content-Type
// application/x-shockwave-flash, its parameters and case aside), or when it gives no usable type (none,
// application/octet-stream, text/plain and the like) and the first bytes are a movie's signature (FWS, CWS or ZWS);
// any other response is the page it is, whatever its address ends in.
enum class ServedContent
{
    Movie,
    Page
};
ServedContent ServedAs(std::string_view contentType, std::string_view firstBytes);

// The scheme, host and port of an http or https address, in lower case and the port always spelt
// ("http://host:80"); empty for any other address.
std::string OriginOf(std::string_view address);

// True when both addresses are http or https and share scheme, host and port (case aside, the scheme's default
// port spelt or not): a page of one may take the other's address as its own.
bool SameOrigin(std::string_view first, std::string_view second);

// The text as a JavaScript string literal in double quotes, safe inside a script and inside an HTML page.
std::string JavaScriptString(std::string_view utf8);
