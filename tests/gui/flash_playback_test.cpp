#include "common/code_page.h"
#include "e2e/raw_http_server.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "gui/sound_server.h"
#include "hostile/hostile_server.h"
#include "pages.h"
#include "platform/player/player.h"
#include "platform/ui/window_layer_native.h"
#include "platform/web/flash_content.h"
#include "sample_site.h"
#include "shell/playlist.h"
#include "shell/windows.h"
#include "swf_movie.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/webview.h>

namespace {

// Waits until the page at the address is in the state ("failed|message" for a message) and the browser names
// that address.
bool WaitForState(const std::string& address, const std::string& state, std::string& seen,
                  std::chrono::seconds limit = std::chrono::seconds(60))
{
    return WaitUntil(
        [&] {
            seen = FlashState();
            return seen.rfind(address + " " + state + (state.find('|') == std::string::npos ? "|" : ""), 0) == 0 &&
                   PlayerUrl() == address;
        },
        limit);
}

long Occurrences(const std::vector<std::string>& log, const std::string& target)
{
    return std::count(log.begin(), log.end(), target);
}

std::string MoviePath(int episode)
{
    char path[64];
    std::snprintf(path, sizeof path, "/player.php/sid/xiyoue%03d/v.swf", episode);
    return path;
}

class FlashPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
};

