#include "platform/regex/regex_engine.h"

#include <random>

#include <gtest/gtest.h>

namespace {

// Every match's whole span and group 1, as comparable tuples.
std::vector<std::size_t> Spans(const RegexMatches& matches)
{
    std::vector<std::size_t> spans;
    for (std::size_t i = 0; i < matches.Count(); ++i)
        for (std::size_t g = 0; g <= 1; ++g)
            spans.insert(spans.end(), {matches.Begin(i, g), matches.End(i, g)});
    return spans;
}

TEST(Regex, LinearFormIsUsedOnlyForLiteralOrDotMarkersAroundTheLazyGroup)
{
    const std::pair<std::u16string, bool> cases[] = {
        {u"<a href='(.*?)' site", true},
        {u"id_.html(.*?).html\" title=\"", true},
        {u"(.*?)", true},
        {u"a?(.*?)b", false},     // a quantifier in a marker
        {u"a(.*?)b|c", false},    // an alternative outside the markers
        {u"\\.(.*?)b", false},    // an escape
        {u"a\n(.*?)b", false},    // a marker spanning a line feed
        {u"(a)(.*?)b", false},    // a group of the left marker's own
        {u"a(.*?)b(.*?)c", false} // a second lazy group
    };
    for (const auto& [pattern, linear] : cases) {
        auto regex = Regex::Compile(pattern, {});
        ASSERT_TRUE(regex);
        EXPECT_EQ(regex->IsLinearForm(), linear) << std::string(pattern.begin(), pattern.end());
    }
}

// The linear form must find exactly what the pattern as written finds: random markers over random subjects
// drawn from a small alphabet, so that markers overlap, repeat, meet line feeds and differ in case.
TEST(Regex, LinearFormFindsTheSameMatchesAsThePatternAsWritten)
{
    std::mt19937 random(20240613);
    const std::u16string alphabet = u"abAB.\n\r天";
    auto draw = [&](std::size_t maxLength, bool allowLineFeed) {
        std::u16string text(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), u'a');
        for (char16_t& c : text) {
            do
                c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
            while (c == u'\n' && !allowLineFeed);
        }
        return text;
    };
    int compared = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        std::u16string pattern = draw(3, false) + u"(.*?)" + draw(3, false);
        RegexFlags flags{iteration % 2 == 0, iteration % 3 == 0};
        auto linear = Regex::Compile(pattern, flags);
        auto plain = Regex::Compile(pattern, flags, Regex::Rewrite::Forbid);
        ASSERT_TRUE(linear && plain);
        ASSERT_TRUE(linear->IsLinearForm());
        ASSERT_FALSE(plain->IsLinearForm());
        ASSERT_EQ(linear->GroupCount(), 1u);
        for (int s = 0; s < 5; ++s) {
            std::u16string subject = draw(40, true);
            bool global = s != 0;
            RegexMatches expected = plain->Match(subject, global);
            RegexMatches actual = linear->Match(subject, global);
            ASSERT_EQ(Spans(actual), Spans(expected)) << "iteration " << iteration << " subject " << s;
            compared += static_cast<int>(expected.Count());
        }
    }
    EXPECT_GT(compared, 10000); // the subjects really did produce matches to compare
}

// Work limits turn a pattern that would take exponential time into "no match", and a pattern too deep for the
// JIT stack is retried by the interpreter instead of failing.
TEST(Regex, HostilePatternsEndWithinTheLimits)
{
    auto exponential = Regex::Compile(u"(x+x+)+[yz]", {}); // a class, so no required-character shortcut
    ASSERT_TRUE(exponential);
    RegexMatches none = exponential->Match(std::u16string(5000, u'x'), true);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_TRUE(none.cutShort);

    auto deep = Regex::Compile(u"(a|b)*c", {});
    ASSERT_TRUE(deep);
    RegexMatches one = deep->Match(std::u16string(100000, u'a') + u"c", true);
    EXPECT_FALSE(one.cutShort);
    ASSERT_EQ(one.Count(), 1u);
    EXPECT_EQ(one.End(0, 0), 100001u);
}

} // namespace
