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
