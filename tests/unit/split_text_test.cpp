#include "common/code_page.h"
#include "shell/split_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Fields(const TextArray& array)
{
    std::vector<std::string> fields;
    for (int n = 1; n <= array.Count(); ++n)
        fields.push_back(array.Item(n).Str());
    return fields;
}

std::string Gbk(const char* utf8)
{
    return TextFromUtf8(utf8).Str();
}

struct SplitCase
{
    std::string text;
    std::string delimiter;
    std::optional<int> maximum;
    std::vector<std::string> fields;
};

TEST(SplitText, SplitsAsTheTableSays)
{
    const std::string d = "| |";
    const std::string label = Gbk("播放地址");
    const std::vector<SplitCase> cases = {
        {"t" + d + label + d + "u", d, std::nullopt, {"t", label, "u"}},
        {d + label + d + "u", d, std::nullopt, {"", label, "u"}},
        {"a" + d + d + "b", d, std::nullopt, {"a", "", "b"}},
        {"a" + d + "b" + d, d, std::nullopt, {"a", "b"}},
        {"", d, std::nullopt, {}},
        {d, d, std::nullopt, {""}},
        // The scan resumes after the whole delimiter: the last byte of a match never starts another.
        {"aaa", "aa", std::nullopt, {"", "a"}},
        {"ab", "abc", std::nullopt, {"ab"}},
        // Maximum: the rest after the last wanted field is dropped; 0 or below gives nothing.
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a,b,c", ",", 1, {"a"}},
        {"a,b,c", ",", 5, {"a", "b", "c"}},
        {"a,b,c", ",", 0, {}},
        {"a,b,c", ",", -3, {}},
        // An empty delimiter gives the whole text, whatever the maximum.
        {"a,b", "", std::nullopt, {"a,b"}},
        {"a,b", "", 7, {"a,b"}},
        // 0x81 0x7C is one character: its "|" does not start the delimiter.
        {"a\x81| |b", d, std::nullopt, {"a\x81| |b"}},
        {"a\x81|" + d + "b", d, std::nullopt, {"a\x81|", "b"}},
        // A lead byte at the very end ends the scan and stays in the last field.
        {"a,\x81", ",", std::nullopt, {"a", "\x81"}},
        {"\x81", ",", std::nullopt, {"\x81"}},
    };
    for (const SplitCase& c : cases) {
        const TextArray fields = c.maximum ? SplitText(Text(c.text), Text(c.delimiter), *c.maximum)
                                           : SplitText(Text(c.text), Text(c.delimiter));
        EXPECT_EQ(Fields(fields), c.fields) << "text \"" << c.text << "\", delimiter \"" << c.delimiter << "\"";
    }
}

TEST(SplitText, DelimiterDefaultsToComma)
{
    EXPECT_EQ(Fields(SplitText(Text("x,y| |z"))), (std::vector<std::string>{"x", "y| |z"}));
}

// A four-byte GB18030 character is scanned as two double-byte ones. That is still exact: its second and
// fourth bytes are digits 0x30-0x39, which the scan steps over, so a delimiter made of them never matches
// inside the character, and its first and third bytes are not ASCII.
TEST(SplitText, FourByteCharacterNextToDelimiterStaysWhole)
{
    const std::string grin = Gbk("😀");
    ASSERT_EQ(grin, "\x94\x39\xfc\x36");
    EXPECT_EQ(Fields(SplitText(Text(grin + "| |" + grin), Text("| |"))), (std::vector<std::string>{grin, grin}));
    // "6" is the character's last byte: found only after it, where it is a character of its own.
    EXPECT_EQ(Fields(SplitText(Text(grin + "6a"), Text("6"))), (std::vector<std::string>{grin, "a"}));
    EXPECT_EQ(Fields(SplitText(Text("9" + grin + "9"), Text("9"))), (std::vector<std::string>{"", grin}));
}

} // namespace
