/*
 * Renders the sample site's HTML pages and its player movie from a catalogue. Each page function
 * looks up its show or episode, returns nullopt when there is none, and wraps its body in Page;
 * the server turns nullopt into a 404. Links are built from the three SiteHosts fields. The search
 * page links to show pages, show pages to detail pages, detail pages to episode pages, and episode
 * pages embed the player address. PlayerMovie strings SWF tags together with the swf_movie.h
 * helpers.
 */
#include "pages.h"

#include "catalogue.h"
#include "swf_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// Gives one hexadecimal digit's value in either case, or -1, which DecodeSearchTerm reads as no
// escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Every text that reaches a page goes through here, the search term most of all.
std::string Escape(std::string_view text)
{
    // Works byte by byte. UTF-8 multibyte sequences pass unchanged because all their bytes are
    // 0x80 or above. Quotes are escaped so that the text can go inside both single- and
    // double-quoted attributes.
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Page(const std::string& title, const std::string& body)
{
    // Only the title is escaped here; the body must arrive already escaped by its caller.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title) +
           "</title>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

std::string ShowPageAddress(const SiteHosts& hosts, const SampleShow& show)
{
    return "http://" + hosts.site + "/show_page/id_" + show.key + ".html";
}

std::string DetailPageAddress(const SiteHosts& hosts, const SampleShow& show)
{
    return "http://" + hosts.site + "/show_detail/id_" + show.key + ".html";
}

std::string PlayerAddress(const SiteHosts& hosts, const std::string& id)
{
    return "http://" + hosts.player + "/player.php/sid/" + id + "/v.swf";
}

// The lines below carry the markers that the player looks for; their tabs and spaces are part of them.

std::string ShowLinkLine(const SiteHosts& hosts, const SampleShow& show)
{
    // The show address goes unescaped into a single-quoted attribute, followed by the escaped
    // title.
    return "\t\t\t    <li><a href='" + ShowPageAddress(hosts, show) + "' site='youku' _log_cate=\"search_result\">" +
           Escape(show.title) + "</a></li>\n";
}

std::string DetailLinkLine(const SiteHosts& hosts, const SampleShow& show)
{
    return "<div class=\"extend\"><a href=\"" + DetailPageAddress(hosts, show) +
           "\" target=\"_blank\">详情</a></div>\n";
}

std::string EpisodeLine(const SiteHosts& hosts, const SampleEpisode& episode, int position)
{
    // The charset attribute carries the episode's 1-based position in the list, for example
    // "411-1-3" for the third episode.
    return "\t\t\t<li><a href=\"http://" + hosts.videoSite + "/v_show/id_" + episode.id + ".html\" title=\"" +
           Escape(episode.title) + "\" charset=\"411-1-" + std::to_string(position) + "\">" + Escape(episode.title) +
           "</a></li>\n";
}

} // namespace

std::string DecodeSearchTerm(std::string_view encoded)
{
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Worked cases: "%41b" gives "Ab"; "%9x" gives byte 9 followed by 'x'; "%zz" and a
        // trailing "%" stay literal.
        const int high = encoded[i] == '%' && i + 1 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
        if (high < 0) {
            decoded += encoded[i];
            continue;
        }
        const int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
        decoded += static_cast<char>(low < 0 ? high : high * 16 + low);
        // Skips the one or two digits consumed; the loop's own increment steps past the '%'.
        i += low < 0 ? 1 : 2;
    }
    return decoded;
}

