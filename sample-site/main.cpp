// The sample video site as a program: serves until it receives SIGINT or SIGTERM.

#include "sample_site.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <string>

namespace {

// Printed to standard output for --help. After a missing-value or unknown-option error it is
// printed to standard error.
constexpr const char* Usage =
    "usage: sample-site [--port N] [--video-site-host HOST] [--player-host HOST] [--log FILE] [--silent-movies]\n"
    "                   [--episode-seconds N]\n"
    "  --port N                 port on 127.0.0.1; 0 (the default) picks a free one\n"
    "  --video-site-host HOST   host written in episode links (default: 127.0.0.1:<port>)\n"
    "  --player-host HOST       host written in player addresses (default: 127.0.0.1:<port>)\n"
    "  --log FILE               write each request's target to FILE, one line each\n"
    "  --silent-movies          serve the player movies without their tone\n"
    "  --episode-seconds N      how long each player movie plays (default: 1200; at most 2730)\n"
    "The chosen port is printed on the first line of standard output.\n";

// Accepts only a whole decimal number from 0 to 65535. Input such as "80x", a negative value, or
// one that overflows strtol (which returns LONG_MAX) is rejected, and port then keeps its old
// value.
bool ParsePort(const char* text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The empty-text test is needed because strtol leaves end at text, and *end would then be '\0'
    // and pass.
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    SampleSiteOptions options;
    int port = 0;
    // Options are taken in order, so a repeated one overrides the earlier one. Usage errors exit
    // with 2 and a failed start with 1.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << Usage;
            return 0;
        }
        // The only option without a value, so it is matched before the value check below.
        if (option == "--silent-movies") {
            options.silentMovies = true;
            continue;
        }
        // Every other option needs a following argument, even an unknown one: "--bogus" as the
        // last argument is reported as needing a value, not as unknown.
        if (i + 1 >= argc) {
            std::cerr << "sample-site: " << option << " needs a value\n" << Usage;
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--port") {
            if (!ParsePort(value, port)) {
                std::cerr << "sample-site: not a port: " << value << "\n";
                return 2;
            }
        } else if (option == "--video-site-host") {
            options.videoSiteHost = value;
        } else if (option == "--player-host") {
            options.playerHost = value;
        } else if (option == "--log") {
            options.logPath = value;
        } else if (option == "--episode-seconds") {
            char* end = nullptr;
            const long seconds = std::strtol(value, &end, 10);
            // The upper bound keeps the frame count in range: 2730 s × 24 frames a second = 65520,
            // just under the 65535 frames that PlayerMovie clamps to.
            if (*value == '\0' || *end != '\0' || seconds < 1 || seconds > 2730) {
                std::cerr << "sample-site: not a length in seconds: " << value << "\n";
                return 2;
            }
            options.episodeSeconds = static_cast<unsigned>(seconds);
        } else {
            std::cerr << "sample-site: unknown option " << option << "\n" << Usage;
            return 2;
        }
    }

    // Blocked before the server's threads start, so that they inherit the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SampleSite site(options);
    // With port 0, Start picks a free port, and Port() then reports it.
    if (!site.Start(port)) {
        std::cerr << "sample-site: cannot listen on 127.0.0.1:" << port << " or open the log\n";
        return 1;
    }
    // std::endl flushes, so a parent process reading the pipe gets the port right away.
    std::cout << site.Port() << std::endl;

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives. The blocked signal is taken here rather than ending
    // the process, so Stop still runs.
    sigwait(&stopSignals, &received);
    // Stop joins the server thread before main returns.
    site.Stop();
    return 0;
}
