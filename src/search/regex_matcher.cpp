#include "search/regex_matcher.h"

#include "common/code_page.h"

#include <cmath>
#include <limits>

namespace {

std::optional<Variant> Read(const ObjectRef& object, std::string_view member, std::span<const Variant> args = {})
{
    return object ? object->Get(member, args) : std::nullopt;
}

ObjectRef ReadObject(const ObjectRef& object, std::string_view member, std::span<const Variant> args = {})
{
    std::optional<Variant> value = Read(object, member, args);
    return value ? value->AsObject() : nullptr;
}

Text ReadText(const ObjectRef& object, std::string_view member, std::span<const Variant> args = {})
{
    std::optional<Variant> value = Read(object, member, args);
    const std::u16string* text = value ? value->AsText() : nullptr;
    return text ? Utf16ToGb18030(*text) : Text();
}

// A number read as an int, truncated towards zero; 0 when the read fails or the value does not fit.
int ReadInt(const ObjectRef& object, std::string_view member)
{
    std::optional<Variant> value = Read(object, member);
    std::optional<double> number = value ? value->AsNumber() : std::nullopt;
    if (!number || !(std::abs(*number) < std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(*number);
}

// Compares one character at a time so that the trail byte of a two-byte character is never case-folded.
bool MatchesAt(std::string_view subject, std::size_t at, std::string_view text, bool ignoreCase)
{
    if (subject.size() - at < text.size())
        return false;
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto want = static_cast<unsigned char>(text[i]);
        auto have = static_cast<unsigned char>(subject[at + i]);
        if (want >= 0x80 && i + 1 < text.size()) {
            if (want != have || text[i + 1] != subject[at + i + 1])
                return false;
            ++i;
        } else if (ignoreCase ? fold(want) != fold(have) : want != have) {
            return false;
        }
    }
    return true;
}

} // namespace

RegexMatcher::~RegexMatcher()
{
    Expression.reset();
    Subject = Text();
    Matches.reset();
}

RegexMatcher::RegexMatcher(const RegexMatcher& other)
    : Expression(other.Expression), Matches(other.Matches), Subject(other.Subject)
{}

bool RegexMatcher::Create(const Text& pattern, const Text& subject, bool caseSensitive, bool multiline, bool global)
{
    Expression.reset();
    Expression = CreateAutomationObject("VBScript.RegExp");
    if (Expression) {
        Expression->Put("IgnoreCase", Variant(!caseSensitive));
        Expression->Put("Multiline", Variant(multiline));
        Expression->Put("Singleline", Variant(true)); // the object has no such member; the write fails harmlessly
        Expression->Put("Global", Variant(global));
        Expression->Put("Pattern", Variant(Gb18030ToUtf16(pattern.View())));
    }
    Matches.reset();
    if (Expression) {
        std::vector<Variant> args(1);
        args[0] = Variant(Gb18030ToUtf16(subject.View()));
        std::optional<Variant> result = Expression->Call("Execute", std::move(args));
        if (result)
            Matches = result->AsObject();
    }
    Subject = subject;
    return Matches != nullptr;
}

Text RegexMatcher::GetPattern() const
{
    return ReadText(Expression, "Pattern");
}

Text RegexMatcher::ReplaceMatches(const Text& replacement) const
{
    if (!Expression)
        return Text();
    std::vector<Variant> args(2);
    args[0] = Variant(Gb18030ToUtf16(Subject.View()));
    args[1] = Variant(Gb18030ToUtf16(replacement.View()));
    std::optional<Variant> result = Expression->Call("Replace", std::move(args));
    const std::u16string* text = result ? result->AsText() : nullptr;
    return text ? Utf16ToGb18030(*text) : Text();
}

int RegexMatcher::GetMatchCount() const
{
    return ReadInt(Matches, "Count");
}

ObjectRef RegexMatcher::MatchObject(int match) const
{
    Variant index(static_cast<double>(match) - 1);
    return ReadObject(Matches, "Item", {&index, 1});
}

Text RegexMatcher::GetMatchText(int match, int* position) const
{
    ObjectRef matchObject = MatchObject(match);
    Text text = ReadText(matchObject, "Value");
    if (position)
        *position = FindInSubject(text, matchObject);
    return text;
}

Text RegexMatcher::GetSubMatchText(int match, int group, int* position) const
{
    ObjectRef matchObject = MatchObject(match);
    Variant index(static_cast<double>(group) - 1);
    Text text = ReadText(ReadObject(matchObject, "SubMatches"), "Item", {&index, 1});
    if (position)
        *position = FindInSubject(text, matchObject);
    return text;
}

int RegexMatcher::GetSubMatchCount() const
{
    return ReadInt(ReadObject(MatchObject(1), "SubMatches"), "Count");
}

// FirstIndex counts UTF-16 units while Subject counts bytes, and a byte offset is never smaller than the
// unit offset, so the search starts one before it and takes the first occurrence from there.
int RegexMatcher::FindInSubject(const Text& text, const ObjectRef& matchObject) const
{
    std::size_t start = static_cast<std::size_t>(std::max(ReadInt(matchObject, "FirstIndex") - 1, 0));
    std::string_view subject = Subject.View();
    if (start >= subject.size())
        return -2;
    if (text.Empty())
        return 0;
    std::optional<Variant> ignoreCase = Read(Expression, "IgnoreCase");
    bool fold = ignoreCase && ignoreCase->AsBool().value_or(false);
    for (std::size_t at = start; at < subject.size(); at += static_cast<unsigned char>(subject[at]) >= 0x80 ? 2 : 1) {
        if (MatchesAt(subject, at, text.View(), fold))
            return static_cast<int>(at);
    }
    return -2;
}
