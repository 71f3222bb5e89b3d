#include "platform/http_client.h"
#include "sample_site.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern char** environ;

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const std::string ShowLeft = "\t\t\t    <li><a href='";
const std::string ShowRight = "' site='youku' _log_cate=\"";
const std::string DetailLeft = "<div class=\"extend\"><a href=\"";
const std::string DetailRight = "\" target=\"_blank\">详情</a></div>";
const std::string TitleLeft = ".html\" title=\"";
const std::string TitleRight = "\" charset=\"";

std::string EpisodeLeft(const std::string& videoSiteHost)
{
    return "\t\t\t<li><a href=\"http://" + videoSiteHost + "/v_show/id_";
}

// The shortest texts between the markers, each within one line: a plain stand-in for the player's
// extraction, enough to see that the pages carry the markers where the player looks for them.
std::vector<std::string> Between(const std::string& page, const std::string& left, const std::string& right)
{
    std::vector<std::string> found;
    for (std::size_t at = page.find(left); at != std::string::npos; at = page.find(left, at + 1)) {
        const std::size_t start = at + left.size();
        const std::size_t end = page.find(right, start);
        if (end != std::string::npos && page.find('\n', start) >= end) {
            found.push_back(page.substr(start, end - start));
            at = end + right.size() - 1;
        }
    }
    return found;
}

// Every byte but ASCII letters and digits escaped, as the player sends a search term.
std::string PercentEncode(const std::string& utf8)
{
    std::string encoded;
    for (const unsigned char c : utf8) {
        if (std::isalnum(c)) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%X", c);
            encoded += escape;
        }
    }
    return encoded;
}

std::string Get(const std::string& address)
{
    return HttpGet(Text(address));
}

TEST(SampleSite, SearchLeadsToShowsDetailPagesAndEpisodes)
{
    struct Show
    {
        int episodes;           // -1: the show page has no detail link
        std::string firstTitle; // of the show's first episode, when it has any
    };
    struct Case
    {
        std::string term;
        std::vector<Show> shows;
    };
    const std::vector<Case> cases = {
        {"天龙八部", {{20, "天龙八部 第1集"}, {20, "天龙八部 第21集"}}},
        {"天龙", {{20, "天龙八部 第1集"}, {20, "天龙八部 第21集"}}},
        {"24小时", {{24, "24小时 第1集"}, {0, ""}}},
        {"红楼梦", {{36, "红楼梦 第1集"}, {-1, ""}}},
        {"西游记", {{120, "西游记 第1集"}}},
        {"三国演义", {}},
        {"", {}},
    };
    SampleSite site;
    ASSERT_TRUE(site.Start());

    for (const Case& c : cases) {
        const std::string searchAddress = "http://" + site.Host() + "/search_video/q_" + PercentEncode(c.term);
        const std::size_t logStart = site.RequestLog().size();
        std::vector<std::string> expectedLog = {"/search_video/q_" + PercentEncode(c.term)};
        const std::string searchPage = Get(searchAddress);
        ASSERT_THAT(searchPage, HasSubstr("</html>")) << c.term;

        const std::vector<std::string> showLinks = Between(searchPage, ShowLeft, ShowRight);
        ASSERT_EQ(showLinks.size(), c.shows.size()) << c.term;
        for (std::size_t i = 0; i < showLinks.size(); ++i) {
            const std::string linkPrefix = "http://" + site.Host();
            ASSERT_TRUE(showLinks[i].starts_with(linkPrefix)) << showLinks[i];
            expectedLog.push_back(showLinks[i].substr(linkPrefix.size()));
            const std::vector<std::string> detailLinks = Between(Get(showLinks[i]), DetailLeft, DetailRight);
            if (c.shows[i].episodes < 0) {
                EXPECT_THAT(detailLinks, IsEmpty()) << showLinks[i];
                continue;
            }
            ASSERT_EQ(detailLinks.size(), 1u) << showLinks[i];
            expectedLog.push_back(detailLinks[0].substr(linkPrefix.size()));

            const std::string detailPage = Get(detailLinks[0]);
            const std::vector<std::string> ids = Between(detailPage, EpisodeLeft(site.Host()), TitleLeft);
            const std::vector<std::string> titles = Between(detailPage, TitleLeft, TitleRight);
            EXPECT_EQ(ids.size(), static_cast<std::size_t>(c.shows[i].episodes)) << detailLinks[0];
            EXPECT_EQ(titles.size(), ids.size()) << detailLinks[0];
            if (!titles.empty()) {
                EXPECT_EQ(titles.front(), c.shows[i].firstTitle) << detailLinks[0];
            }
        }
        const std::vector<std::string> log = site.RequestLog();
        EXPECT_THAT(std::vector(log.begin() + static_cast<std::ptrdiff_t>(logStart), log.end()),
                    ElementsAreArray(expectedLog))
            << c.term;
    }
    site.Stop();
}

