#include "platform/window_model/list_row.h"

#include <algorithm>

namespace {

constexpr std::string_view Ellipsis = "\u2026";
// Shown instead of a direction control: a visible mark tells the reader that the title held something, where
// isolating it would still let it hide or reorder what the row shows.
constexpr std::string_view StandIn = "\uFFFD";

bool IsDirectionControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// The length of the UTF-8 sequence starting with lead; 1 for a byte that starts none, which is then kept alone.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}

char32_t Decode(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default:
        return byte(0);
    }
}

} // namespace

std::string ListRowText(std::string_view entry)
{
    std::string row;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < entry.size();) {
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(entry[at])), entry.size() - at);
        const std::string_view sequence = entry.substr(at, length);
        at += length;
        // Line breaks would make a row of two lines.
        if (sequence == "\r" || sequence == "\n")
            continue;
        if (characters == ListRowLength) {
            row += Ellipsis;
            break;
        }
        ++characters;
        if (IsDirectionControl(Decode(sequence)))
            row += StandIn;
        else
            row += sequence;
    }
    return row;
}
