// ExtractAll on generated pages, beside the same extraction by the pattern as written (JIT and interpreter), a
// plain byte scan for the left marker and the bare GB18030-to-UTF-16 conversion of the page.
//
// extraction_bench --write-pages=DIR writes the pages (GB18030) for bench/extraction_findall.py and exits.

#include "common/code_page.h"
#include "platform/regex/component_runtime.h"
#include "search/extraction.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// PCRE2 needs the code unit width before pcre2.h is included; 16 selects the 16-bit API, so the
// plain extraction runs on the UTF-16 units made by Gb18030ToUtf16.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Two markers that bracket the text to extract; name labels the benchmarks and the files
// WritePages writes.
struct MarkerPair
{
    const char* name;
    std::string left;
    std::string right;
};

const std::vector<MarkerPair>& MarkerPairs()
{
    // Static because Cases keeps pointers into this vector; it must not move or change while the
    // benchmarks run.
    static const std::vector<MarkerPair> pairs{
        {"links", "\t\t\t    <li><a href='", "' site='youku' _log_cate=\""},
        {"detail", "<div class=\"extend\"><a href=\"", "\" target=\"_blank\">详情</a></div>"},
        {"ids", "\t\t\t<li><a href=\"http://v.youku.com/v_show/id_", ".html\" title=\""},
        {"titles", ".html\" title=\"", "\" charset=\""},
    };
    return pairs;
}

// Ordinary page text: tags, Chinese and ASCII, no line feed.
std::string Filler(std::size_t bytes, bool quotes)
{
    // MarkerLine asks for the piece without quotes, the other pages for the one with them.
    const std::string piece =
        quotes ? "<span class=\"desc\">乔峰身世之谜 episode 简介</span>" : "<span>乔峰身世之谜 episode 简介</span>";
    std::string text;
    // Repeats the piece until there are at least bytes, then cuts the text to exactly that length.
    while (text.size() < bytes)
        text += piece;
    text.resize(bytes);
    return text;
}

// Pads with filler lines to exactly size bytes of UTF-8 (the GB18030 page comes out smaller).
void PadLines(std::string& page, std::size_t size)
{
    // Each pass adds min(200, remaining) filler bytes plus a line feed, so the last pass
    // overshoots by one byte: with 150 left it adds 151, and resize drops the line feed.
    while (page.size() < size)
        page += Filler(std::min<std::size_t>(200, size - page.size()), true) + "\n";
    page.resize(size);
}

// Each of the 2000 list lines holds the ids pair (id_ … .html" title=") and, right after it, the
// titles pair, so both should find 2000. One detail pair follows the loop, and the page is padded
// to 1 << 20 = 1,048,576 bytes.
std::string DetailPage()
{
    std::string page = "<html><head><title>天龙八部</title></head><body>\n";
    for (int i = 1; i <= 2000; ++i) {
        std::string n = std::to_string(i);
        page += "\t\t\t<li><a href=\"http://v.youku.com/v_show/id_XMTI" + n + "NTY3ODk=.html\" title=\"天龙八部 第" +
                n + "集\" charset=\"419-1-" + n + "\" target=\"video\">第" + n + "集</a></li>\n";
        page += Filler(300, true) + "\n";
    }
    page += "<div class=\"extend\"><a href=\"http://www.youku.com/show_page/id_z1.html\" target=\"_blank\">详情</a>"
            "</div>\n";
    PadLines(page, 1 << 20);
    return page;
}

// Twenty entries with the links markers, each followed by a 2000-byte filler line, padded to 200
// << 10 = 204,800 bytes.
std::string SearchPage()
{
    std::string page = "<html><body><ul>\n";
    for (int i = 1; i <= 20; ++i) {
        // i * 7919 gives each entry its own id: 7919, 15838, and so on.
        page += "\t\t\t    <li><a href='http://www.youku.com/show_page/id_z" + std::to_string(i * 7919) +
                ".html' site='youku' _log_cate=\"1\">天龙八部</a></li>\n";
        page += Filler(2000, true) + "\n";
    }
    PadLines(page, 200 << 10);
    return page;
}

// One 5 MB line: the left marker 100,000 times and no right marker.
std::string MarkerLine(const std::string& left)
{
    std::string page;
    // 5,242,880 / 100,000 truncates to 52, so each slot is the marker plus 52 − marker-length
    // filler bytes; the 14-byte titles marker gets 38. With no line feed, the lazy group in
    // PlainExtractAll can run from every marker to the page's end.
    std::size_t slot = (5 << 20) / 100000;
    for (int i = 0; i < 100000; ++i)
        page += left + Filler(slot > left.size() ? slot - left.size() : 1, false);
    return page;
}

