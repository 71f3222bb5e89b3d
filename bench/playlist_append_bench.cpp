// Appending 10,000 entries to the real PlaylistBox, as a search with that many episodes does: the appends
// alone, and the appends with the events they leave behind (layout, drawing) handled. Needs a display.

#include "common/code_page.h"
#include "platform/toolkit/toolkit.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "shell/playlist.h"
#include "shell/playlist_entry.h"
#include "shell/windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/window.h>

namespace {

constexpr int EntryCount = 10'000;
constexpr int Repetitions = 7;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Shows of 50 episodes, each followed by its separator, as the search makes them.
std::vector<Text> Entries()
{
    std::vector<Text> entries;
    for (int i = 0; static_cast<int>(entries.size()) < EntryCount; ++i) {
        if (i % 51 == 50) {
            entries.push_back(PlaylistSeparator());
            continue;
        }
        entries.push_back(PlaylistItem(TextFromUtf8("长篇连续剧 第" + std::to_string(i + 1) + "集"),
                                       Text("XMTk" + std::to_string(1'000'000 + i)), Text("player.youku.com")));
    }
    return entries;
}

void HandlePendingEvents()
{
    while (wxTheApp->Pending() || wxTheApp->HasPendingEvents())
        wxTheApp->Yield(true);
    wxTheApp->Yield(true);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    if (!InitializeToolkit()) {
        std::fputs("playlist_append_bench needs a display (DISPLAY)\n", stderr);
        return 1;
    }
    InitializeWindowLayer();
    // Both windows: each entry shows in the list and is told to the main window's player.
    if (!OpenWindow(MainWindow) || !OpenWindow(PlaylistWindow)) {
        std::fputs("cannot open the windows\n", stderr);
        return 1;
    }
    HandlePendingEvents();

    const std::vector<Text> entries = Entries();
    std::vector<double> appends;
    std::vector<double> appendsAndEvents;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        ClearPlaylist();
        HandlePendingEvents();
        const Clock::time_point start = Clock::now();
        for (const Text& entry : entries)
            AppendToPlaylist(entry);
        const Clock::time_point appended = Clock::now();
        NativeControl(PlaylistBox)->Update();
        HandlePendingEvents();
        const Clock::time_point settled = Clock::now();
        if (ListBoxCount(PlaylistBox) != EntryCount)
            return 1;
        appends.push_back(Milliseconds(appended - start));
        appendsAndEvents.push_back(Milliseconds(settled - start));
    }
    std::printf("%d entries, %d repetitions\n", EntryCount, Repetitions);
    std::printf("appends alone:           min %.1f ms, median %.1f ms\n",
                *std::min_element(appends.begin(), appends.end()), Median(appends));
    std::printf("appends, events handled: min %.1f ms, median %.1f ms\n",
                *std::min_element(appendsAndEvents.begin(), appendsAndEvents.end()), Median(appendsAndEvents));
    DestroyAllWindows();
    ReleaseWindowLayer();
    return 0;
}
