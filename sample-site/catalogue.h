#pragma once

#include <optional>
#include <string>
#include <vector>

// The sample site's series, shows and episodes. Texts are UTF-8.

struct SampleShow
{
    std::string key;    // names the show in the site's addresses; ASCII letters and digits
    std::string title;  // shown on the search page and the show page
    int firstEpisode;   // number of the show's first episode within its series
    int episodeCount;   // 0: the detail page lists no episode
    bool hasDetailLink; // false: the show page has no link to its detail page
};

struct SampleSeries
{
    std::string name;
    std::vector<SampleShow> shows;
};

struct SampleEpisode
{
    std::string id; // in the episode page and player addresses
    std::string title;
};

// The series that the site serves, in order.
using SampleCatalogue = std::vector<SampleSeries>;

// The bundled series, for the demo run and the tests.
const SampleCatalogue& BuiltInSampleCatalogue();

// One series of the given name with showCount shows of episodeCount episodes each, keyed prefix1, prefix2...
SampleCatalogue UniformSampleCatalogue(const std::string& name, const std::string& prefix, int showCount,
                                       int episodeCount);

// The episodes that a show's detail page lists, in order.
std::vector<SampleEpisode> EpisodesOf(const SampleShow& show);

// The shows of every series whose name contains the term, in catalogue order; none for an empty term.
std::vector<const SampleShow*> ShowsMatching(const SampleCatalogue& catalogue, const std::string& term);

// Nothing when no show or episode has that key or identifier.
const SampleShow* FindShow(const SampleCatalogue& catalogue, const std::string& key);
std::optional<SampleEpisode> FindEpisode(const SampleCatalogue& catalogue, const std::string& id);
