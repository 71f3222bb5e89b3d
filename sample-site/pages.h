#pragma once

#include "catalogue.h"

#include <optional>
#include <string>
#include <string_view>

// The sample site's pages, in UTF-8, shaped like the video site's so that the player's markers find the
// shows, the detail links and the episodes in them.

struct SiteHosts
{
    std::string site;      // host[:port] of the search, show and detail pages
    std::string videoSite; // host[:port] that detail pages write in their episode links
    std::string player;    // host[:port] of the player addresses that episode pages embed
};

// The search term as the last segment of the search address: "%" with two hexadecimal digits is a byte,
// "%" with one (the player writes a tab as "%9") too; anything else stands for itself.
std::string DecodeSearchTerm(std::string_view encoded);

std::string SearchPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& term);
// Nullopt for an unknown show key or episode identifier.
std::optional<std::string> ShowPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& key);
std::optional<std::string> DetailPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& key);
std::optional<std::string> EpisodePage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& id);
std::optional<std::string> PlayerPage(const SampleCatalogue& catalogue, const std::string& id);
inline constexpr unsigned PlayerMovieSeconds = 20 * 60; // the length of an episode, unless the site says otherwise
inline constexpr unsigned PlayerMovieWidth = 320;       // pixels
inline constexpr unsigned PlayerMovieHeight = 240;
inline constexpr unsigned PlayerMovieBackground = 0x1E64C8; // RGB
inline constexpr unsigned PlayerMovieFrameRate = 24;        // frames a second
inline constexpr unsigned PlayerMovieCrossingFrames = 192;  // the box crosses the stage in 8 seconds
inline constexpr unsigned PlayerMovieToneHz = 440;          // a sine at half of full scale, looped for hours
// The player movie, served as application/x-shockwave-flash: a box crossing a plain background every few seconds
// for the length of the episode, with a tone playing from the first frame (unless withSound is false), that names
// the episode in its metadata. Its timeline has no script: it ends with its last frame.
std::optional<std::string> PlayerMovie(const SampleCatalogue& catalogue, const std::string& id, bool withSound,
                                       unsigned seconds = PlayerMovieSeconds);
std::string MobileHomePage(const SampleCatalogue& catalogue, const SiteHosts& hosts);
// What a build of the player pointed at this site opens for its donation command.
std::string DonationPage();
std::string NotFoundPage();
