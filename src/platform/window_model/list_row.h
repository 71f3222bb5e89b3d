#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How many characters of an entry a list row shows at most; a longer entry ends its row with "…".
inline constexpr std::size_t ListRowLength = 2000;

// The row that a list shows for an entry, both as UTF-8: one line, with no character that reorders the text around
// it, and at most ListRowLength characters and the ellipsis. The entry itself is kept as it was.
std::string ListRowText(std::string_view entry);
