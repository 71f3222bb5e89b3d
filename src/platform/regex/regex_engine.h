#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The engine behind the scripting regular-expression object: PCRE2 on UTF-16 units with the JIT, ECMAScript
// matching rules, and bounded work, since the subjects are untrusted web pages.

struct RegexFlags
{
    bool ignoreCase = false;
    bool multiline = false; // ^ and $ also next to line feeds; otherwise only at the ends of the subject
};

// The matches of one run. Offsets count UTF-16 units of the subject.
struct RegexMatches
{
    static constexpr std::size_t Unset = std::numeric_limits<std::size_t>::max();

    std::size_t groupCount = 0;       // capturing groups of the pattern
    std::vector<std::size_t> offsets; // per match: begin and end of the whole match, then of each group
    bool cutShort = false;            // a work limit ended the run; the matches before it are kept

    std::size_t Count() const { return offsets.size() / Stride(); }
    // Group 0 is the whole match; a group that took no part gives Unset for both ends.
    std::size_t Begin(std::size_t match, std::size_t group) const { return offsets[match * Stride() + 2 * group]; }
    std::size_t End(std::size_t match, std::size_t group) const { return offsets[match * Stride() + 2 * group + 1]; }

private:
    std::size_t Stride() const { return 2 * (groupCount + 1); }
};

class Regex
{
public:
    enum class Rewrite
    {
        Allow,  // use the linear form of marker patterns (see Compile)
        Forbid, // compile the pattern as written, to compare the two forms
    };

    // Null when the engine refuses the pattern (an unbalanced parenthesis, for instance). A pattern of the
    // form left + "(.*?)" + right, both markers made of literal characters and "." only, is compiled in an
    // equivalent form that runs in linear time; group numbers stay the same.
    static std::shared_ptr<const Regex> Compile(std::u16string_view pattern, RegexFlags flags,
                                                Rewrite rewrite = Rewrite::Allow);

    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    std::size_t GroupCount() const { return groupCount_; }
    bool IsLinearForm() const { return linear_; }

    // Every match from left to right, or the first only. After a match ending at e the next search starts at
    // e, after an empty one at e + 1. A run that exceeds the work limits stops there (cutShort).
    RegexMatches Match(std::u16string_view subject, bool global) const;

private:
    static std::shared_ptr<const Regex> CompileUncached(std::u16string_view pattern, RegexFlags flags, Rewrite rewrite);
    struct Code;
    Regex(std::unique_ptr<Code> code, std::size_t groupCount, bool linear);

    std::unique_ptr<Code> code_;
    std::size_t groupCount_;
    bool linear_;
};
