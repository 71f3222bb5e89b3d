#include "pages.h"
#include "platform/net/http_client.h"
#include "sample_site.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    return HttpGet(Text(address)).body;
}

// A reader of SWF files that trusts nothing in them: every read past the end fails the test.
class SwfReader
{
public:
    explicit SwfReader(std::string data) : data_(std::move(data)) {}
    bool AtEnd() const { return at_ >= data_.size(); }
    std::uint32_t Bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= data_.size()) {
                ADD_FAILURE() << "read past the end";
                return 0;
            }
            value = (value << 1) | ((static_cast<unsigned char>(data_[at_]) >> (7 - bit_)) & 1);
            if (++bit_ == 8) {
                bit_ = 0;
                ++at_;
            }
        }
        return value;
    }
    std::int32_t SignedBits(int count)
    {
        const std::uint32_t value = Bits(count);
        return count > 0 && (value >> (count - 1)) ? static_cast<std::int32_t>(value - (1ULL << count))
                                                   : static_cast<std::int32_t>(value);
    }
    void Align()
    {
        if (bit_ != 0) {
            bit_ = 0;
            ++at_;
        }
    }
    std::uint32_t Le(int bytes)
    {
        Align();
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= Bits(8) << (8 * i);
        }
        return value;
    }
    std::string Bytes(std::size_t count)
    {
        Align();
        if (count > data_.size() - std::min(at_, data_.size())) {
            ADD_FAILURE() << "read past the end";
            count = data_.size() - std::min(at_, data_.size());
        }
        at_ += count;
        return data_.substr(at_ - count, count);
    }

private:
    std::string data_;
    std::size_t at_ = 0;
    int bit_ = 0;
};

struct SwfTagRead
{
    unsigned code;
    std::string body;
};

struct SwfMovieRead
{
    unsigned frameRate = 0; // whole frames a second
    unsigned frameCount = 0;
    std::vector<SwfTagRead> tags;
};

