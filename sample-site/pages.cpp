#include "pages.h"

#include "catalogue.h"

namespace {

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
    return "\t\t\t<li><a href=\"http://" + hosts.videoSite + "/v_show/id_" + episode.id + ".html\" title=\"" +
           Escape(episode.title) + "\" charset=\"411-1-" + std::to_string(position) + "\">" + Escape(episode.title) +
           "</a></li>\n";
}

} // namespace

std::string DecodeSearchTerm(std::string_view encoded)
{
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const int high = encoded[i] == '%' && i + 1 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
        if (high < 0) {
            decoded += encoded[i];
            continue;
        }
        const int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
        decoded += static_cast<char>(low < 0 ? high : high * 16 + low);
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
    body += shows.empty() ? "<p class=\"empty\">没有找到与“" + Escape(term) + "”相关的节目</p>\n"
                          : "<p class=\"count\">共找到 " + std::to_string(shows.size()) + " 个节目</p>\n";
    body += "</div>\n";
    return Page("搜索 " + term, body);
}

std::optional<std::string> ShowPage(const SampleCatalogue& catalogue, const SiteHosts& hosts, const std::string& key)
{
    const SampleShow* show = FindShow(catalogue, key);
    if (!show) {
        return std::nullopt;
    }
    std::string body = "<h1>" + Escape(show->title) + "</h1>\n";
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

void PutLittleEndian(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A tag header: the long form (length 0x3F, then 32 bits) whenever the body is 63 bytes or more.
void PutTag(std::string& out, unsigned code, const std::string& body)
{
    if (body.size() < 0x3F) {
        PutLittleEndian(out, (code << 6) | body.size(), 2);
    } else {
        PutLittleEndian(out, (code << 6) | 0x3F, 2);
        PutLittleEndian(out, body.size(), 4);
    }
    out += body;
}

} // namespace

std::optional<std::string> PlayerMovie(const SampleCatalogue& catalogue, const std::string& id)
{
    const std::optional<SampleEpisode> episode = FindEpisode(catalogue, id);
    if (!episode) {
        return std::nullopt;
    }
    // Frame size: a RECT, four 15-bit fields in twips (20 a pixel) after a 5-bit field width, most significant
    // bit first, padded to whole bytes.
    const unsigned long fields[] = {0, PlayerMovieWidth * 20UL, 0, PlayerMovieHeight * 20UL};
    std::string bitString = "01111";
    for (const unsigned long field : fields) {
        for (int b = 14; b >= 0; --b) {
            bitString += ((field >> b) & 1) ? '1' : '0';
        }
    }
    bitString.resize((bitString.size() + 7) / 8 * 8, '0');
    std::string rect;
    for (std::size_t i = 0; i < bitString.size(); i += 8) {
        rect += static_cast<char>(std::stoi(bitString.substr(i, 8), nullptr, 2));
    }

    std::string tags;
    PutTag(tags, 69, std::string("\x10\0\0\0", 4)); // FileAttributes: has metadata, ActionScript 1/2
    PutTag(tags, 77,                                // Metadata
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
               Escape(episode->title) + "</dc:title></rdf:Description></rdf:RDF>" + std::string(1, '\0'));
    std::string color;
    color += static_cast<char>((PlayerMovieBackground >> 16) & 0xFF);
    color += static_cast<char>((PlayerMovieBackground >> 8) & 0xFF);
    color += static_cast<char>(PlayerMovieBackground & 0xFF);
    PutTag(tags, 9, color); // SetBackgroundColor
    PutTag(tags, 1, "");    // ShowFrame
    PutTag(tags, 0, "");    // End

    std::string header = "FWS";
    header += static_cast<char>(10); // version
    std::string body = rect;
    PutLittleEndian(body, 24 << 8, 2); // frame rate 24.0, 8.8 fixed point
    PutLittleEndian(body, 1, 2);       // frame count
    body += tags;
    PutLittleEndian(header, header.size() + 4 + body.size(), 4);
    return header + body;
}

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
