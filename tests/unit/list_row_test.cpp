/*
 * Checks ListRowText, which turns a playlist entry into the one-line text of a list row. Line
 * breaks are removed, and each bidirectional control character becomes U+FFFD while the code
 * points next to the controls pass unchanged. Text longer than ListRowLength characters is cut to
 * that many and ends with an ellipsis.
 */
#include "platform/window_model/list_row.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct RowCase
{
    std::string entry;
    std::string row;
};

TEST(ListRow, ShowsOneLineWithoutDirectionControls)
{
    const std::vector<RowCase> cases = {
        {"第1集", "第1集"},
        {"\r\n", ""},
        {"a\r\nb", "ab"},
        {"evil\u202Egpj.exe", "evil\uFFFDgpj.exe"},
        {"\u202A\u202B\u202C\u202D\u202E", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\u2066x\u2067y\u2068z\u2069", "\uFFFDx\uFFFDy\uFFFDz\uFFFD"},
        {"\u200E\u200F\u061C", "\uFFFD\uFFFD\uFFFD"},
        // Neighbours of the controls are ordinary text.
        {"\u2029\u202F\u2065\u206A\u200D\u061B", "\u2029\u202F\u2065\u206A\u200D\u061B"},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(ListRowText(c.entry), c.row) << c.entry;
}

TEST(ListRow, CutsLongEntriesByCharacters)
{
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // Lengths count characters, not bytes. A three-byte character counts once, a line break
    // removed at the end does not count, and a replaced control counts as its replacement. The 8
    // << 20 repeats make an input of 24 MiB that still yields ListRowLength characters.
    const std::vector<RowCase> cases = {
        {repeat("x", ListRowLength), repeat("x", ListRowLength)},
        {repeat("x", ListRowLength) + "\r\n", repeat("x", ListRowLength)},
        {repeat("x", ListRowLength + 1), repeat("x", ListRowLength) + "\u2026"},
        {repeat("集", 8 << 20), repeat("集", ListRowLength) + "\u2026"},
        {repeat("\u202E", ListRowLength + 5), repeat("\uFFFD", ListRowLength) + "\u2026"},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(ListRowText(c.entry), c.row) << c.entry.size();
}

} // namespace
