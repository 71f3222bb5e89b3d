// The whole series search over the sample site (20 shows of 50 episodes: 41 gets) against the same 41 gets
// alone, in one run, so that the program's own share of a search (conversion, extraction, entries) shows.
// The playlist is a vector here: appending to the real list box is measured by playlist_append_bench.

#include "platform/regex/component_runtime.h"
#include "series_site_fixture.h"

#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    SeriesSite series;
    std::vector<Text> addresses;         // the gets of one search, in order
    std::map<std::string, Bytes> bodies; // what each of them returned

    Fixture()
    {
        InitializeComponentRuntime();
        ListSurroundings surroundings;
        FillPlaylistFromSearch(series.sites, surroundings);
        if (!SeriesSite::FoundTheWholeSeries(surroundings))
            std::abort();
        addresses = surroundings.addresses;
        for (const Text& address : addresses)
            bodies[address.Str()] = HttpGet(address).body;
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
        FillPlaylistFromSearch(f.series.sites, surroundings);
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
    state.counters["gets"] = static_cast<double>(f.addresses.size());
}

void BM_TheSameGetsAlone(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        for (const Text& address : f.addresses) {
            Bytes body = HttpGet(address).body;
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
        FillPlaylistFromSearch(f.series.sites, surroundings);
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
}

BENCHMARK(BM_WholeSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TheSameGetsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOverStoredPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ComparingReporter reporter("BM_TheSameGetsAlone", "BM_WholeSearch", "the search adds");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
