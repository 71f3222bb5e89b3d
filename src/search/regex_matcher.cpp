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

// The bytes of the GB18030 character that starts at the offset, and the UTF-16 units that it takes: one byte below
// 0x80, four when a digit follows the lead byte (two units from lead 0x90 on, beyond the basic plane), else two.
struct CharacterSize
{
    std::size_t bytes;
    int units;
};

CharacterSize CharacterAt(std::string_view subject, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(subject[at]);
    if (lead < 0x80 || at + 1 >= subject.size())
        return {1, 1};
    const auto second = static_cast<unsigned char>(subject[at + 1]);
    if (second >= 0x30 && second <= 0x39 && at + 3 < subject.size())
        return {4, lead >= 0x90 ? 2 : 1};
    return {2, 1};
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
    expression_.reset();
    subject_ = Text();
    matches_.reset();
}

RegexMatcher::RegexMatcher(const RegexMatcher& other)
    : expression_(other.expression_), matches_(other.matches_), subject_(other.subject_)
{}

bool RegexMatcher::Create(const Text& pattern, const Text& subject, bool caseSensitive, bool multiline, bool global)
{
    expression_.reset();
    expression_ = CreateAutomationObject("VBScript.RegExp");
    if (expression_) {
        expression_->Put("IgnoreCase", Variant(!caseSensitive));
        expression_->Put("Multiline", Variant(multiline));
        expression_->Put("Singleline", Variant(true)); // the object has no such member; the write fails harmlessly
        expression_->Put("Global", Variant(global));
        expression_->Put("Pattern", Variant(Gb18030ToUtf16(pattern.View())));
    }
    matches_.reset();
    if (expression_) {
        std::vector<Variant> args(1);
        args[0] = Variant(Gb18030ToUtf16(subject.View()));
        std::optional<Variant> result = expression_->Call("Execute", std::move(args));
        if (result)
            matches_ = result->AsObject();
    }
    subject_ = subject;
    return matches_ != nullptr;
}

Text RegexMatcher::GetPattern() const
{
    return ReadText(expression_, "Pattern");
}

Text RegexMatcher::ReplaceMatches(const Text& replacement) const
{
    if (!expression_)
        return Text();
    std::vector<Variant> args(2);
    args[0] = Variant(Gb18030ToUtf16(subject_.View()));
    args[1] = Variant(Gb18030ToUtf16(replacement.View()));
    std::optional<Variant> result = expression_->Call("Replace", std::move(args));
    const std::u16string* text = result ? result->AsText() : nullptr;
    return text ? Utf16ToGb18030(*text) : Text();
}

int RegexMatcher::GetMatchCount() const
{
    return ReadInt(matches_, "Count");
}

ObjectRef RegexMatcher::MatchObject(int match) const
{
    Variant index(static_cast<double>(match) - 1);
    return ReadObject(matches_, "Item", {&index, 1});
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

int RegexMatcher::FindInSubject(const Text& text, const ObjectRef& matchObject) const
{
    // FirstIndex counts UTF-16 units while the subject counts bytes: the search starts at the character one before the
    // match's first unit and takes the first occurrence from there, a character at a time.
    const std::string_view subject = subject_.View();
    const int startUnit = std::max(ReadInt(matchObject, "FirstIndex") - 1, 0);
    std::size_t start = 0;
    for (int unit = 0; unit < startUnit && start < subject.size();) {
        const CharacterSize character = CharacterAt(subject, start);
        start += character.bytes;
        unit += character.units;
    }
    if (start >= subject.size())
        return -2;
    if (text.Empty())
        return 0;
    std::optional<Variant> ignoreCase = Read(expression_, "IgnoreCase");
    bool fold = ignoreCase && ignoreCase->AsBool().value_or(false);
    for (std::size_t at = start; at < subject.size(); at += CharacterAt(subject, at).bytes) {
        if (MatchesAt(subject, at, text.View(), fold))
            return static_cast<int>(at);
    }
    return -2;
}
