#pragma once

#include <string>
#include <utility>
#include <vector>

// Pages shaped as the video sites write them, around the markers that the series search looks for. Bodies
// are UTF-8, as the sites send them.

inline std::string ShowLinkLine(const std::string& address)
{
    return "\t\t\t    <li><a href='" + address + "' site='youku' _log_cate=\"show\">show</a></li>\n";
}

inline std::string SearchPageListing(const std::vector<std::string>& showAddresses)
{
    std::string page = "<html><body><ul>\n";
    for (const std::string& address : showAddresses)
        page += ShowLinkLine(address);
    return page + "</ul></body></html>\n";
}

inline std::string ShowPageLinkingTo(const std::string& detailAddress)
{
    return "<html><body><div class=\"extend\"><a href=\"" + detailAddress +
           "\" target=\"_blank\">详情</a></div></body></html>\n";
}

inline std::string EpisodeLine(const std::string& videoSiteHost, const std::string& id, const std::string& title)
{
    return "\t\t\t<li><a href=\"http://" + videoSiteHost + "/v_show/id_" + id + ".html\" title=\"" + title +
           "\" charset=\"utf-8\">" + id + "</a></li>\n";
}

// Episodes as pairs of identifier and title.
inline std::string DetailPageListing(const std::string& videoSiteHost,
                                     const std::vector<std::pair<std::string, std::string>>& episodes)
{
    std::string page = "<html><body><ul>\n";
    for (const auto& [id, title] : episodes)
        page += EpisodeLine(videoSiteHost, id, title);
    return page + "</ul></body></html>\n";
}
