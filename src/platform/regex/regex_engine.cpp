#include "platform/regex/regex_engine.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

using Clock = std::chrono::steady_clock;

// Work limits for patterns that have no linear form: one run gives up after this long, and one attempt at
// one start position after this much engine work, so a hostile page ends as "no more matches".
constexpr auto TimeBudget = std::chrono::seconds(2);
constexpr std::uint32_t MatchLimit = 10'000'000;
constexpr std::uint32_t HeapLimitKibibytes = 64 * 1024;
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 1024 * 1024;

// ECMAScript-like semantics: "." stops only at a line feed, Unicode case folding on single UTF-16 units.
constexpr std::uint32_t BaseOptions =
    PCRE2_UCP | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_BACKSLASH_C;

PCRE2_SPTR Units(std::u16string_view text)
{
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

// A marker that matches a fixed run of units on one line: literal characters and "." only.
bool IsPlainMarker(std::u16string_view marker)
{
    constexpr std::u16string_view special = u"\\^$|?*+()[]{}\n";
    return marker.find_first_of(special) == std::u16string_view::npos;
}

// left + "(.*?)" + right as left(?:(.*?)right|[^\n]*+(*SKIP)(*FAIL)). When ".*?" from a left marker reaches
// the end of its line without meeting right, no later start on that line can match either (it would need a
// right marker on the line, which the earlier start would have reached), so the rest of the line is skipped
// instead of being scanned again from every later left marker. Group 1 stays group 1.
std::optional<std::u16string> LinearForm(std::u16string_view pattern)
{
    constexpr std::u16string_view group = u"(.*?)";
    std::size_t at = pattern.find(group);
    if (at == std::u16string_view::npos)
        return std::nullopt;
    std::u16string_view left = pattern.substr(0, at);
    std::u16string_view right = pattern.substr(at + group.size());
    if (!IsPlainMarker(left) || !IsPlainMarker(right))
        return std::nullopt;
    std::u16string form(left);
    form += u"(?:(.*?)";
    form += right;
    form += u"|[^\\n]*+(*SKIP)(*FAIL))";
    return form;
}

pcre2_code* CompileSource(std::u16string_view source, std::uint32_t options)
{
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context)
        return nullptr;
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(Units(source), source.size(), options, &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    return code;
}

std::size_t CaptureCount(const pcre2_code* code)
{
    std::uint32_t count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}

struct Budget
{
    Clock::time_point deadline;
};

int CheckBudget(pcre2_callout_block*, void* data)
{
    return Clock::now() > static_cast<Budget*>(data)->deadline ? PCRE2_ERROR_CALLOUT : 0;
}

template <typename T, void (*Free)(T*)>
struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

} // namespace

struct Regex::Code
{
    Owned<pcre2_code, pcre2_code_free> code;
    bool budgeted = false; // starts with a callout that checks the time budget
};

Regex::Regex(std::unique_ptr<Code> code, std::size_t groupCount, bool linear)
    : code_(std::move(code)), groupCount_(groupCount), linear_(linear)
{}

Regex::~Regex() = default;

std::shared_ptr<const Regex> Regex::Compile(std::u16string_view pattern, RegexFlags flags, Rewrite rewrite)
{
    // The search compiles the same few marker patterns for every page; compiling (the JIT especially) costs more
    // than matching a page, and a compiled pattern is never changed, so recent ones are shared.
    struct Entry
    {
        std::u16string pattern;
        bool ignoreCase, multiline;
        Rewrite rewrite;
        std::shared_ptr<const Regex> regex;
    };
    static std::mutex cacheMutex;
    static std::deque<Entry> cache;
    constexpr std::size_t cacheSize = 16;
    std::lock_guard lock(cacheMutex);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->pattern == pattern && it->ignoreCase == flags.ignoreCase && it->multiline == flags.multiline &&
            it->rewrite == rewrite) {
            std::shared_ptr<const Regex> found = it->regex;
            cache.erase(it);
            cache.push_front(Entry{std::u16string(pattern), flags.ignoreCase, flags.multiline, rewrite, found});
            return found;
        }
    }
    std::shared_ptr<const Regex> regex = CompileUncached(pattern, flags, rewrite);
    if (regex) {
        cache.push_front(Entry{std::u16string(pattern), flags.ignoreCase, flags.multiline, rewrite, regex});
        if (cache.size() > cacheSize)
            cache.pop_back();
    }
    return regex;
}