SwfMovieRead ReadSwf(const std::string& file)
{
    SwfMovieRead movie;
    SwfReader reader(file);
    EXPECT_EQ(reader.Bytes(3), "FWS");
    reader.Le(1);
    EXPECT_EQ(reader.Le(4), file.size());
    const int rectBits = static_cast<int>(reader.Bits(5));
    const std::int32_t xMin = reader.SignedBits(rectBits), xMax = reader.SignedBits(rectBits);
    const std::int32_t yMin = reader.SignedBits(rectBits), yMax = reader.SignedBits(rectBits);
    EXPECT_EQ(xMax - xMin, static_cast<std::int32_t>(PlayerMovieWidth * 20));
    EXPECT_EQ(yMax - yMin, static_cast<std::int32_t>(PlayerMovieHeight * 20));
    movie.frameRate = reader.Le(2) >> 8;
    movie.frameCount = reader.Le(2);
    while (!reader.AtEnd()) {
        const std::uint32_t header = reader.Le(2);
        const std::uint32_t length = (header & 0x3F) == 0x3F ? reader.Le(4) : header & 0x3F;
        movie.tags.push_back({header >> 6, reader.Bytes(length)});
    }
    return movie;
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

// The player movie, read tag by tag: a box moving over the stage for several seconds, and a 440 Hz tone
// started on the first frame, for as long as the movie plays, unless the site serves silent movies.
TEST(SampleSite, PlayerMovieMovesABoxAndPlaysAToneUnlessSilent)
{
    for (const bool silent : {false, true}) {
        SampleSiteOptions options;
        options.silentMovies = silent;
        SampleSite site(options);
        ASSERT_TRUE(site.Start());
        const SwfMovieRead movie = ReadSwf(Get("http://" + site.Host() + "/player.php/sid/hours1e024/v.swf"));
        ASSERT_GT(movie.frameRate, 0u);
        ASSERT_FALSE(movie.tags.empty());
        EXPECT_EQ(movie.tags.back().code, 0u);
        EXPECT_GE(movie.frameCount, 6 * movie.frameRate) << "shorter than 6 seconds";

        unsigned shownFrames = 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> positions; // of the shape at depth 1, per frame
        std::pair<std::int32_t, std::int32_t> position = {-1, -1};
        std::string sound;            // DefineSound's body
        std::uint32_t startLoops = 0; // of the StartSound in the first frame
        int soundTags = 0;
        for (const SwfTagRead& tag : movie.tags) {
            SwfReader body(tag.body);
            if (tag.code == 1) {
                ++shownFrames;
                positions.push_back(position);
            } else if (tag.code == 26) { // PlaceObject2
                const std::uint32_t flags = body.Le(1);
                ASSERT_EQ(body.Le(2), 1u) << "depth";
                if (flags & 0x02) {
                    body.Le(2); // character
                }
                ASSERT_TRUE(flags & 0x04) << "no matrix";
                for (int part = 0; part < 2; ++part) { // scale, rotation
                    if (body.Bits(1)) {
                        const int bits = static_cast<int>(body.Bits(5));
                        body.Bits(2 * bits);
                    }
                }
                const int bits = static_cast<int>(body.Bits(5));
                position.first = body.SignedBits(bits);
                position.second = body.SignedBits(bits);
            } else if (tag.code == 14) { // DefineSound
                sound = tag.body;
            } else if (tag.code == 15 && shownFrames == 0) { // StartSound
                body.Le(2);
                startLoops = (body.Le(1) & 0x04) ? body.Le(2) : 1;
            }
            // Event sounds, stream sounds and their blocks.
            soundTags += tag.code == 14 || tag.code == 15 || tag.code == 18 || tag.code == 19 || tag.code == 45;
        }
        EXPECT_EQ(shownFrames, movie.frameCount);
        EXPECT_TRUE(std::any_of(movie.tags.begin(), movie.tags.end(), [](const SwfTagRead& tag) {
            return tag.code == 2; // DefineShape
        }));
        ASSERT_FALSE(positions.empty());
        for (std::size_t i = 1; i < positions.size(); ++i) {
            EXPECT_NE(positions[i], positions[i - 1]) << "frame " << i + 1;
        }
        EXPECT_NE(positions.front(), std::make_pair(-1, -1)) << "no shape in the first frame";

        if (silent) {
            EXPECT_EQ(soundTags, 0);
            continue;
        }
        ASSERT_GT(sound.size(), 7u);
        SwfReader reader(sound);
        reader.Le(2);
        EXPECT_EQ(reader.Bits(4), 3u) << "not little-endian PCM";
        const double rate = 5512.5 * (1 << reader.Bits(2));
        EXPECT_EQ(reader.Bits(1), 1u) << "not 16-bit";
        EXPECT_EQ(reader.Bits(1), 0u) << "not mono";
        const std::uint32_t sampleCount = reader.Le(4);
        ASSERT_EQ(sound.size(), 7 + 2 * std::size_t{sampleCount});
        EXPECT_GE(startLoops * sampleCount / rate, 1.0 * movie.frameCount / movie.frameRate) << "ends early";
        int peak = 0;
        int signChanges = 0;
        std::int16_t previous = 0;
        for (std::uint32_t i = 0; i < sampleCount; ++i) {
            const auto sample = static_cast<std::int16_t>(reader.Le(2));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
            signChanges += i > 0 && (sample < 0) != (previous < 0);
            previous = sample;
        }
        EXPECT_GT(peak, 8000);
        // A sine changes sign twice a period.
        EXPECT_NEAR(signChanges / 2.0 * rate / sampleCount, PlayerMovieToneHz, 5);
    }
}

// The program as the demo run and the player's own tests start it: port on the first line, a request log, and
// movies without sound when asked.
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
    std::vector<std::string> arguments = {SAMPLE_SITE_EXECUTABLE, "--port", "0",     "--video-site-host",
                                          "v.sample.test",        "--log",  logPath, "--silent-movies"};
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
    const SwfMovieRead movie = ReadSwf(Get(origin + "/player.php/sid/hours1e024/v.swf"));

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(Between(searchPage, ShowLeft, ShowRight).size(), 2u);
    EXPECT_EQ(Between(detailPage, EpisodeLeft("v.sample.test"), TitleLeft).size(), 24u);
    EXPECT_TRUE(std::none_of(movie.tags.begin(), movie.tags.end(), [](const SwfTagRead& tag) {
        return tag.code == 14; // DefineSound
    })) << "--silent-movies";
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
