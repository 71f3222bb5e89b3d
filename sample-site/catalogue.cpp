#include "catalogue.h"

#include <cstdio>
#include <map>

const std::vector<SampleSeries>& SampleCatalogue()
{
    // clang-format off
    static const std::vector<SampleSeries> catalogue = {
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

std::vector<SampleEpisode> EpisodesOf(const SampleShow& show)
{
    std::vector<SampleEpisode> episodes;
    for (int number = show.firstEpisode; number < show.firstEpisode + show.episodeCount; ++number) {
        char id[64];
        std::snprintf(id, sizeof id, "%se%03d", show.key.c_str(), number);
        // The series name is the title's first word: the show title without its edition.
        const std::string series = show.title.substr(0, show.title.find(' '));
        episodes.push_back({id, series + " 第" + std::to_string(number) + "集"});
    }
    return episodes;
}

std::vector<const SampleShow*> ShowsMatching(const std::string& term)
{
    std::vector<const SampleShow*> shows;
    if (term.empty()) {
        return shows;
    }
    for (const SampleSeries& series : SampleCatalogue()) {
        if (series.name.find(term) != std::string::npos) {
            for (const SampleShow& show : series.shows) {
                shows.push_back(&show);
            }
        }
    }
    return shows;
}

const SampleShow* FindShow(const std::string& key)
{
    for (const SampleSeries& series : SampleCatalogue()) {
        for (const SampleShow& show : series.shows) {
            if (show.key == key) {
                return &show;
            }
        }
    }
    return nullptr;
}

const SampleEpisode* FindEpisode(const std::string& id)
{
    static const std::map<std::string, SampleEpisode> episodes = [] {
        std::map<std::string, SampleEpisode> all;
        for (const SampleSeries& series : SampleCatalogue()) {
            for (const SampleShow& show : series.shows) {
                for (SampleEpisode& episode : EpisodesOf(show)) {
                    all.emplace(episode.id, std::move(episode));
                }
            }
        }
        return all;
    }();
    const auto found = episodes.find(id);
    return found == episodes.end() ? nullptr : &found->second;
}
