#include "common/code_page.h"
#include "search/search_term_encoding.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase
{
    Text term;
    const char* encoded;
};

TEST(EncodeSearchTerm, EncodesUtf8BytesWithSingleDigitEscapesBelow0x10)
{
    const EncodingCase cases[] = {
        // The UTF-8 form's terminating zero byte is no part of the address: no "%0" at the end.
        {TextFromUtf8("天龙八部"), "%E5%A4%A9%E9%BE%99%E5%85%AB%E9%83%A8"},
        {TextFromUtf8("24小时"), "24%E5%B0%8F%E6%97%B6"},
        {Text("Friends 2"), "Friends%202"},
        {Text("a-b_c.d~e"), "a%2Db%5Fc%2Ed%7Ee"},
        {Text("a\tb"), "a%9b"},
        {Text("a\nb"), "a%Ab"},
        {Text("%E5"), "%25E5"},
        {Text("AZaz09*+/"), "AZaz09%2A%2B%2F"},
        {Text(""), ""},
        {Text("a\xFF"
              "b"),
         "a%EF%BF%BDb"},                         // not GBK: becomes U+FFFD, encoded like any character
        {Text("\x81"), "%EF%BF%BD"},             // a lead byte cut off at the end
        {Text("\x84\x31\xA4\x37"), "%EF%BF%BD"}, // GB18030's own four-byte form of U+FFFD
    };
    for (const EncodingCase& c : cases)
        EXPECT_EQ(EncodeSearchTerm(c.term).Str(), c.encoded) << "term bytes: " << c.term.Str();
}

TEST(IntermediateForms, ConvertWholeUnitsAndReplaceLoneSurrogates)
{
    EXPECT_EQ(AnsiToUtf16(Text()), Bytes());
    EXPECT_EQ(AnsiToUtf8(Text()), Bytes());
    EXPECT_EQ(Utf16ToUtf8(Bytes()), Bytes());
    EXPECT_EQ(Utf16ToUtf8(Bytes("a\0\0\0x", 5)), Bytes("a\0", 2));                // a last odd byte is not a unit
    EXPECT_EQ(Utf16ToUtf8(Bytes("\x3D\xD8\0\0", 4)), Bytes("\xEF\xBF\xBD\0", 4)); // lone surrogate
    EXPECT_EQ(Utf16ToUtf8(Bytes("\x3D\xD8\x00\xDE\0\0", 6)), Bytes("\xF0\x9F\x98\x80\0", 5)); // a pair
}

} // namespace
