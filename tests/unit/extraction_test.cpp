/*
 * Tests ExtractAll and ExtractFirst, which pull the text between a left and a right marker out of
 * a page, and RegexMatcher, the regular-expression wrapper they use. Tests write markers and pages
 * in UTF-8 and turn them into the program's GB18030 Text with T, and Utf8Items turns results back
 * for comparison. The matcher tests pin how match and group indexes count, how byte positions are
 * found past two-byte characters, what each flag changes, what a refused pattern leaves, and that
 * a copy keeps its own run once either side creates again.
 */
#include "common/code_page.h"
#include "platform/regex/component_runtime.h"
#include "search/extraction.h"
#include "search/regex_matcher.h"

#include <gtest/gtest.h>

namespace {

// Tests write texts in UTF-8; the program's Text is GB18030.
Text T(const char* utf8)
{
    return TextFromUtf8(utf8);
}

// Converts each result back to UTF-8 in order, so results compare directly with a vector of
// strings.
std::vector<std::string> Utf8Items(const TextArray& array)
{
    std::vector<std::string> items;
    for (const Text& text : array)
        items.push_back(TextToUtf8(text));
    return items;
}

// In one row, found lists every ExtractAll result in page order. Its first item, or empty text, is
// what ExtractFirst must return.
struct ExtractionCase
{
    const char* name;
    const char* subject;
    const char* left;
    const char* right;
    std::vector<std::string> found;
};

TEST(Extraction, TakesTheShortestTextBetweenMarkersOnOneLine)
{
    // Markers are regular expressions matched ignoring case. The text between them is the shortest
    // possible and must lie on the same line as its left marker, and a right marker used by one
    // match cannot start the next. When the left marker has a group of its own, that group is what
    // comes back, and a pattern that does not compile gives nothing.
    const ExtractionCase cases[] = {
        {"no left marker", "hello <b>x</b>", "<a>", "</a>", {}},
        {"in page order, two-byte text", "<td>天龙</td><td>八部</td>", "<td>", "</td>", {"天龙", "八部"}},
        {"markers ignore case", "<A HREF='u1'>", "<a href='", "'>", {"u1"}},
        {"adjacent markers", "x<a></a>y", "<a>", "</a>", {""}},
        {"double right marker", "<a>x</a>y</a>", "<a>", "</a>", {"x"}},
        {"double left marker", "<a>x<a>y</a>", "<a>", "</a>", {"x<a>y"}},
        {"right marker only on a later line", "<a>x\ny</a>", "<a>", "</a>", {}},
        {"later left marker on the right marker's line", "<a>x\n<a>y</a>", "<a>", "</a>", {"y"}},
        {"a right marker taken by one match cannot start the next", "</a>1</a>2</a>", "</a>", "</a>", {"1"}},
        {"a full stop matches any character but a line feed",
         "id_1.html id_2Xhtml id_3\nhtml",
         "id_",
         ".html",
         {"1", "2"}},
        {"the site's episode markers, tabs and all",
         "\t\t\t<li><a href=\"http://v.youku.com/v_show/id_XM1.html\" title=\"T1\" charset=\"\n"
         "\t\t\t<li><a href=\"http://v_youku.com/v_show/id_XM2.html\" title=\"T2\" charset=\"",
         "\t\t\t<li><a href=\"http://v.youku.com/v_show/id_",
         ".html\" title=\"",
         {"XM1", "XM2"}},
        {"empty right marker", "<a>x <a>y", "<a>", "", {"", ""}},
        {"a group in the left marker is group 1", "<b>x</", "<(a|b)>", "</", {"b"}},
        {"unbalanced parenthesis", "<a(x>", "<a(", ">", {}},
    };
    for (const ExtractionCase& c : cases) {
        TextArray results;
        ExtractAll(T(c.left), T(c.right), T(c.subject), results);
        EXPECT_EQ(Utf8Items(results), c.found) << c.name;
        EXPECT_EQ(TextToUtf8(ExtractFirst(T(c.left), T(c.right), T(c.subject))), c.found.empty() ? "" : c.found[0])
            << c.name;
    }
}

TEST(Extraction, KeepsWhatResultsHeldInFront)
{
    TextArray results;
    for (const char* old : {"o1", "o2", "o3"})
        results.Append(Text(old));
    // The new results go after o1 to o3 and replace none of them.
    ExtractAll(Text("<b>"), Text("</b>"), Text("<b>n1</b><b>n2</b>"), results);
    EXPECT_EQ(Utf8Items(results), (std::vector<std::string>{"o1", "o2", "o3", "n1", "n2"}));
}

// A page is untrusted: a line full of left markers and no right marker must end, with nothing found on it
// and the next line still read.
TEST(Extraction, LongLineOfLeftMarkersWithoutRightMarkerGivesNothingAndReturns)
{
    const std::string left = "\t\t\t<li><a href=\"http://v.youku.com/v_show/id_";
    std::string page;
    // This builds 100000 left markers on one line with no right marker, followed by the only
    // complete pair on the next line.
    for (int i = 0; i < 100000; ++i)
        page += left + "XM" + std::to_string(i);
    page += "\n" + left + "last.html\" title=\"";
    TextArray results;
    ExtractAll(Text(left), Text(".html\" title=\""), Text(page), results);
    EXPECT_EQ(Utf8Items(results), std::vector<std::string>{"last"});

    // Cutting off the last line leaves only the line of markers, so ExtractFirst must come back
    // empty.
    page.resize(page.rfind('\n'));
    EXPECT_TRUE(ExtractFirst(Text(left), Text(".html\" title=\""), Text(page)).Empty());
}

TEST(Extraction, NothingIsFoundBeforeTheComponentRuntimeIsInitialized)
{
    // Every call below runs with the runtime torn down. It is set up again before the checks so
    // that later tests find it as the global environment left it.
    UninitializeComponentRuntime();
    TextArray results;
    results.Append(Text("kept"));
    ExtractAll(Text("<a>"), Text("</a>"), Text("<a>x</a>"), results);
    Text first = ExtractFirst(Text("<a>"), Text("</a>"), Text("<a>x</a>"));
    RegexMatcher matcher;
    bool created = matcher.Create(Text("<a>(.*?)</a>"), Text("<a>x</a>"));
    InitializeComponentRuntime();

    // Nothing was appended, the failed Create kept no pattern, and it left no matches behind.
    EXPECT_EQ(Utf8Items(results), std::vector<std::string>{"kept"});
    EXPECT_TRUE(first.Empty());
    EXPECT_FALSE(created);
    EXPECT_EQ(matcher.GetMatchCount(), 0);
    EXPECT_TRUE(matcher.GetPattern().Empty());
    EXPECT_TRUE(matcher.GetMatchText(1).Empty());
}

TEST(RegexMatcher, ReadsMatchesAndGroupsWithTheirBytePositions)
{
    struct Case
    {
        const char* subject;
        int match;
        int group; // 0: the whole match
        const char* text;
        int position;
    };
    // "<a>(.*?)</a>" over each subject, letters ignoring case. A group's position is searched from the character one
    // before its match's FirstIndex; an empty text counts as found at 0 while that start is inside the subject.
    const Case cases[] = {
        {"ab<a>x</a>", 1, 0, "<a>x</a>", 2},
        {"ab<a>x</a>", 1, 1, "x", 5},
        {"ab<a>x</a>", 0, 0, "", 0},
        {"ab<a>x</a>", -1, 0, "", 0},
        {"ab<a>x</a>", 2, 0, "", 0},
        {"ab<a>x</a>", 1, 2, "", 0},
        {"ab<a>x</a>", 1, -1, "", 0},
        {"ab<a>x</a>", 2, 1, "", 0},
        {"天<a>x</a>", 1, 0, "<a>x</a>", 2}, // FirstIndex 1 counts units; the position counts bytes
        {"天<a>x</a>", 1, 1, "x", 5},
        {"天龙<a>八</a>", 1, 1, "八", 7},
        {"x<a>x</a>", 1, 1, "x", 0}, // the first occurrence from one before the match
        // Two two-byte characters before the match: its start in bytes is past the unit count by two.
        {"天天<a>x</a>", 1, 0, "<a>x</a>", 4},
        {"a天天<a>x</a>", 1, 0, "<a>x</a>", 5},
        {"天龙<a>八</a>", 1, 0, "<a>八</a>", 4},
        {"天天<a>x</a>", 1, 1, "x", 7},
    };
    for (const Case& c : cases) {
        RegexMatcher matcher;
        ASSERT_TRUE(matcher.Create(Text("<a>(.*?)</a>"), T(c.subject)));
        // 12345 shows that every out-of-range index still overwrites the position, with 0.
        int position = 12345;
        Text text = c.group == 0 ? matcher.GetMatchText(c.match, &position)
                                 : matcher.GetSubMatchText(c.match, c.group, &position);
        EXPECT_EQ(TextToUtf8(text), c.text) << c.subject << " " << c.match << "/" << c.group;
        // Take 天天<a>x</a>: the match starts at unit 2 but byte 4, because each 天 takes two bytes.
        // Group 1 is searched from the character before the match, at byte 2, and x is found at
        // byte 4 + 3 = 7.
        EXPECT_EQ(position, c.position) << c.subject << " " << c.match << "/" << c.group;
    }
}

TEST(RegexMatcher, PositionSearchStepsOverTwoByteCharactersAndFoldsCaseOnlyWhenIgnoringIt)
{
    // 0x81 0x41 is one two-byte character whose trail byte reads as "A" on its own.
    const Text subject("\x81"
                       "Aab");
    struct Case
    {
        bool caseSensitive;
        const char* pattern;
        int position;
    };
    // Reading byte by byte and ignoring case, the trail byte would pass for a at 1. Stepping over
    // the whole two-byte character finds a at 2, and b one further at 3.
    const Case cases[] = {{false, "a", 2}, {true, "a", 2}, {false, "b", 3}};
    for (const Case& c : cases) {
        RegexMatcher matcher;
        ASSERT_TRUE(matcher.Create(Text(c.pattern), subject, c.caseSensitive));
        int position = 0;
        matcher.GetMatchText(1, &position);
        EXPECT_EQ(position, c.position) << c.pattern;
    }

    RegexMatcher cased;
    ASSERT_TRUE(cased.Create(Text("b"), Text("Bb"), true));
    int position = 0;
    // Case-sensitive, the search from the character before the match skips B and finds b at 1.
    EXPECT_EQ(cased.GetMatchText(1, &position).Str(), "b");
    EXPECT_EQ(position, 1);
    RegexMatcher folding;
    ASSERT_TRUE(folding.Create(Text("b"), Text("Bb")));
    EXPECT_EQ(folding.GetMatchText(2, &position).Str(), "b");
    // Folding case, the second match is searched from 0, and B already counts, so the position is
    // 0.
    EXPECT_EQ(position, 0); // "B" before it compares equal when IgnoreCase reads true

    RegexMatcher emptySubject;
    ASSERT_TRUE(emptySubject.Create(Text("x*"), Text()));
    // x* matches the empty subject once, and the match text is empty.
    EXPECT_EQ(emptySubject.GetMatchCount(), 1);
    EXPECT_TRUE(emptySubject.GetMatchText(1, &position).Empty());
    EXPECT_EQ(position, -2); // the search would start at the end of the subject
}

TEST(RegexMatcher, FlagsCountsAndRepeatedRuns)
{
    RegexMatcher matcher;
    EXPECT_TRUE(matcher.GetPattern().Empty());
    EXPECT_TRUE(matcher.ReplaceMatches(Text("x")).Empty());
    EXPECT_EQ(matcher.GetMatchCount(), 0);
    EXPECT_EQ(matcher.GetSubMatchCount(), 0);

    EXPECT_TRUE(matcher.Create(Text("<a>(.*?)</a>"), Text("<A>x</A>"), true));
    // With case sensitivity on, <A>x</A> gives no match, so there are no groups either.
    EXPECT_EQ(matcher.GetMatchCount(), 0);
    EXPECT_EQ(matcher.GetSubMatchCount(), 0);

    EXPECT_TRUE(matcher.Create(Text("<(a)>(.*?)</a>"), T("<a>x</a><A>天</A>")));
    // Ignoring case, which is the default, both the <a> pair and the <A> pair match.
    EXPECT_EQ(matcher.GetMatchCount(), 2);
    EXPECT_EQ(matcher.GetSubMatchCount(), 2);
    EXPECT_EQ(matcher.GetPattern(), Text("<(a)>(.*?)</a>"));
    // Each match is replaced by the template, where $2 takes the second group and $$ a single
    // dollar. Without a template the result is empty.
    EXPECT_EQ(TextToUtf8(matcher.ReplaceMatches(T("[$2$$]"))), "[x$][天$]");
    EXPECT_EQ(TextToUtf8(matcher.ReplaceMatches()), "");

    EXPECT_TRUE(matcher.Create(Text("<a>(.*?)</a>"), Text("<a>1</a><a>2</a>"), false, true, false));
    // These three flags count only the first of the two matches.
    EXPECT_EQ(matcher.GetMatchCount(), 1);

    EXPECT_TRUE(matcher.Create(Text("^b"), Text("a\nb"), false, false));
    // With the fourth argument false, ^ matches only at the subject's start. By default it also
    // matches after the line feed.
    EXPECT_EQ(matcher.GetMatchCount(), 0);
    EXPECT_TRUE(matcher.Create(Text("^b"), Text("a\nb")));
    EXPECT_EQ(matcher.GetMatchCount(), 1);

    // A refused pattern drops the previous matches but keeps the new expression and subject.
    EXPECT_FALSE(matcher.Create(Text("<a(>"), Text("<a(>")));
    // The failed Create clears the matches and the replacement output but keeps the refused
    // pattern.
    EXPECT_EQ(matcher.GetMatchCount(), 0);
    EXPECT_TRUE(matcher.GetMatchText(1).Empty());
    EXPECT_EQ(matcher.GetPattern(), Text("<a(>"));
    EXPECT_TRUE(matcher.ReplaceMatches(Text("x")).Empty());
}

TEST(RegexMatcher, CopySharesTheRunUntilEitherCreatesAgain)
{
    RegexMatcher original;
    ASSERT_TRUE(original.Create(Text("(a)"), Text("aa")));
    RegexMatcher copy(original);
    // The copy reads the original's matches.
    EXPECT_EQ(copy.GetMatchCount(), 2);
    EXPECT_EQ(copy.ReplaceMatches(Text("b")), Text("bb"));
    ASSERT_TRUE(copy.Create(Text("x"), Text("x")));
    EXPECT_EQ(copy.GetMatchCount(), 1);
    // Creating again on the copy leaves the original's run untouched.
    EXPECT_EQ(original.GetMatchCount(), 2);
    EXPECT_EQ(original.GetPattern(), Text("(a)"));
}

} // namespace
