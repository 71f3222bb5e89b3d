// What keeping the windows alive costs a search: the whole series search over the sample site (20 shows of 50
// episodes: 41 gets) with its gets waiting in poll(2), as a search without windows does, against the same search
// waiting as busy work of the window layer, as the program's search command does, with the program's two windows
// open. The playlist is a vector in both, so that only the waiting differs. Needs a display.

#include "common/code_page.h"
#include "platform/net/http_client.h"
#include "platform/regex/component_runtime.h"
#include "platform/toolkit/toolkit.h"
#include "platform/ui/busy_work.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "sample_site.h"
#include "search/series_search.h"
#include "shell/program_state.h"
#include "shell/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>

namespace {

constexpr int ShowCount = 20;
constexpr int EpisodeCount = 50;
const char* const SeriesName = "长篇连续剧";

class ListSurroundings : public SearchSurroundings
{
public:
    Bytes Get(const Text& address) override { return HttpGet(address); }
    void ClearPlaylist() override { entries.clear(); }
    void AppendToPlaylist(const Text& entry) override { entries.push_back(entry); }
    void ShowNotFound(const Text&) override {}

    std::vector<Text> entries;
};

class BusySurroundings : public ListSurroundings, private HttpWait
{
public:
    Bytes Get(const Text& address) override { return HttpGet(address, HttpClientLimits{}, *this); }
    bool Cancelled() override { return busy_.LeaveRequested(); }

private:
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override
    {
        return busy_.Wait(sockets, timeout);
    }

    BusyWork busy_{{&MainWindow, &PlaylistWindow}};
};

struct Fixture
{
    SampleSite site{[] {
        SampleSiteOptions options;
        options.catalogue = UniformSampleCatalogue(SeriesName, "long", ShowCount, EpisodeCount);
        return options;
    }()};
    SiteConfiguration sites;

    Fixture()
    {
        if (!site.Start())
            std::abort();
        sites.searchSiteHost = Text(site.Host());
        sites.videoSiteHost = Text(site.Host());
        sites.playerHost = Text(site.Host());
        SearchTerm = TextFromUtf8(SeriesName);
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

template <typename Surroundings>
void RunSearches(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        Surroundings surroundings;
        SearchForSeries(f.sites, surroundings);
        if (surroundings.entries.size() != ShowCount * (EpisodeCount + 1))
            state.SkipWithError("the search did not find the whole series");
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
}

void BM_SearchWaitingInPoll(benchmark::State& state)
{
    RunSearches<ListSurroundings>(state);
}

void BM_SearchAsBusyWork(benchmark::State& state)
{
    RunSearches<BusySurroundings>(state);
}

BENCHMARK(BM_SearchWaitingInPoll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAsBusyWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the fastest repetition of each (the least disturbed by other work on the machine) and prints what the
// busy work adds.
class CostReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            auto [it, inserted] = fastest_.emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            if (!inserted)
                it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto poll = fastest_.find("BM_SearchWaitingInPoll");
        const auto busy = fastest_.find("BM_SearchAsBusyWork");
        if (poll == fastest_.end() || busy == fastest_.end())
            return;
        std::printf("fastest repetition: waiting in poll %.3f ms, as busy work %.3f ms, busy work adds %.1f%%\n",
                    poll->second, busy->second, 100.0 * (busy->second - poll->second) / poll->second);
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
    if (!InitializeToolkit()) {
        std::fputs("busy_search_bench needs a display (DISPLAY)\n", stderr);
        return 1;
    }
    InitializeComponentRuntime();
    InitializeWindowLayer();
    if (!OpenWindow(MainWindow)) {
        std::fputs("cannot open the main window\n", stderr);
        return 1;
    }
    // Let the windows settle: the first painting is no part of a search.
    for (int round = 0; round < 200 && (wxTheApp->Pending() || wxTheApp->HasPendingEvents()); ++round)
        wxTheApp->Yield(true);
    CostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    StopWindowEvents();
    DestroyAllWindows();
    ReleaseWindowLayer();
    return 0;
}