std::string SearchPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& term)
{
    // The navigation list is indented differently from the results, so that only results are taken.
    std::string body = "<div class=\"nav\">\n\t\t<ul>\n\t\t<li><a href='http://" + hosts.site +
                       "/'>首页</a></li>\n\t\t</ul>\n</div>\n<div class=\"result\">\n\t\t<ul class=\"shows\">\n";
    const std::vector<const SampleShow*> shows = ShowsMatching(catalogue, term);
    for (const SampleShow* show : shows) {
        body += ShowLinkLine(hosts, *show);
    }
    body += "\t\t</ul>\n";
    // With no result, the escaped term is echoed in the notice; otherwise the number of shows
    // found is given.
    body += shows.empty() ? "<p class=\"empty\">没有找到与“" + Escape(term) + "”相关的节目</p>\n"
                          : "<p class=\"count\">共找到 " + std::to_string(shows.size()) + " 个节目</p>\n";
    body += "</div>\n";
    // Page escapes the title, so the raw term is passed.
    return Page("搜索 " + term, body);
}

std::optional<std::string> ShowPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& key)
{
    const SampleShow* show = FindShow(catalogue, key);
    if (!show) {
        return std::nullopt;
    }
    std::string body = "<h1>" + Escape(show->title) + "</h1>\n";
    // A show without a detail link still gets the extend div, just with no link in it.
    body += show->hasDetailLink ? DetailLinkLine(hosts, *show) : "<div class=\"extend\">详情即将发布</div>\n";
    return Page(show->title, body);
}

std::optional<std::string> DetailPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& key)
{
    const SampleShow* show = FindShow(catalogue, key);
    if (!show) {
        return std::nullopt;
    }
    std::string body = "<h1>" + Escape(show->title) + " 详情</h1>\n<div class=\"episodes\">\n\t\t<ul>\n";
    const std::vector<SampleEpisode> episodes = EpisodesOf(*show);
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        body += EpisodeLine(hosts, episodes[i], static_cast<int>(i + 1));
    }
    body += "\t\t</ul>\n";
    // A show with no episodes still gets its empty list, followed by the notice.
    if (episodes.empty()) {
        body += "<p class=\"empty\">暂无剧集</p>\n";
    }
    body += "</div>\n";
    return Page(show->title, body);
}

std::optional<std::string> EpisodePage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& id)
{
    const std::optional<SampleEpisode> episode = FindEpisode(catalogue, id);
    if (!episode) {
        return std::nullopt;
    }
    // The embedded address carries the episode identifier, which the server routes to PlayerMovie.
    return Page(episode->title, "<h1>" + Escape(episode->title) + "</h1>\n<embed src=\"" +
                                    PlayerAddress(hosts, episode->id) +
                                    "\" type=\"application/x-shockwave-flash\" width=\"480\" height=\"400\">\n");
}

std::optional<std::string> PlayerPage(const SampleCatalogue& catalogue, const std::string& id)
{
    const std::optional<SampleEpisode> episode = FindEpisode(catalogue, id);
    if (!episode) {
        return std::nullopt;
    }
    return Page(episode->title, "<p class=\"playing\">正在播放：" + Escape(episode->title) + "</p>\n");
}

namespace {

// One second of the tone, a whole number of periods, so that its loops join without a click.
std::vector<std::int16_t> ToneSecond()
{
    std::vector<std::int16_t> samples(PcmSoundRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * PlayerMovieToneHz * static_cast<double>(i) / PcmSoundRate;
        // 16000 is about half of the int16 maximum of 32767.
        samples[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(phase)));
    }
    return samples;
}

} // namespace

