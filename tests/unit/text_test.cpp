/*
 * Checks that Text keeps only the bytes before the first zero byte and joins with +, and that
 * TextArray numbers items from one and returns empty Text outside that range.
 */
#include "common/text.h"

#include <gtest/gtest.h>

TEST(Text, StopsAtTheFirstZeroByte)
{
    // The view spans all five bytes, yet only "ab" is kept.
    EXPECT_EQ(Text(std::string_view("ab\0cd", 5)).Str(), "ab");
    EXPECT_TRUE(Text(std::string_view("\0x", 2)).Empty());
    EXPECT_EQ(Text("ab") + Text("cd"), Text("abcd"));
}

TEST(TextArray, NumbersItemsFromOneAndGivesEmptyTextOutside)
{
    TextArray array;
    array.Append(Text("a"));
    array.Append(Text("b"));
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Item(1), Text("a"));
    EXPECT_EQ(array.Item(2), Text("b"));
    // Index 0 is outside because numbering starts at one.
    EXPECT_TRUE(array.Item(0).Empty());
    EXPECT_TRUE(array.Item(3).Empty());
    array.Clear();
    EXPECT_EQ(array.Count(), 0);
}
