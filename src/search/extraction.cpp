/*
 * Builds one pattern from two markers with a lazy group between them, runs it through
 * RegexMatcher, and reads that group's text from the matches.
 */
#include "search/extraction.h"

#include "search/regex_matcher.h"

namespace {

Text MarkerPattern(const Text& left, const Text& right)
{
    return left + Text("(.*?)") + right;
}

} // namespace

void ExtractAll(const Text& left, const Text& right, const Text& subject, TextArray& results)
{
    RegexMatcher matcher;
    matcher.Create(MarkerPattern(left, right), subject);
    int count = matcher.GetMatchCount();
    // Matches count from 1, so a count of 0 appends nothing.
    for (int i = 1; i <= count; ++i)
        results.Append(matcher.GetSubMatchText(i, 1));
}

Text ExtractFirst(const Text& left, const Text& right, const Text& subject)
{
    RegexMatcher matcher;
    matcher.Create(MarkerPattern(left, right), subject);
    return matcher.GetSubMatchText(1, 1);
}