// One emulator serves every episode of a site: its module is fetched once, each movie from its own address.
TEST_F(FlashPlaybackTest, EpisodesOfOneSitePlayInOneEmulator)
{
    const ProgramOutcome outcome = RunProgram([] {
        SampleSite site;
        ASSERT_TRUE(site.Start());
        const std::string origin = "http://" + site.Host();
        for (int episode = 1; episode <= 6; ++episode) {
            AppendToPlaylist(
                TextFromUtf8("西游记 第" + std::to_string(episode) + "集| |播放地址| |" + origin + MoviePath(episode)));
        }
        AppendToPlaylist(TextFromUtf8("剧集介绍| |播放地址| |" + origin + "/v_show/id_xiyoue001.html"));

        std::string seen;
        for (int episode = 1; episode <= 5; ++episode) {
            DoubleClickEntry(episode - 1);
            // The program is busy for longer than a page may take to answer, just after the choice: the answer that
            // came in time counts, and the page is not given up.
            if (episode == 3)
                std::this_thread::sleep_for(Player::PlayAnswerLimit + std::chrono::seconds(1));
            EXPECT_TRUE(WaitForState(origin + MoviePath(episode), "playing", seen)) << seen;
            EXPECT_EQ(Occurrences(site.RequestLog(), MoviePath(episode)), 1) << "episode " << episode;
        }
        EXPECT_EQ(FlashModulesServed(), 1);

        // Back and forward walk the movies as pages of their own.
        PlayerView()->GoBack();
        EXPECT_TRUE(WaitForState(origin + MoviePath(4), "playing", seen)) << seen;
        PlayerView()->GoForward();
        EXPECT_TRUE(WaitForState(origin + MoviePath(5), "playing", seen)) << seen;

        // A plain page of the same site replaces the player page, and the next episode brings it back.
        DoubleClickEntry(6);
        EXPECT_TRUE(WaitUntil([&] { return PlayerUrl() == origin + "/v_show/id_xiyoue001.html"; })) << PlayerUrl();
        EXPECT_TRUE(WaitUntil([&] { return FlashState() == origin + "/v_show/id_xiyoue001.html no player page"; }));
        DoubleClickEntry(5);
        EXPECT_TRUE(WaitForState(origin + MoviePath(6), "playing", seen)) << seen;
        EXPECT_EQ(Occurrences(site.RequestLog(), MoviePath(6)), 1);
        EXPECT_EQ(FlashModulesServed(), 2);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

int ClosedPort()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    close(listener);
    return ntohs(address.sin_port);
}

// Flash content found by its type plays; the page shows that a movie is on its way, and says in words why one
// cannot be played.
TEST_F(FlashPlaybackTest, MoviesEndPlayingOrWithTheReasonWhyNot)
{
    const ProgramOutcome outcome = RunProgram([] {
        std::atomic<bool> release{false};
        std::atomic<int> port{0};
        const std::string movie = *PlayerMovie(BuiltInSampleCatalogue(), "xiyoue001", false);
        RawHttpServer server([&](int socket, const std::string& request) {
            if (request.find(" /play?episode=1 ") != std::string::npos) {
                RawHttpServer::SendAll(
                    socket, RawHttpServer::Response(200, movie, "Content-Type: application/x-shockwave-flash\r\n"));
            } else if (request.find(" /missing/v.swf ") != std::string::npos) {
                RawHttpServer::SendAll(socket,
                                       RawHttpServer::Response(404, "<p>not here</p>", "Content-Type: text/html\r\n"));
            } else if (request.find(" /page/v.swf ") != std::string::npos) {
                RawHttpServer::SendAll(socket, RawHttpServer::Response(200, "<html><body>a page</body></html>",
                                                                       "Content-Type: text/html\r\n"));
            } else if (request.find(" /bytes/v.swf ") != std::string::npos) {
                RawHttpServer::SendAll(socket,
                                       RawHttpServer::Response(200, std::string(4096, 'x'),
                                                               "Content-Type: application/x-shockwave-flash\r\n"));
            } else if (request.find(" /elsewhere/v.swf ") != std::string::npos) {
                // To the same server under another name: another site, which gives the player no permission.
                RawHttpServer::SendAll(
                    socket, RawHttpServer::Response(
                                302, "", "Location: http://localhost:" + std::to_string(port) + "/play?episode=1\r\n"));
            } else if (request.find(" /slow/v.swf ") != std::string::npos) {
                RawHttpServer::SendAll(socket, "HTTP/1.0 200 OK\r\nContent-Type: application/x-shockwave-flash\r\n"
                                               "Content-Length: 100000\r\n\r\nFWS\x0a");
                for (int i = 0; i < 600 && !release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            } else {
                RawHttpServer::SendAll(socket, RawHttpServer::Response(404, ""));
            }
        });
        port = server.Port();

        struct Case
        {
            std::string address;
            std::string state; // "playing", or "failed|" and the message shown
        };
        const std::vector<Case> cases = {
            {server.Address("/play?episode=1"), "playing"},
            {server.Address("/missing/v.swf"), "failed|视频服务器没有给出这一集（HTTP 404），无法播放。"},
            {server.Address("/bytes/v.swf"), "failed|这个地址给出的不是 Flash 影片，无法播放。"},
            {server.Address("/elsewhere/v.swf"), "failed|视频服务器把这一集转到了别的网站，无法播放。"},
            {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/closed/v.swf",
             "failed|无法连接到视频服务器，这一集暂时不能播放。"},
        };
        for (const Case& c : cases) {
            ClearPlaylist();
            AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |" + c.address));
            DoubleClickEntry(0);
            std::string seen;
            // The address changes as the page starts loading: the old page may still answer for a moment.
            EXPECT_TRUE(WaitForState(c.address, c.state, seen)) << seen;
        }

        // A page at a movie's address is shown as the page it is.
        ClearPlaylist();
        AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |" + server.Address("/page/v.swf")));
        DoubleClickEntry(0);
        std::string shown;
        EXPECT_TRUE(WaitUntil(
            [&] {
                shown = FlashState();
                return shown == server.Address("/page/v.swf") + " no player page" &&
                       PlayerUrl() == server.Address("/page/v.swf");
            },
            std::chrono::seconds(30)))
            << shown;
        EXPECT_EQ(RunScriptIn(*PlayerView(), "document.body.textContent").value_or(""), "a page");

        // While the movie is still arriving, the page shows that it is loading, with its progress.
        ClearPlaylist();
        AppendToPlaylist(TextFromUtf8("第2集| |播放地址| |" + server.Address("/slow/v.swf")));
        DoubleClickEntry(0);
        std::string seen;
        EXPECT_TRUE(WaitForState(server.Address("/slow/v.swf"), "loading", seen, std::chrono::seconds(10))) << seen;
        EXPECT_EQ(seen, server.Address("/slow/v.swf") + " loading|正在加载视频…");
        Pump(std::chrono::milliseconds(500));
        wxString progress;
        ASSERT_TRUE(PlayerView()->RunScript(R"((function() {
                const p = document.getElementById("progress");
                return getComputedStyle(p).display + " " + p.value + "/" + p.max;
            })())",
                                            &progress));
        EXPECT_EQ(progress.utf8_string(), "block 4/100000");
        release = true;
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// The choice of the episode is the gesture that lets the movie's sound play: nothing is clicked in the movie.
TEST_F(FlashPlaybackTest, SoundPlaysFromTheStartWithoutAClick)
{
    struct Case
    {
        bool silentMovies;
        bool heard;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SoundServer sound;
        ASSERT_TRUE(sound.Running()) << "pulseaudio did not start";
        ProgramRun run;
        run.before = [&sound] { setenv("PULSE_SERVER", sound.Address().c_str(), 1); };
        const ProgramOutcome outcome = RunProgram(
            [&sound, c] {
                SampleSiteOptions options;
                options.silentMovies = c.silentMovies;
                SampleSite site(options);
                ASSERT_TRUE(site.Start());
                const std::string address = "http://" + site.Host() + MoviePath(1);
                AppendToPlaylist(TextFromUtf8("西游记 第1集| |播放地址| |" + address));
                DoubleClickEntry(0);
                std::string seen;
                ASSERT_TRUE(WaitForState(address, "playing", seen)) << seen;
                ExpectHeard(sound, std::chrono::seconds(3), c.heard);
            },
            run);
        EXPECT_EQ(outcome.exitCode, 0) << (c.silentMovies ? "silent movie" : "movie with sound");
    }
}

// A second of a 440 Hz tone, as a WAV file.
std::string ToneWav()
{
    const int rate = 22050;
    std::string samples;
    for (int i = 0; i < rate; ++i) {
        const auto value = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * i / rate));
        samples += static_cast<char>(value & 0xFF);
        samples += static_cast<char>((value >> 8) & 0xFF);
    }
    const auto Le = [](unsigned value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    return "RIFF" + Le(36 + static_cast<unsigned>(samples.size()), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
           Le(rate, 4) + Le(rate * 2, 4) + Le(2, 2) + Le(16, 2) + "data" +
           Le(static_cast<unsigned>(samples.size()), 4) + samples;
}

// Today's sites answer a player's address with an HTML5 page of their own: the page plays as it is, picture and
// sound, whatever its address ends in.
TEST_F(FlashPlaybackTest, AnHtml5PageAtAMoviesAddressPlaysAsThePage)
{
    SoundServer sound;
    ASSERT_TRUE(sound.Running()) << "pulseaudio did not start";
    ProgramRun run;
    run.before = [&sound] { setenv("PULSE_SERVER", sound.Address().c_str(), 1); };
    const ProgramOutcome outcome = RunProgram(
        [&sound] {
            const std::string page = R"(<!DOCTYPE html><html><head><title>第1集</title></head><body style="margin:0">
<canvas id="stage" width="400" height="300"></canvas><audio id="tone" src="/tone.wav" autoplay loop></audio>
<script>
const stage = document.getElementById("stage").getContext("2d");
function Frame(time) {
    stage.fillStyle = "#000";
    stage.fillRect(0, 0, 400, 300);
    stage.fillStyle = "#0f0";
    stage.fillRect((time / 5) % 400, 100, 60, 60);
    requestAnimationFrame(Frame);
}
requestAnimationFrame(Frame);
</script></body></html>)";
            const std::string tone = ToneWav();
            RawHttpServer server([&](int socket, const std::string& request) {
                if (request.find(" /episode/1/v.swf ") != std::string::npos)
                    RawHttpServer::SendAll(
                        socket, RawHttpServer::Response(200, page, "Content-Type: text/html; charset=utf-8\r\n"));
                else if (request.find(" /tone.wav ") != std::string::npos)
                    RawHttpServer::SendAll(socket, RawHttpServer::Response(200, tone, "Content-Type: audio/wav\r\n"));
                else
                    RawHttpServer::SendAll(socket, RawHttpServer::Response(404, ""));
            });
            const std::string address = server.Address("/episode/1/v.swf");
            AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |" + address));
            DoubleClickEntry(0);
            EXPECT_TRUE(
                WaitUntil([&] { return FlashState() == address + " no player page"; }, std::chrono::seconds(30)))
                << FlashState();
            EXPECT_EQ(Caption(), "第1集");
            // What the user sees moves.
            std::vector<unsigned> before = PlayerScreenPixels();
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const std::vector<unsigned> now = PlayerScreenPixels();
                    const bool moved = now != before && std::count(now.begin(), now.end(), 0x00FF00u) > 1000;
                    before = now;
                    return moved;
                },
                std::chrono::seconds(10)));
            ExpectHeard(sound, std::chrono::seconds(3), true);
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
}

// A movie of a few frames that shows nothing but its background colour (0xRRGGBB).
std::string ColouredMovie(unsigned rgb)
{
    std::string tags;
    std::string colour;
    colour += static_cast<char>((rgb >> 16) & 0xFF);
    colour += static_cast<char>((rgb >> 8) & 0xFF);
    colour += static_cast<char>(rgb & 0xFF);
    PutTag(tags, SetBackgroundColorTag, colour);
    for (int frame = 0; frame < 24; ++frame)
        PutTag(tags, ShowFrameTag, "");
    PutTag(tags, EndTag, "");
    return SwfFile(10, PlayerMovieWidth * TwipsPerPixel, PlayerMovieHeight * TwipsPerPixel, PlayerMovieFrameRate, 24,
                   tags);
}

// Episodes chosen one after another faster than their movies start: of each run of choices, the user sees none but
// the last, whatever the pace.
TEST_F(FlashPlaybackTest, OfQuickChoicesOnlyTheLastStarts)
{
    ProgramRun run;
    run.limit = std::chrono::seconds(300); // three fresh emulators under a sanitizer
    const ProgramOutcome outcome = RunProgram(
        [] {
            const auto ColourOf = [](int entry) { return (0x40u + 4u * static_cast<unsigned>(entry)) << 16 | 0x2010u; };
            HostileServer server;
            const std::vector<int> pauses = {60, 130, 250}; // milliseconds between the choices of a run
            constexpr int Choices = 12;
            const int entries = static_cast<int>(pauses.size()) * (Choices + 1);
            for (int entry = 0; entry < entries; ++entry) {
                // No name that says what it is: the browser learns it is a movie from the answer's type.
                server.Route("/movie/" + std::to_string(entry), [&server, movie = ColouredMovie(ColourOf(entry))](
                                                                    int socket, const std::string&) {
                    server.SendAll(
                        socket, HostileServer::Response(200, movie, "Content-Type: application/x-shockwave-flash\r\n"));
                });
            }
            for (int entry = 0; entry < entries; ++entry) {
                AppendToPlaylist(TextFromUtf8("第" + std::to_string(entry + 1) + "集| |播放地址| |" +
                                              server.Address("/movie/" + std::to_string(entry))));
            }
            int entry = 0;
            for (const int pause : pauses) {
                // A run starts from a movie that plays.
                const int settled = entry++;
                DoubleClickEntry(settled);
                std::string seen;
                ASSERT_TRUE(WaitForState(server.Address("/movie/" + std::to_string(settled)), "playing", seen)) << seen;

                // Each colour seen, with the number of choices of the run made before it was first seen.
                std::map<unsigned, int> firstSeen;
                int made = 0;
                const auto Watch = [&](std::chrono::milliseconds duration) {
                    WaitUntil(
                        [&] {
                            firstSeen.emplace(PlayerCentreColour(), made);
                            return false;
                        },
                        duration);
                };
                const int first = entry;
                for (int choice = 0; choice < Choices; ++choice) {
                    DoubleClickEntry(entry++);
                    ++made;
                    Watch(std::chrono::milliseconds(pause));
                }
                const int last = entry - 1;
                EXPECT_TRUE(WaitForState(server.Address("/movie/" + std::to_string(last)), "playing", seen)) << seen;
                Watch(std::chrono::milliseconds(500));
                EXPECT_TRUE(firstSeen.contains(ColourOf(last))) << "every " << pause << " ms";
                // A movie may show before the next choice reaches its page, and the screen may lag its page by a choice
                // or two: a movie first seen later than that started after it had been given up.
                for (int superseded = first; superseded < last; ++superseded) {
                    const auto shown = firstSeen.find(ColourOf(superseded));
                    const int chosen = superseded - first + 1;
                    EXPECT_TRUE(shown == firstSeen.end() || shown->second <= chosen + 3)
                        << "choice " << chosen << " of " << Choices << " (every " << pause
                        << " ms) first seen after choice " << shown->second;
                }
            }
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
}

// An emulator that hangs while it starts a movie (here: it draws nothing any more, so the movie's first frame never
// reaches the screen, and nothing in the engine says so) is given up once the player's start limit runs out, and the
// movie starts again in a fresh page of a fresh web process: the user does not stare at the loading display for
// good. The player's tables hold the other ways a start can hang; this is the one real path of the limit.
TEST_F(FlashPlaybackTest, AnEmulatorThatHangsWhileStartingIsStartedAfresh)
{
    ProgramRun run;
    run.limit = std::chrono::seconds(120);
    const ProgramOutcome outcome = RunProgram(
        [] {
            SampleSite site;
            ASSERT_TRUE(site.Start());
            const std::string address = "http://" + site.Host() + MoviePath(1);
            AppendToPlaylist(TextFromUtf8("西游记 第1集| |播放地址| |" + address));
            // Run at the start of the page that hangs, and of no later one.
            PlayerView()->AddUserScript("window.requestAnimationFrame = () => 0;", wxWEBVIEW_INJECT_AT_DOCUMENT_START);
            DoubleClickEntry(0);
            ASSERT_TRUE(WaitUntil([&] { return FlashState() == address + " starting|正在启动播放器…"; }))
                << FlashState();
            PlayerView()->RemoveAllUserScripts();
            std::string seen;
            EXPECT_TRUE(WaitForState(address, "playing", seen, std::chrono::seconds(60))) << seen;
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
}

// A web process that ends while an episode plays (killed, as the kernel's out-of-memory killer or a crash of the
// engine ends it) is told at once, and the episode starts again by itself, once; when it ends again the message
// stays, and the next choice plays as always.
TEST_F(FlashPlaybackTest, AWebProcessThatDiesIsToldAndTheEpisodeComesBackOnce)
{
    ProgramRun run;
    run.limit = std::chrono::seconds(240);
    const ProgramOutcome outcome = RunProgram(
        [] {
            SampleSite site;
            ASSERT_TRUE(site.Start());
            const std::string origin = "http://" + site.Host();
            for (int episode = 1; episode <= 2; ++episode) {
                AppendToPlaylist(TextFromUtf8("西游记 第" + std::to_string(episode) + "集| |播放地址| |" + origin +
                                              MoviePath(episode)));
            }
            const auto killWebProcesses = [] {
                const std::vector<int> processes = WebProcesses();
                ASSERT_FALSE(processes.empty());
                for (const int pid : processes)
                    kill(pid, SIGKILL);
            };
            const std::string first = origin + MoviePath(1);
            DoubleClickEntry(0);
            std::string seen;
            ASSERT_TRUE(WaitForState(first, "playing", seen)) << seen;

            killWebProcesses();
            EXPECT_TRUE(WaitUntil([&] { return FlashState().rfind(first + " loading|播放器意外停止", 0) == 0; },
                                  std::chrono::seconds(10)))
                << FlashState();
            EXPECT_TRUE(WaitForState(first, "playing", seen)) << seen;
            EXPECT_EQ(Caption(), "西游记 第1集");

            killWebProcesses();
            EXPECT_TRUE(
                WaitForState(first, "failed|播放器再次意外停止，这一集无法播放。", seen, std::chrono::seconds(20)))
                << seen;
            Pump(std::chrono::seconds(2));
            EXPECT_EQ(FlashState(), first + " failed|播放器再次意外停止，这一集无法播放。");

            DoubleClickEntry(1);
            EXPECT_TRUE(WaitForState(origin + MoviePath(2), "playing", seen)) << seen;
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace
