/*
 * Implements the scripting regular-expression object: RegExpObject keeps three flags and a
 * pattern, compiles the pattern only when the pattern or its flags have changed, and answers
 * "Execute" and "Replace". "Execute" stores the subject and its matches in one shared Run. The
 * match collection, match and group collection objects read that Run by index, so they can stay
 * alive after the call and after each other. None of the result objects accepts a put or a call.
 * "Replace" builds new text from the same matches without keeping them.
 */
#include "platform/regex/script_regexp.h"

#include "platform/regex/regex_engine.h"

#include <cmath>

namespace {

// What one "Execute" found; its collection, matches and group collections share it.
struct Run
{
    std::u16string subject;
    // Begin and End give offsets into subject for a match and group, with group 0 being the whole
    // match.
    RegexMatches matches;
};
using RunRef = std::shared_ptr<const Run>;

// The one argument of "Item" as an index below count.
std::optional<std::size_t> ItemIndex(std::span<const Variant> args, std::size_t count)
{
    if (args.size() != 1)
        return std::nullopt;
    std::optional<double> index = args[0].AsNumber();
    // The negated comparison also rejects NaN, and the floor check rejects fractions. With count
    // 3: 2 gives index 2, while 2.5, 3 and -1 give nothing.
    if (!index || !(*index >= 0) || *index >= static_cast<double>(count) || *index != std::floor(*index))
        return std::nullopt;
    return static_cast<std::size_t>(*index);
}

class ReadOnlyObject : public AutomationObject
{
protected:
    bool DoPut(std::string_view, const Variant&) override { return false; }
    std::optional<Variant> DoCall(std::string_view, std::vector<Variant>&) override { return std::nullopt; }
};

class GroupCollection final : public ReadOnlyObject
{
public:
    GroupCollection(RunRef run, std::size_t match) : run_(std::move(run)), match_(match) {}

protected:
    std::optional<Variant> DoGet(std::string_view member, std::span<const Variant> args) override
    {
        const RegexMatches& matches = run_->matches;
        if (SameName(member, "Count") && args.empty())
            return Variant(static_cast<double>(matches.groupCount));
        if (SameName(member, "Item")) {
            std::optional<std::size_t> index = ItemIndex(args, matches.groupCount);
            if (!index)
                return std::nullopt;
            // Item(0) is the first capture group, so the index is shifted past group 0, the whole
            // match.
            std::size_t begin = matches.Begin(match_, *index + 1);
            // A group that took no part in the match gives the empty value, not empty text.
            if (begin == RegexMatches::Unset)
                return Variant();
            return Variant(run_->subject.substr(begin, matches.End(match_, *index + 1) - begin));
        }
        return std::nullopt;
    }

private:
    RunRef run_;
    std::size_t match_;
};

class MatchObject final : public ReadOnlyObject
{
public:
    MatchObject(RunRef run, std::size_t match) : run_(std::move(run)), match_(match) {}

protected:
    std::optional<Variant> DoGet(std::string_view member, std::span<const Variant> args) override
    {
        if (!args.empty())
            return std::nullopt;
        // match_ is always below the match count, because MatchCollection only builds this object
        // after ItemIndex has checked the index.
        std::size_t begin = run_->matches.Begin(match_, 0);
        if (SameName(member, "Value"))
            return Variant(run_->subject.substr(begin, run_->matches.End(match_, 0) - begin));
        if (SameName(member, "FirstIndex"))
            return Variant(static_cast<double>(begin));
        if (SameName(member, "SubMatches"))
            return Variant(ObjectRef(std::make_shared<GroupCollection>(run_, match_)));
        return std::nullopt;
    }

private:
    RunRef run_;
    std::size_t match_;
};

class MatchCollection final : public ReadOnlyObject
{
public:
    explicit MatchCollection(RunRef run) : run_(std::move(run)) {}

protected:
    std::optional<Variant> DoGet(std::string_view member, std::span<const Variant> args) override
    {
        std::size_t count = run_->matches.Count();
        if (SameName(member, "Count") && args.empty())
            return Variant(static_cast<double>(count));
        if (SameName(member, "Item")) {
            std::optional<std::size_t> index = ItemIndex(args, count);
            if (!index)
                return std::nullopt;
            // Each Item call builds a new MatchObject over the same shared Run.
            return Variant(ObjectRef(std::make_shared<MatchObject>(run_, *index)));
        }
        return std::nullopt;
    }

private:
    RunRef run_;
};

// The replacement text for match i: $1 to $99 (two digits when that group exists), $&, $`, $' and $$; any
// other "$" stands for itself.
void AppendReplacement(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                       const RegexMatches& matches, std::size_t i)
{
    auto appendGroup = [&](std::size_t group) {
        std::size_t begin = matches.Begin(i, group);
        if (begin != RegexMatches::Unset)
            out.append(subject.substr(begin, matches.End(i, group) - begin));
    };
    auto digit = [&](std::size_t at) {
        return at < replacement.size() && replacement[at] >= u'0' && replacement[at] <= u'9'
                   ? std::optional<std::size_t>(replacement[at] - u'0')
                   : std::nullopt;
    };
    for (std::size_t k = 0; k < replacement.size(); ++k) {
        char16_t c = replacement[k];
        // A "$" at the very end has no token after it and is kept as it is.
        if (c != u'$' || k + 1 == replacement.size()) {
            out += c;
            continue;
        }
        char16_t next = replacement[k + 1];
        if (next == u'$') {
            out += u'$';
        } else if (next == u'&') {
            appendGroup(0);
        } else if (next == u'`') {
            // "$`" gives the subject before the match.
            out.append(subject.substr(0, matches.Begin(i, 0)));
        } else if (next == u'\'') {
            // "$'" gives the subject after the match.
            out.append(subject.substr(matches.End(i, 0)));
        } else if (std::optional<std::size_t> first = digit(k + 1)) {
            std::optional<std::size_t> second = digit(k + 2);
            // Two digits are preferred only when that group exists. With 12 groups, "$12" gives
            // group 12. With 5 groups, "$12" gives group 1 followed by a literal "2". "$0" gives
            // "$", and the "0" is copied on the next pass.
            if (second && *first * 10 + *second >= 1 && *first * 10 + *second <= matches.groupCount) {
                appendGroup(*first * 10 + *second);
                k += 2;
            } else if (*first >= 1 && *first <= matches.groupCount) {
                appendGroup(*first);
                ++k;
            } else {
                out += u'$';
            }
            // The digit branches have already advanced k as far as they consumed, so the shared
            // ++k below is skipped.
            continue;
        } else {
            // Only the "$" is written here; the character after it is handled as ordinary text on
            // the next pass.
            out += u'$';
            continue;
        }
        // This step and the loop's own step together move past a two-character token such as "$&".
        ++k;
    }
}

class RegExpObject final : public AutomationObject
{
protected:
    std::optional<Variant> DoGet(std::string_view member, std::span<const Variant> args) override
    {
        if (!args.empty())
            return std::nullopt;
        // The same flag lookup serves both get and put, so they always agree on the three names.
        if (bool* flag = Flag(member))
            return Variant(*flag);
        if (SameName(member, "Pattern"))
            return Variant(pattern_);
        return std::nullopt;
    }