// Ten 1 MB lines, each with a left marker every 1,000 bytes or so and no right marker.
std::string StrayMarkerLines(const std::string& left)
{
    std::string page;
    // Each line is built to 1,048,575 bytes plus its line feed, so each is 1 MiB and the page 10
    // MiB before conversion. The line feed stops each failed attempt at the end of its line.
    for (int line = 0; line < 10; ++line) {
        std::string text;
        while (text.size() < (1u << 20) - 1)
            text += left + Filler(1000, true);
        text.resize((1u << 20) - 1);
        page += text + "\n";
    }
    return page;
}

// name labels the benchmarks and files; text is what ExtractAll and the plain engines receive.
struct Page
{
    std::string name;
    Text text; // GB18030
};

// Pages are built once per marker pair where the page depends on the pair.
Text Gb(const std::string& utf8)
{
    // Markers and pages pass through the same conversion, so both sides of the search share one
    // encoding.
    return TextFromUtf8(utf8);
}

// The extraction as written, on PCRE2 directly: no linear form, no limits, conversions as ExtractAll does.
bool PlainExtractAll(const Text& subject, const MarkerPair& pair, bool jit, TextArray& results)
{
    // The markers are not escaped, so their regex characters take effect; the dot in .html matches
    // any character.
    std::u16string pattern = Gb18030ToUtf16((Gb(pair.left) + Text("(.*?)") + Gb(pair.right)).View());
    // The subject is converted inside each timed call, as ExtractAll does; the Conversion
    // benchmarks time this step alone.
    std::u16string units = Gb18030ToUtf16(subject.View());
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    // Only LF ends a line; without PCRE2_DOTALL, . does not match it, so one (.*?) never spans two
    // lines.
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_UCP | PCRE2_ALT_BSUX |
                                         PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_BACKSLASH_C,
                                     &error, &errorOffset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (jit)
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* matchContext = pcre2_match_context_create(nullptr);
    // No work limit: with the default one the JIT gives up on the hostile pages and looks fast.
    pcre2_set_match_limit(matchContext, std::numeric_limits<std::uint32_t>::max());
    pcre2_set_depth_limit(matchContext, std::numeric_limits<std::uint32_t>::max());
    // The JIT stack starts at 32 KiB and may grow to 64 MiB; assigned to the match context, it
    // replaces the small default stack.
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    pcre2_jit_stack_assign(matchContext, nullptr, stack);
    std::size_t start = 0;
    int rc = 0;
    // Start may equal the length, so a match at the very end is still tried.
    while (start <= units.size()) {
        rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(), start, jit ? 0 : PCRE2_NO_JIT,
                         data, matchContext);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // Group 1's offsets, ovector[2] and ovector[3], are converted back to GB18030, as
        // ExtractAll returns them.
        results.Append(Utf16ToGb18030(std::u16string_view(units).substr(ovector[2], ovector[3] - ovector[2])));
        // After an empty match, say [10,10), the next search starts at 11, so the loop cannot stop
        // in one place.
        start = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
    }
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(matchContext);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    // A no-match is the normal end; rc ≥ 0 remains when start passed the end. Any other error
    // counts as giving up.
    return rc >= 0 || rc == PCRE2_ERROR_NOMATCH;
}

// 4 pairs × 4 pages = 16 cases. The detail and search pages are built once and copied into each
// pair's cases; the two hostile pages are built per pair from its left marker.
std::vector<std::pair<Page, const MarkerPair*>> Cases()
{
    std::vector<std::pair<Page, const MarkerPair*>> cases;
    Text detail = Gb(DetailPage());
    Text search = Gb(SearchPage());
    for (const MarkerPair& pair : MarkerPairs()) {
        cases.push_back({{"detail-1MB", detail}, &pair});
        cases.push_back({{"search-200KB", search}, &pair});
        cases.push_back({{"marker-line-5MB", Gb(MarkerLine(pair.left))}, &pair});
        cases.push_back({{"stray-lines-10MB", Gb(StrayMarkerLines(pair.left))}, &pair});
    }
    return cases;
}

void SetThroughput(benchmark::State& state, const Text& page)
{
    // Iterations × converted page size, so the throughput is in page bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.Size()));
}