std::shared_ptr<const Regex> Regex::CompileUncached(std::u16string_view pattern, RegexFlags flags, Rewrite rewrite)
{
    std::uint32_t options = BaseOptions | (flags.ignoreCase ? PCRE2_CASELESS : 0) |
                            (flags.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY);
    auto code = std::make_unique<Code>();
    // Chosen here, from the pattern alone, so every user of the regular-expression object gets linear time.
    std::optional<std::u16string> linearForm = rewrite == Rewrite::Allow ? LinearForm(pattern) : std::nullopt;
    if (linearForm) {
        code->code.reset(CompileSource(*linearForm, options));
    } else {
        code->code.reset(CompileSource(pattern, options));
        if (!code->code)
            return nullptr;
        // A callout at the start of every attempt checks the clock. Wrapping cannot change what a pattern that
        // compiled means; one that cannot be wrapped (a leading (*VERB), an unclosed \Q) runs on the limits only.
        std::u16string wrapped = u"(?C1)(?:" + std::u16string(pattern) + u")";
        Owned<pcre2_code, pcre2_code_free> budgeted(CompileSource(wrapped, options));
        if (budgeted && CaptureCount(budgeted.get()) == CaptureCount(code->code.get())) {
            code->code = std::move(budgeted);
            code->budgeted = true;
        }
    }
    if (!code->code)
        return nullptr;
    pcre2_jit_compile(code->code.get(), PCRE2_JIT_COMPLETE); // without the JIT the interpreter runs
    std::size_t groups = CaptureCount(code->code.get());
    return std::shared_ptr<const Regex>(new Regex(std::move(code), groups, linearForm.has_value()));
}

RegexMatches Regex::Match(std::u16string_view subject, bool global) const
{
    RegexMatches result;
    result.groupCount = groupCount_;
    const pcre2_code* code = code_->code.get();

    Owned<pcre2_match_data, pcre2_match_data_free> data(pcre2_match_data_create_from_pattern(code, nullptr));
    Owned<pcre2_match_context, pcre2_match_context_free> context(pcre2_match_context_create(nullptr));
    Owned<pcre2_jit_stack, pcre2_jit_stack_free> stack(pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr));
    if (!data || !context) {
        result.cutShort = true;
        return result;
    }
    Budget budget{Clock::now() + TimeBudget};
    pcre2_set_match_limit(context.get(), MatchLimit);
    pcre2_set_heap_limit(context.get(), HeapLimitKibibytes);
    if (stack)
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    if (code_->budgeted)
        pcre2_set_callout(context.get(), CheckBudget, &budget);

    const std::size_t length = subject.size();
    std::size_t start = 0;
    while (start <= length) {
        int rc = pcre2_match(code, Units(subject), length, start, 0, data.get(), context.get());
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) // a deep pattern: the interpreter keeps its frames on the heap
            rc = pcre2_match(code, Units(subject), length, start, PCRE2_NO_JIT, data.get(), context.get());
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            result.cutShort = true;
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        for (std::size_t i = 0; i < 2 * (groupCount_ + 1); ++i)
            result.offsets.push_back(ovector[i] == PCRE2_UNSET ? RegexMatches::Unset : ovector[i]);
        if (!global)
            break;
        std::size_t next = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
        start = next > start ? next : start + 1; // \K can end a match before its start; always move on
        if (code_->budgeted && Clock::now() > budget.deadline) {
            result.cutShort = true;
            break;
        }
    }
    return result;
}