TEST(SampleSite, ServesEpisodePlayerMobileDonationAndNotFoundPages)
{
    SampleSiteOptions options;
    options.playerHost = "player.sample.test";
    SampleSite site(options);
    ASSERT_TRUE(site.Start());
    const std::string origin = "http://" + site.Host();

    const std::string detailPage = Get(origin + "/show_detail/id_xiyou.html");
    const std::vector<std::string> ids = Between(detailPage, EpisodeLeft(site.Host()), TitleLeft);
    ASSERT_EQ(ids.size(), 120u);
    const std::string lastId = ids.back();

    EXPECT_THAT(Get(origin + "/v_show/id_" + lastId + ".html"),
                HasSubstr("http://player.sample.test/player.php/sid/" + lastId + "/v.swf"));
    EXPECT_THAT(Get(origin + "/player.php/sid/" + lastId + "/v.swf"), HasSubstr("西游记 第120集"));
    const std::string mobileHome = Get(origin + "/");
    for (const std::string name : {"天龙八部", "24小时", "红楼梦", "西游记"}) {
        EXPECT_THAT(mobileHome, HasSubstr(name));
    }
    EXPECT_THAT(Get(origin + "/donate"), HasSubstr("<h1>捐助作者</h1>"));
    for (const std::string missing : {"/show_page/id_nothing.html", "/player.php/sid/nothing/v.swf", "/elsewhere"}) {
        EXPECT_THAT(Get(origin + missing), HasSubstr("页面不存在")) << missing;
    }
}

// The program as the demo run and the player's own tests start it: port on the first line, a request log.
TEST(SampleSite, ProgramPrintsItsPortAndLogsEachRequest)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("sample-site-" + std::to_string(getpid()) + ".log");
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string logPath = log.string();
    std::vector<std::string> arguments = {SAMPLE_SITE_EXECUTABLE, "--port", "0",    "--video-site-host",
                                          "v.sample.test",        "--log",  logPath};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);

    std::string firstLine;
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n') {
        firstLine += c;
    }
    close(output[0]);
    const int port = std::atoi(firstLine.c_str());
    EXPECT_GT(port, 0) << firstLine;
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);

    const std::string searchPage = Get(origin + "/search_video/q_" + PercentEncode("24小时"));
    const std::string detailPage = Get(origin + "/show_detail/id_hours1.html");
    Get(origin + "/player.php/sid/hours1e024/v.swf");

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(Between(searchPage, ShowLeft, ShowRight).size(), 2u);
    EXPECT_EQ(Between(detailPage, EpisodeLeft("v.sample.test"), TitleLeft).size(), 24u);
    std::ifstream logFile(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(logFile, line);) {
        lines.push_back(line);
    }
    std::filesystem::remove(log);
    EXPECT_THAT(lines, ElementsAreArray({"/search_video/q_24%E5%B0%8F%E6%97%B6", "/show_detail/id_hours1.html",
                                         "/player.php/sid/hours1e024/v.swf"}));
}

} // namespace
