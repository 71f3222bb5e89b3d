/*
 * Builds the sample site's catalogue and answers lookups in it. Episodes are never stored:
 * EpisodesOf makes them from a show's first number and count, and FindEpisode makes them again on
 * every lookup. The show pointers that ShowsMatching and FindShow return point into the catalogue
 * passed in, so they stay valid only while that catalogue lives unchanged.
 */
#include "catalogue.h"

#include <cstdio>

// A function-local static, built on the first call and shared by every caller. The hours2 entry
// has zero episodes and honglou2010 has no detail link, so the pages' empty and linkless cases get
// served. tianlong2's numbering continues from tianlong1 at 21.
const SampleCatalogue& BuiltInSampleCatalogue()
{
    // clang-format off
    static const SampleCatalogue catalogue = {
        {"天龙八部", {
            {"tianlong1", "天龙八部 上部", 1, 20, true},
            {"tianlong2", "天龙八部 下部", 21, 20, true},
        }},
        {"24小时", {
            {"hours1", "24小时 第一季", 1, 24, true},
            {"hours2", "24小时 第二季", 1, 0, true},
        }},
        {"红楼梦", {
            {"honglou1987", "红楼梦 1987版", 1, 36, true},
            {"honglou2010", "红楼梦 2010版", 1, 50, false},
        }},
        {"西游记", {
            {"xiyou", "西游记 全集", 1, 120, true},
        }},
    };
    // clang-format on
    return catalogue;
}

SampleCatalogue UniformSampleCatalogue(const std::string& name, const std::string& prefix, int showCount,
                                       int episodeCount)
{
    SampleSeries series{name, {}};
    for (int number = 1; number <= showCount; ++number) {
        // Numbering continues across shows: with episodeCount 10, show 3 is keyed prefix3 and its
        // episodes start at 2 * 10 + 1 = 21.
        series.shows.push_back({prefix + std::to_string(number), name + " 第" + std::to_string(number) + "部",
                                (number - 1) * episodeCount + 1, episodeCount, true});
    }
    return {series};
}

std::vector<SampleEpisode> EpisodesOf(const SampleShow& show)
{
    std::vector<SampleEpisode> episodes;
    // Runs from firstEpisode to firstEpisode + episodeCount - 1, so a count of zero or less gives
    // no episode.
    for (int number = show.firstEpisode; number < show.firstEpisode + show.episodeCount; ++number) {
        char id[64];
        // "%03d" pads to three digits, so key tianlong2 and number 21 give "tianlong2e021".
        // Numbers past 999 just take more digits, and snprintf cuts the identifier at 63
        // characters.
        std::snprintf(id, sizeof id, "%se%03d", show.key.c_str(), number);
        // The series name is the title's first word: the show title without its edition.
        const std::string series = show.title.substr(0, show.title.find(' '));
        // A title with no space is kept whole, since substr with npos takes the rest of the
        // string.
        episodes.push_back({id, series + " 第" + std::to_string(number) + "集"});
    }
    return episodes;
}

std::vector<const SampleShow*> ShowsMatching(const SampleCatalogue& catalogue, const std::string& term)
{
    std::vector<const SampleShow*> shows;
    // An empty term would match every name, because find("") returns 0, so it is turned away here.
    if (term.empty()) {
        return shows;
    }
    for (const SampleSeries& series : catalogue) {
        // A byte-wise substring test: "小时" matches "24小时", and a matching series contributes all
        // of its shows in their order.
        if (series.name.find(term) != std::string::npos) {
            for (const SampleShow& show : series.shows) {
                shows.push_back(&show);
            }
        }
    }
    return shows;
}

const SampleShow* FindShow(const SampleCatalogue& catalogue, const std::string& key)
{
    for (const SampleSeries& series : catalogue) {
        for (const SampleShow& show : series.shows) {
            // If keys repeat, the first show in catalogue order wins.
            if (show.key == key) {
                return &show;
            }
        }
    }
    return nullptr;
}

std::optional<SampleEpisode> FindEpisode(const SampleCatalogue& catalogue, const std::string& id)
{
    for (const SampleSeries& series : catalogue) {
        for (const SampleShow& show : series.shows) {
            // An episode's identifier begins with its show's key.
            if (!id.starts_with(show.key)) {
                continue;
            }
            // The prefix test only filters; key "hours" would also prefix "hours1e001", so the
            // exact comparison below decides.
            for (SampleEpisode& episode : EpisodesOf(show)) {
                if (episode.id == id) {
                    // Moves out of the temporary vector, which dies when the loop ends.
                    return std::move(episode);
                }
            }
        }
    }
    return std::nullopt;
}
