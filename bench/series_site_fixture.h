#pragma once

// What the search benchmarks share: the sample site serving one series of 20 shows with 50 episodes (one search
// makes 41 gets), surroundings that keep the playlist in a vector, and a reporter that compares the fastest
// repetitions of two benchmarks.

#include "common/code_page.h"
#include "platform/net/http_client.h"
#include "sample_site.h"
#include "search/series_search.h"
#include "shell/program_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

inline constexpr int ShowCount = 20;
inline constexpr int EpisodeCount = 50;
inline const char* const SeriesName = "长篇连续剧";

// The search's surroundings with blocking gets and the playlist in a vector.
class ListSurroundings : public SearchSurroundings
{
public:
    Bytes Get(const Text& address) override
    {
        addresses.push_back(address);
        return HttpGet(address).body;
    }
    void ClearPlaylist() override { entries.clear(); }
    void AppendToPlaylist(const Text& entry) override { entries.push_back(entry); }
    void ShowNotFound(const Text&) override {}

    std::vector<Text> addresses;
    std::vector<Text> entries;
};

// The sample site with the series, started, and the sites and search term pointing at it.
struct SeriesSite
{
    SampleSite site{[] {
        SampleSiteOptions options;
        options.catalogue = UniformSampleCatalogue(SeriesName, "long", ShowCount, EpisodeCount);
        return options;
    }()};
    SiteConfiguration sites;

    SeriesSite()
    {
        if (!site.Start())
            std::abort();
        sites.searchSiteHost = Text(site.Host());
        sites.videoSiteHost = Text(site.Host());
        sites.playerHost = Text(site.Host());
        SearchTerm = TextFromUtf8(SeriesName);
    }

    static bool FoundTheWholeSeries(const ListSurroundings& surroundings)
    {
        return surroundings.addresses.size() == 1 + 2 * ShowCount &&
               surroundings.entries.size() == ShowCount * (EpisodeCount + 1);
    }
};

// Keeps the fastest repetition of each benchmark (the least disturbed by other work on the machine) and, at the
// end, prints how much the second of two benchmarks adds to the first.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    ComparingReporter(std::string base, std::string compared, std::string sentence)
        : base_(std::move(base)), compared_(std::move(compared)), sentence_(std::move(sentence))
    {}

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
        const auto base = fastest_.find(base_);
        const auto compared = fastest_.find(compared_);
        if (base == fastest_.end() || compared == fastest_.end())
            return;
        std::printf("fastest repetition: %s %.3f ms, %s %.3f ms, %s %.1f%%\n", base_.c_str(), base->second,
                    compared_.c_str(), compared->second, sentence_.c_str(),
                    100.0 * (compared->second - base->second) / base->second);
        std::fflush(stdout);
    }

private:
    std::string base_;
    std::string compared_;
    std::string sentence_;
    std::map<std::string, double> fastest_;
};
