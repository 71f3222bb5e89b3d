// RegexMatcher with any pattern, subject, replacement and options, and the regular-expression engine's
// linear form of marker patterns against the pattern as written.
// Input: one byte of options (bit 0: case-sensitive, 1: multiline, 2: global), then pattern, subject and
// replacement, separated by the first two zero bytes.

#include "common/code_page.h"
#include "fuzz_support.h"
#include "platform/regex/component_runtime.h"
#include "platform/regex/regex_engine.h"
#include "search/regex_matcher.h"

namespace {

// A pattern that the engine runs in its linear form must find exactly what the pattern as written finds.
void CheckLinearForm(const Text& pattern, const Text& subject, bool ignoreCase, bool multiline, bool global)
{
    const std::u16string units = Gb18030ToUtf16(pattern.View());
    const RegexFlags flags{ignoreCase, multiline};
    const std::shared_ptr<const Regex> linear = Regex::Compile(units, flags, Regex::Rewrite::Allow);
    if (!linear || !linear->IsLinearForm())
        return;
    const std::shared_ptr<const Regex> written = Regex::Compile(units, flags, Regex::Rewrite::Forbid);
    FUZZ_CHECK(written != nullptr);
    FUZZ_CHECK(linear->GroupCount() == written->GroupCount());
    const std::u16string text = Gb18030ToUtf16(subject.View());
    const RegexMatches fast = linear->Match(text, global);
    const RegexMatches slow = written->Match(text, global);
    if (fast.cutShort || slow.cutShort)
        return;
    FUZZ_CHECK(fast.offsets == slow.offsets);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeComponentRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool caseSensitive = data[0] & 1;
    const bool multiline = data[0] & 2;
    const bool global = data[0] & 4;
    const std::vector<std::string_view> pieces = SplitInput(InputBytes(data + 1, size - 1), '\0');
    const Text pattern(pieces[0]);
    const Text subject(pieces.size() > 1 ? pieces[1] : std::string_view());
    const Text replacement(pieces.size() > 2 ? pieces[2] : std::string_view());

    RegexMatcher matcher;
    const bool made = matcher.Create(pattern, subject, caseSensitive, multiline, global);
    const int count = matcher.GetMatchCount();
    FUZZ_CHECK(count >= 0);
    if (!made)
        FUZZ_CHECK(count == 0);
    if (!global)
        FUZZ_CHECK(count <= 1);
    // Texts cross into the object as UTF-16, so a byte that is not valid GB18030 comes back as a substitute.
    const auto roundTrip = [](const Text& text) { return Utf16ToGb18030(Gb18030ToUtf16(text.View())); };
    FUZZ_CHECK(matcher.GetPattern() == roundTrip(pattern));
    const int groups = matcher.GetSubMatchCount();
    FUZZ_CHECK(groups >= 0);
    if (count == 0)
        FUZZ_CHECK(groups == 0);

    // A copy shares the run; every match and group, one past the ends included, reads without harm.
    const RegexMatcher copy(matcher);
    for (int i = 0; i <= count + 1 && i <= 64; ++i) {
        int position = 0;
        const Text whole = copy.GetMatchText(i, &position);
        FUZZ_CHECK(position == -2 || (position >= 0 && static_cast<std::size_t>(position) <= subject.Size()));
        if (i < 1 || i > count)
            FUZZ_CHECK(whole.Empty());
        for (int g = 0; g <= groups + 1 && g <= 16; ++g) {
            const Text group = copy.GetSubMatchText(i, g, &position);
            if (g < 1 || g > groups)
                FUZZ_CHECK(group.Empty());
        }
    }
    const Text replaced = matcher.ReplaceMatches(replacement);
    if (made && count == 0)
        FUZZ_CHECK(replaced == roundTrip(subject));

    CheckLinearForm(pattern, subject, !caseSensitive, multiline, global);
    return 0;
}
