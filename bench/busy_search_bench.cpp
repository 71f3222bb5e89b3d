// What keeping the windows alive costs a search: the whole series search over the sample site (20 shows of 50
// episodes: 41 gets) as the search command made it before it could be left (blocking gets under the busy cursor)
// against the search as busy work of the window layer, as the command makes it now, with the program's two
// windows open. The playlist is a vector in both, so that only the waiting differs. Needs a display.

#include "platform/regex/component_runtime.h"
#include "platform/toolkit/toolkit.h"
#include "platform/ui/busy_work.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "series_site_fixture.h"
#include "shell/windows.h"

#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/utils.h>

namespace {

class BusySurroundings : public ListSurroundings, private HttpWait
{
public:
    Bytes Get(const Text& address) override
    {
        addresses.push_back(address);
        return HttpGet(address, HttpClientLimits{}, *this).body;
    }
    bool Cancelled() override { return busy_.LeaveRequested(); }

private:
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override
    {
        return busy_.Wait(sockets, timeout);
    }

    BusyWork busy_{{&MainWindow, &PlaylistWindow}};
};

// The search as the command made it before it could be left: blocking gets under the busy cursor.
class BlockingSurroundings : public ListSurroundings
{
private:
    wxBusyCursor cursor_;
};

SeriesSite& TheSite()
{
    static SeriesSite site;
    return site;
}

template <typename Surroundings>
void RunSearches(benchmark::State& state)
{
    SeriesSite& series = TheSite();
    for (auto _ : state) {
        Surroundings surroundings;
        FillPlaylistFromSearch(series.sites, surroundings);
        if (!SeriesSite::FoundTheWholeSeries(surroundings))
            state.SkipWithError("the search did not find the whole series");
        benchmark::DoNotOptimize(surroundings.entries.data());
    }
}

void BM_SearchBlocking(benchmark::State& state)
{
    RunSearches<BlockingSurroundings>(state);
}

void BM_SearchAsBusyWork(benchmark::State& state)
{
    RunSearches<BusySurroundings>(state);
}

BENCHMARK(BM_SearchBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAsBusyWork)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    ComparingReporter reporter("BM_SearchBlocking", "BM_SearchAsBusyWork", "busy work adds");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    StopWindowEvents();
    DestroyAllWindows();
    ReleaseWindowLayer();
    return 0;
}
