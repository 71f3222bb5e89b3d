#include "common/code_page.h"

#include <gtest/gtest.h>

TEST(CodePage, Utf8ToGb18030FailsAsAWholeOnIllFormedInput)
{
    EXPECT_EQ(Utf8ToGb18030("\xE5\xA4\xA9"), "\xCC\xEC"); // 天
    EXPECT_EQ(Utf8ToGb18030(""), "");
    EXPECT_EQ(Utf8ToGb18030("ab\xFF"), "");                  // invalid byte
    EXPECT_EQ(Utf8ToGb18030("ab\xE5\xA4"), "");              // cut off at the end
    EXPECT_EQ(Utf8ToGb18030("\xF0\x9F\x98\x80").size(), 4u); // beyond GBK, kept by GB18030
}

TEST(CodePage, SubstitutesEachInvalidByteWhenAsked)
{
    EXPECT_EQ(TextToUtf8(Text("a\xFF"
                              "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(TextToUtf8(Text("\x81")), "\xEF\xBF\xBD"); // lead byte cut off at the end
    EXPECT_EQ(TextToUtf8(TextFromUtf8("播放列表")), "播放列表");
}

TEST(CodePage, ACutInsideACharacterTakesOffOnlyThatCharacter)
{
    const struct
    {
        std::string_view text;
        std::string_view kept;
    } cases[] = {
        {"", ""},
        {"ab", "ab"},
        {"a\xE5\xA4\xA9", "a\xE5\xA4\xA9"},         // 天 whole
        {"a\xE5\xA4", "a"},                         // 天 cut after two of its three bytes
        {"a\xE5", "a"},                             // cut after its lead byte
        {"a\xF0\x9F\x98", "a"},                     // a four-byte character cut after three
        {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"}, // whole
        {"a\xC3", "a"},
        {"\xE5\xA4\xA9\xE5\xA4", "\xE5\xA4\xA9"},
        {"a\xA4\xA9", "a\xA4\xA9"}, // continuation bytes without a lead byte stay
        {"a\xFF", "a\xFF"},         // so does a byte that is never UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutCutCharacter(c.text), c.kept) << testing::PrintToString(std::string(c.text));
    }
}