void RegisterAll()
{
    // Static because each benchmark captures a reference to its page text, which must outlive
    // registration until RunSpecifiedBenchmarks.
    static const auto cases = Cases();
    for (const auto& [page, pair] : cases) {
        const Text& text = page.text;
        std::string suffix = page.name + "/" + pair->name;
        const Text left = Gb(pair->left);
        const Text right = Gb(pair->right);
        benchmark::RegisterBenchmark(("ExtractAll/" + suffix).c_str(), [&text, left, right](benchmark::State& state) {
            std::size_t found = 0;
            for (auto _ : state) {
                TextArray results;
                ExtractAll(left, right, text, results);
                // found keeps the last iteration's count, reported as a counter.
                found = static_cast<std::size_t>(results.Count());
                benchmark::DoNotOptimize(results);
            }
            state.counters["found"] = static_cast<double>(found);
            SetThroughput(state, text);
        })->Unit(benchmark::kMillisecond);

        // The marker-line and stray-lines pages are the hostile ones.
        bool hostile = page.name.starts_with("marker") || page.name.starts_with("stray");
        for (bool jit : {true, false}) {
            // The pattern as written takes minutes on the hostile pages: once, and for one marker pair only.
            if (hostile && std::string(pair->name) != "ids")
                continue;
            // 8 normal cases × 2 engines plus the 2 hostile pages of ids × 2 engines make 20 plain
            // benchmarks.
            auto* plain = benchmark::RegisterBenchmark(((jit ? "PlainJit/" : "PlainInterpreter/") + suffix).c_str(),
                                                       [&text, pair = pair, jit](benchmark::State& state) {
                                                           std::size_t found = 0;
                                                           for (auto _ : state) {
                                                               TextArray results;
                                                               if (!PlainExtractAll(text, *pair, jit, results))
                                                                   state.SkipWithError("the engine gave up");
                                                               found = static_cast<std::size_t>(results.Count());
                                                               benchmark::DoNotOptimize(results);
                                                           }
                                                           state.counters["found"] = static_cast<double>(found);
                                                           SetThroughput(state, text);
                                                       });
            plain->Unit(benchmark::kMillisecond);
            // One run only, without the framework's repeats.
            if (hostile)
                plain->Iterations(1);
        }

        benchmark::RegisterBenchmark(("MemmemLeft/" + suffix).c_str(), [&text, left](benchmark::State& state) {
            std::size_t found = 0;
            for (auto _ : state) {
                found = 0;
                const char* at = text.CStr();
                const char* end = at + text.Size();
                // Counts non-overlapping left markers: after a hit the scan resumes past the
                // marker, so no regex cost is involved.
                while (const void* hit = memmem(at, static_cast<std::size_t>(end - at), left.CStr(), left.Size())) {
                    ++found;
                    at = static_cast<const char*>(hit) + left.Size();
                }
                benchmark::DoNotOptimize(found);
            }
            state.counters["found"] = static_cast<double>(found);
            SetThroughput(state, text);
        })->Unit(benchmark::kMillisecond);

        // Registered only under the ids pair, so each page gets one Conversion benchmark, not
        // four.
        if (std::string(pair->name) == "ids") {
            benchmark::RegisterBenchmark(("Conversion/" + page.name).c_str(), [&text](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(Gb18030ToUtf16(text.View()));
                SetThroughput(state, text);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

// The pages, for the Python comparison: DIR/<page>-<pair>.txt, GB18030 bytes.
int WritePages(const std::string& directory)
{
    // The cases are rebuilt here; the shared pages are written once per pair, under a different
    // name each time.
    for (const auto& [page, pair] : Cases()) {
        std::ofstream out(directory + "/" + page.name + "-" + pair->name + ".txt", std::ios::binary);
        out.write(page.text.CStr(), static_cast<std::streamsize>(page.text.Size()));
        // Checked after the write, so a file that failed to open also ends the run with 1.
        if (!out)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string writeOption = "--write-pages=";
    // Handled before benchmark::Initialize, which would reject the option; it must be the only
    // argument.
    if (argc == 2 && std::string(argv[1]).starts_with(writeOption))
        return WritePages(std::string(argv[1]).substr(writeOption.size()));
    // The component runtime starts before the pages are built and stops after the runs.
    InitializeComponentRuntime();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UninitializeComponentRuntime();
    return 0;
}
