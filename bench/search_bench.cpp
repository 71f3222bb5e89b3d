// The whole series search over the sample site (20 shows of 50 episodes: 41 gets) against the same 41 gets
// alone, in one run, so that the program's own share of a search (conversion, extraction, entries) shows.
// The playlist is a vector here: appending to the real list box is measured by playlist_append_bench.

#include "common/code_page.h"
#include "platform/net/http_client.h"
#include "platform/regex/component_runtime.h"
#include "sample_site.h"
#include "search/series_search.h"
#include "shell/program_state.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int ShowCount = 20;
constexpr int EpisodeCount = 50;
const char* const SeriesName = "长篇连续剧";

class ListSurroundings : public SearchSurroundings
{
public:
    Bytes Get(const Text& address) override
    {
        addresses.push_back(address);
        return HttpGet(address);
    }
    void ClearPlaylist() override { entries.clear(); }
    void AppendToPlaylist(const Text& entry) override { entries.push_back(entry); }
    void ShowNotFound(const Text&) override {}

    std::vector<Text> addresses;
    std::vector<Text> entries;
};

struct Fixture
{
    SampleSite site{[] {
        SampleSiteOptions options;
        options.catalogue = UniformSampleCatalogue(SeriesName, "long", ShowCount, EpisodeCount);
        return options;
    }()};
    SiteConfiguration sites;
    std::vector<Text> addresses;         // the gets of one search, in order
    std::map<std::string, Bytes> bodies; // what each of them returned

    Fixture()
    {
        InitializeComponentRuntime();
        if (!site.Start())
            std::abort();
        sites.searchSiteHost = Text(site.Host());
        sites.videoSiteHost = Text(site.Host());
        sites.playerHost = Text(site.Host());
        SearchTerm = TextFromUtf8(SeriesName);
        ListSurroundings surroundings;
        SearchForSeries(sites, surroundings);
        addresses = surroundings.addresses;
        for (const Text& address : addresses)
            bodies[address.Str()] = HttpGet(address);
        if (addresses.size() != 1 + 2 * ShowCount || surroundings.entries.size() != ShowCount * (EpisodeCount + 1))
            std::abort();
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_WholeSearch(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        ListSurroundings surroundings;
        SearchForSeries(f.sites, surroundings);
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
    state.counters["gets"] = static_cast<double>(f.addresses.size());
}

void BM_TheSameGetsAlone(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        for (const Text& address : f.addresses) {
            Bytes body = HttpGet(address);
            benchmark::DoNotOptimize(body.data());
        }
    }
    state.counters["gets"] = static_cast<double>(f.addresses.size());
}

// The program's own share alone: the same search over the bodies stored from the site.
class StoredPages : public ListSurroundings
{
public:
    explicit StoredPages(const std::map<std::string, Bytes>& bodies) : bodies_(bodies) {}
    Bytes Get(const Text& address) override
    {
        const auto body = bodies_.find(address.Str());
        return body == bodies_.end() ? Bytes() : body->second;
    }

private:
    const std::map<std::string, Bytes>& bodies_;
};

void BM_SearchOverStoredPages(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        StoredPages surroundings(f.bodies);
        SearchForSeries(f.sites, surroundings);
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
}

BENCHMARK(BM_WholeSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TheSameGetsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOverStoredPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the fastest repetition of each benchmark (the least disturbed by the other engineers' builds) and
// prints what the search adds over its gets.
class OverheadReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const double perIteration = run.GetAdjustedRealTime();
            auto [it, inserted] = fastest_.emplace(run.run_name.function_name, perIteration);
            if (!inserted)
                it->second = std::min(it->second, perIteration);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto search = fastest_.find("BM_WholeSearch");
        const auto gets = fastest_.find("BM_TheSameGetsAlone");
        if (search == fastest_.end() || gets == fastest_.end())
            return;
        std::printf("fastest repetition: whole search %.3f ms, gets alone %.3f ms, the search adds %.1f%%\n",
                    search->second, gets->second, 100.0 * (search->second - gets->second) / gets->second);
    }

private:
    std::map<std::string, double> fastest_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
