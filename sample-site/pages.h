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
// The player movie, served as application/x-shockwave-flash: a box moving over a plain background for a few
// seconds, with a tone playing from the first frame (unless withSound is false), that names the episode in its
// metadata.
std::optional<std::string> PlayerMovie(const SampleCatalogue& catalogue, const std::string& id, bool withSound);
inline constexpr unsigned PlayerMovieWidth = 320; // pixels
inline constexpr unsigned PlayerMovieHeight = 240;
inline constexpr unsigned PlayerMovieBackground = 0x1E64C8; // RGB
inline constexpr unsigned PlayerMovieFrameRate = 24;        // frames a second
inline constexpr unsigned PlayerMovieFrames = 192;          // 8 seconds, after which the movie starts over
inline constexpr unsigned PlayerMovieToneHz = 440;          // a sine at half of full scale, looped for hours
std::string MobileHomePage(const SampleCatalogue& catalogue, const SiteHosts& hosts);
// What a build of the player pointed at this site opens for its donation command.
std::string DonationPage();
std::string NotFoundPage();