    bool DoPut(std::string_view member, const Variant& value) override
    {
        if (bool* flag = Flag(member)) {
            // A value that gives no boolean makes the put fail and leaves the flag as it was.
            std::optional<bool> b = value.AsBool();
            if (b)
                *flag = *b;
            return b.has_value();
        }
        if (SameName(member, "Pattern") && value.AsText()) {
            pattern_ = *value.AsText();
            return true;
        }
        return false;
    }

    std::optional<Variant> DoCall(std::string_view member, std::vector<Variant>& args) override
    {
        if (SameName(member, "Execute") && args.size() == 1 && args[0].AsText()) {
            std::shared_ptr<const Regex> regex = Compiled();
            // When no compiled pattern comes back, the whole call fails rather than returning an
            // empty collection.
            if (!regex)
                return std::nullopt;
            auto run = std::make_shared<Run>();
            // The subject is held in the Run, so match values can still be read after the argument
            // is gone.
            run->subject = *args[0].TakeText();
            run->matches = regex->Match(run->subject, global_);
            return Variant(ObjectRef(std::make_shared<MatchCollection>(std::move(run))));
        }
        if (SameName(member, "Replace") && args.size() == 2 && args[0].AsText() && args[1].AsText()) {
            std::shared_ptr<const Regex> regex = Compiled();
            if (!regex)
                return std::nullopt;
            const std::u16string& subject = *args[0].AsText();
            RegexMatches matches = regex->Match(subject, global_);
            std::u16string out;
            // copied marks the end of the previous match, and the text between matches is copied
            // unchanged. For example, with "abcabc", pattern "b", Global and "X", the loop appends
            // "a" then X (copied 2), then "ca" then X (copied 5), and the tail gives "aXcaXc".
            std::size_t copied = 0;
            for (std::size_t i = 0; i < matches.Count(); ++i) {
                out.append(subject, copied, matches.Begin(i, 0) - copied);
                AppendReplacement(out, *args[1].AsText(), subject, matches, i);
                copied = matches.End(i, 0);
            }
            out.append(subject, copied);
            return Variant(std::move(out));
        }
        return std::nullopt;
    }

private:
    bool* Flag(std::string_view member)
    {
        if (SameName(member, "IgnoreCase"))
            return &ignoreCase_;
        if (SameName(member, "Multiline"))
            return &multiline_;
        if (SameName(member, "Global"))
            return &global_;
        return nullptr;
    }

    // The compiled pattern, kept while pattern and options stay the same.
    std::shared_ptr<const Regex> Compiled()
    {
        // Global is not part of the cache key, because it is passed to Match instead of to
        // Compile.
        RegexFlags flags{ignoreCase_, multiline_};
        if (!compiled_ || compiledPattern_ != pattern_ || compiledFlags_.ignoreCase != flags.ignoreCase ||
            compiledFlags_.multiline != flags.multiline) {
            compiled_ = Regex::Compile(pattern_, flags);
            compiledPattern_ = pattern_;
            compiledFlags_ = flags;
        }
        return compiled_;
    }

    bool ignoreCase_ = false;
    bool multiline_ = false;
    bool global_ = false;
    std::u16string pattern_;

    std::shared_ptr<const Regex> compiled_;
    std::u16string compiledPattern_;
    RegexFlags compiledFlags_;
};

} // namespace

// The new object starts with all three flags false and an empty pattern.
ObjectRef CreateScriptRegExp()
{
    return std::make_shared<RegExpObject>();
}