std::optional<std::string> PlayerMovie(const SampleCatalogue& catalogue, const std::string& id, bool withSound,
                                       unsigned seconds)
{
    const std::optional<SampleEpisode> episode = FindEpisode(catalogue, id);
    if (!episode) {
        return std::nullopt;
    }
    constexpr std::uint16_t BoxId = 1;
    constexpr std::uint16_t ToneId = 2;
    // SWF sizes are in twips, 1/20 of a pixel, so the pixel constants are scaled.
    constexpr std::int32_t Width = PlayerMovieWidth * TwipsPerPixel;
    constexpr std::int32_t Height = PlayerMovieHeight * TwipsPerPixel;
    constexpr std::int32_t Side = 60 * TwipsPerPixel;

    std::string tags;
    PutTag(tags, FileAttributesTag, std::string("\x10\0\0\0", 4)); // has metadata, ActionScript 1/2
    PutTag(tags, MetadataTag,
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
               Escape(episode->title) + "</dc:title></rdf:Description></rdf:RDF>" + std::string(1, '\0'));
    // The packed RGB constant is written as three bytes in the order red, green, blue.
    std::string color;
    color += static_cast<char>((PlayerMovieBackground >> 16) & 0xFF);
    color += static_cast<char>((PlayerMovieBackground >> 8) & 0xFF);
    color += static_cast<char>(PlayerMovieBackground & 0xFF);
    PutTag(tags, SetBackgroundColorTag, color);
    PutTag(tags, DefineShapeTag, RectangleShape(BoxId, Side, Side, 0xFFC81E));
    if (withSound) {
        PutTag(tags, DefineSoundTag, PcmSound(ToneId, ToneSecond()));
    }

    // The box crosses the stage from left to right again and again, bobbing up and down once a second.
    const unsigned frames = std::clamp(seconds * PlayerMovieFrameRate, 1U, 65535U); // the header's count is 16 bits
    for (unsigned frame = 0; frame < frames; ++frame) {
        const std::int32_t crossed = static_cast<std::int32_t>(frame % PlayerMovieCrossingFrames);
        // x goes from 0 at the first frame of a crossing to Width - Side at frame 191 and then
        // jumps back; frame 96, for example, gives (Width - Side) * 96 / 191.
        const std::int32_t x = (Width - Side) * crossed / (PlayerMovieCrossingFrames - 1);
        const double bob = std::sin(2 * std::numbers::pi * frame / PlayerMovieFrameRate);
        // Centered vertically, then moved up to a third of the free height either way.
        const std::int32_t y = (Height - Side) / 2 + static_cast<std::int32_t>(std::lround(bob * (Height - Side) / 3));
        std::string place;
        // The first frame places the box at depth 1; later frames only move whatever is at depth
        // 1, so the character id is written once.
        if (frame == 0) {
            place += '\x06'; // has a matrix, places a character
            PutLittleEndian(place, 1, 2);
            PutLittleEndian(place, BoxId, 2);
        } else {
            place += '\x05'; // has a matrix, moves the character at the depth
            PutLittleEndian(place, 1, 2);
        }
        PutTag(tags, PlaceObject2Tag, place + SwfTranslation(x, y));
        // The tone is started once, on the first frame, and loops from then on.
        if (frame == 0 && withSound) {
            PutTag(tags, StartSoundTag, LoopedSoundStart(ToneId));
        }
        PutTag(tags, ShowFrameTag, "");
    }
    PutTag(tags, EndTag, "");
    // Both the header's frame count and the number of ShowFrame tags come from frames, so the two
    // agree.
    return SwfFile(10, Width, Height, PlayerMovieFrameRate, frames, tags);
}

// Lists every series and every show with links to their show pages, with no search needed.
std::string MobileHomePage(const SampleCatalogue& catalogue, const SiteHosts& hosts)
{
    std::string body = "<h1>手机视频</h1>\n";
    for (const SampleSeries& series : catalogue) {
        body += "<h2>" + Escape(series.name) + "</h2>\n<ul>\n";
        for (const SampleShow& show : series.shows) {
            body += "<li><a href=\"" + ShowPageAddress(hosts, show) + "\">" + Escape(show.title) + "</a></li>\n";
        }
        body += "</ul>\n";
    }
    return Page("手机视频", body);
}

std::string DonationPage()
{
    return Page("捐助作者", "<h1>捐助作者</h1>\n<p>这是示例网站的捐助页：真正的构建在这里打开作者的捐助页。</p>\n");
}

std::string NotFoundPage()
{
    return Page("页面不存在", "<p>页面不存在</p>\n");
}
