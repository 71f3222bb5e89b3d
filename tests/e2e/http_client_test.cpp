#include "e2e/raw_http_server.h"
#include "platform/net/http_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

// Failures name the end of a get, not its number.
void PrintTo(HttpEnd end, std::ostream* out)
{
    *out << HttpEndName(end);
}

namespace {

HttpOutcome Get(const std::string& address, const HttpClientLimits& limits = {})
{
    return HttpGet(Text(address), limits);
}

RawHttpServer::Handler Reply(std::string response)
{
    return [response](int socket, const std::string&) { RawHttpServer::SendAll(socket, response); };
}

// Short enough that a stalled exchange ends within seconds, long enough for a loaded machine's loopback.
HttpClientLimits ShortTimeouts()
{
    HttpClientLimits limits;
    limits.connectTimeout = 2s;
    limits.lowSpeedTime = 1s;
    limits.totalTimeout = 4s;
    return limits;
}

TEST(HttpClient, SendsRequestLineHostUserAgentAndAcceptOnly)
{
    RawHttpServer server(Reply(RawHttpServer::Response(200, "the body")));

    const HttpOutcome outcome = Get(server.Address("/search_video/q_abc?x=1"));
    EXPECT_EQ(outcome.end, HttpEnd::Body);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "the body");

    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_THAT(server.Requests(), ElementsAre("GET /search_video/q_abc?x=1 HTTP/1.0\r\n"
                                               "Host: " +
                                               host +
                                               "\r\n"
                                               "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                               "Accept: */*\r\n"
                                               "\r\n"));
}

TEST(HttpClient, IgnoresProxyEnvironment)
{
    RawHttpServer proxy(Reply(RawHttpServer::Response(200, "from the proxy")));
    RawHttpServer server(Reply(RawHttpServer::Response(200, "direct")));
    const std::vector<std::string> variables = {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"};
    for (const std::string& variable : variables) {
        setenv(variable.c_str(), proxy.Address("").c_str(), 1);
    }

    const Bytes body = Get(server.Address("/page")).body;

    for (const std::string& variable : variables) {
        unsetenv(variable.c_str());
    }
    EXPECT_EQ(body, "direct");
    EXPECT_THAT(proxy.Requests(), IsEmpty());
}

TEST(HttpClient, SendsPathAndQueryByteForByteUpToTheFirstHash)
{
    struct Case
    {
        std::string rest;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"/a b/c d.html", "/a b/c d.html"},
        {"/\xD6\xD0\xCE\xC4/\xE5\xA4\xA9?q=\xE9\xBE\x99", "/\xD6\xD0\xCE\xC4/\xE5\xA4\xA9?q=\xE9\xBE\x99"},
        {"/already%20encoded/%zz?%41", "/already%20encoded/%zz?%41"},
        {"/page.html#section", "/page.html"},
        {"/list?a=1#frag?b=2#c", "/list?a=1"},
        {"/dots/../kept/./as/is", "/dots/../kept/./as/is"},
        {"", "/"},
        {"?only=query", "/?only=query"},
        {"#fragment", "/"},
    };
    for (const Case& c : cases) {
        RawHttpServer server(Reply(RawHttpServer::Response(200, "ok")));
        EXPECT_EQ(Get(server.Address(c.rest)).body, "ok") << c.rest;
        server.Stop();
        EXPECT_THAT(server.Targets(), ElementsAre(c.target)) << c.rest;
    }
}

TEST(HttpClient, RefusesUnusableAddressesWithoutConnecting)
{
    RawHttpServer server(Reply(RawHttpServer::Response(200, "should not be fetched")));
    const std::string port = std::to_string(server.Port());
    const std::vector<std::pair<std::string, HttpEnd>> addresses = {
        {"", HttpEnd::EmptyAddress},
        {server.Address("/a\r\nX-Injected: 1"), HttpEnd::Unusable},
        {server.Address("/a\nX-Injected: 1"), HttpEnd::Unusable},
        {server.Address("/tab\there"), HttpEnd::Unusable},
        {server.Address("/delete\x7F"), HttpEnd::Unusable},
        {server.Address("/escape\x1B"), HttpEnd::Unusable},
        {"http://127.0.0.1 :" + port + "/", HttpEnd::Unusable},
        {"http://127.0.0.1\r:" + port + "/", HttpEnd::Unusable},
        {"http://user:secret@127.0.0.1:" + port + "/", HttpEnd::Unusable},
        {"http://:" + port + "/", HttpEnd::Unusable},
        {"http:///path", HttpEnd::Unusable},
        {"http://127.0.0.1:0/", HttpEnd::Unusable},
        {"http://127.0.0.1:70000/", HttpEnd::Unusable},
        {"http://127.0.0.1:8x/", HttpEnd::Unusable},
        {"127.0.0.1:" + port + "/no-scheme", HttpEnd::Unusable},
        {"//127.0.0.1:" + port + "/scheme-relative", HttpEnd::Unusable},
        {"file:///etc/passwd", HttpEnd::RefusedScheme},
        {"ftp://127.0.0.1:" + port + "/", HttpEnd::RefusedScheme},
        {"gopher://127.0.0.1:" + port + "/", HttpEnd::RefusedScheme},
    };
    for (const auto& [address, end] : addresses) {
        const HttpOutcome outcome = Get(address);
        EXPECT_EQ(outcome.body, "") << address;
        EXPECT_EQ(outcome.end, end) << address;
    }
    server.Stop();
    EXPECT_THAT(server.Requests(), IsEmpty());
}

TEST(HttpClient, NamesAConnectionThatCannotBeMade)
{
    // A port bound but not listening refuses the connection.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);

    const HttpOutcome outcome = Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");

    close(socket);
    EXPECT_EQ(outcome.end, HttpEnd::ConnectionFailed);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.body, "");
}

TEST(HttpClient, AcceptsSchemeInAnyCase)
{
    RawHttpServer server(Reply(RawHttpServer::Response(200, "ok")));
    EXPECT_EQ(Get("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/Case").body, "ok");
    server.Stop();
    EXPECT_THAT(server.Targets(), ElementsAre("/Case"));
}

TEST(HttpClient, FollowsRedirects)
{
    struct Case
    {
        int status;
        std::string location; // "{origin}" stands for http://127.0.0.1:<port>
        std::string finalTarget;
    };
    const std::vector<Case> cases = {
        {302, "next.html", "/start/next.html"},
        {301, "../up/there?x=1", "/up/there?x=1"},
        {303, "/absolute/path", "/absolute/path"},
        {307, "?other=query", "/start/here?other=query"},
        {308, "{origin}/full/address#dropped", "/full/address"},
        {302, "//127.0.0.1:{port}/scheme/relative", "/scheme/relative"},
        {302, "  /padded  ", "/padded"},
        {302, "/with space/\xC4\xE3", "/with space/\xC4\xE3"},
    };
    for (const Case& c : cases) {
        RawHttpServer server([&c](int socket, const std::string& request) {
            if (!request.starts_with("GET /start/here ")) {
                RawHttpServer::SendAll(socket, RawHttpServer::Response(200, "arrived"));
                return;
            }
            const std::size_t hostStart = request.find("Host: ") + 6;
            const std::string host = request.substr(hostStart, request.find("\r\n", hostStart) - hostStart);
            std::string location = c.location;
            for (const auto& [name, value] : {std::pair<std::string, std::string>{"{origin}", "http://" + host},
                                              {"{port}", host.substr(host.find(':') + 1)}}) {
                if (const std::size_t at = location.find(name); at != std::string::npos) {
                    location.replace(at, name.size(), value);
                }
            }
            RawHttpServer::SendAll(socket,
                                   RawHttpServer::Response(c.status, "moved", "Location: " + location + "\r\n"));
        });

        const HttpOutcome outcome = Get(server.Address("/start/here"));
        EXPECT_EQ(outcome.end, HttpEnd::Body) << c.location;
        EXPECT_EQ(outcome.body, "arrived") << c.location;
        server.Stop();
        EXPECT_THAT(server.Targets(), ElementsAre("/start/here", c.finalTarget)) << c.location;
    }
}

TEST(HttpClient, RefusesRedirectsToOtherSchemesAndUnsafeAddresses)
{
    const std::vector<std::pair<std::string, HttpEnd>> locations = {{"file:///etc/passwd", HttpEnd::RefusedScheme},
                                                                    {"ftp://127.0.0.1/", HttpEnd::RefusedScheme},
                                                                    {"/injected\tpath", HttpEnd::Unusable}};
    for (const auto& [location, end] : locations) {
        RawHttpServer server(Reply(RawHttpServer::Response(302, "moved", "Location: " + location + "\r\n")));
        const HttpOutcome outcome = Get(server.Address("/start"));
        EXPECT_EQ(outcome.body, "") << location;
        EXPECT_EQ(outcome.end, end) << location;
        server.Stop();
        EXPECT_THAT(server.Targets(), ElementsAre("/start")) << location;
    }
}

TEST(HttpClient, GivesUpWithEmptyBytesAfterTooManyRedirects)
{
    // "/hop/N" redirects to "/hop/N-1"; "/hop/0" is the page. A loop redirects to itself.
    RawHttpServer server([](int socket, const std::string& request) {
        if (request.starts_with("GET /loop ")) {
            RawHttpServer::SendAll(socket, RawHttpServer::Response(302, "again", "Location: /loop\r\n"));
            return;
        }
        const int hop = std::stoi(request.substr(request.find("/hop/") + 5));
        RawHttpServer::SendAll(
            socket, hop == 0
                        ? RawHttpServer::Response(200, "arrived")
                        : RawHttpServer::Response(302, "moved", "Location: /hop/" + std::to_string(hop - 1) + "\r\n"));
    });
    HttpClientLimits limits;
    limits.maxRedirects = 3;

    EXPECT_EQ(Get(server.Address("/hop/3"), limits).body, "arrived");
    for (const char* target : {"/hop/4", "/loop"}) {
        const HttpOutcome outcome = Get(server.Address(target), limits);
        EXPECT_EQ(outcome.body, "") << target;
        EXPECT_EQ(outcome.end, HttpEnd::TooManyRedirects) << target;
    }
    server.Stop();
    // 4 + 4 requests for the chains, 4 for the loop: the first request and three redirects each.
    EXPECT_EQ(server.Requests().size(), 12u);
}

TEST(HttpClient, CutsTheBodyAtTheSizeCap)
{
    std::string large(5000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>('a' + i % 26);
    }
    HttpClientLimits limits;
    limits.maxBodySize = 1000;
    struct Case
    {
        std::string name;
        std::string response;
        std::string expected;
        HttpEnd end;
    };
    const std::vector<Case> cases = {
        {"with a length", RawHttpServer::Response(200, large), large.substr(0, 1000), HttpEnd::TooLarge},
        {"until close", "HTTP/1.0 200 OK\r\n\r\n" + large, large.substr(0, 1000), HttpEnd::TooLarge},
        {"exactly the cap", RawHttpServer::Response(200, large.substr(0, 1000)), large.substr(0, 1000), HttpEnd::Body},
        {"below the cap", RawHttpServer::Response(200, large.substr(0, 999)), large.substr(0, 999), HttpEnd::Body},
    };
    for (const Case& c : cases) {
        RawHttpServer server(Reply(c.response));
        const HttpOutcome outcome = Get(server.Address("/big"), limits);
        EXPECT_EQ(outcome.body, c.expected) << c.name;
        EXPECT_EQ(outcome.end, c.end) << c.name;
    }
}

TEST(HttpClient, ReturnsTheBodyWhateverTheStatus)
{
    const std::string withZeros("zero\0inside\0", 12);
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {404, RawHttpServer::Response(404, "<html>not found</html>"), "<html>not found</html>"},
        {500, RawHttpServer::Response(500, "server error page"), "server error page"},
        {302, RawHttpServer::Response(302, "a redirect without a Location"), "a redirect without a Location"},
        {200, RawHttpServer::Response(200, withZeros), withZeros},
        {204, RawHttpServer::Response(204, ""), ""},
    };
    for (const auto& [status, response, body] : cases) {
        RawHttpServer server(Reply(response));
        const HttpOutcome outcome = Get(server.Address("/"));
        EXPECT_EQ(outcome.body, body) << response;
        EXPECT_EQ(outcome.end, HttpEnd::Body) << response;
        EXPECT_EQ(outcome.status, status) << response;
    }
}

TEST(HttpClient, ReturnsTheBytesReadBeforeTheConnectionBreaks)
{
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n";
    for (const bool reset : {true, false}) {
        RawHttpServer server([&head, reset](int socket, const std::string&) {
            RawHttpServer::SendAll(socket, head + "first part");
            if (reset) {
                // Closing with a zero linger time sends a reset instead of an orderly end.
                const linger abort{1, 0};
                setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
        });
        const HttpOutcome outcome = Get(server.Address("/"));
        EXPECT_EQ(outcome.body, "first part") << (reset ? "reset" : "closed");
        EXPECT_EQ(outcome.end, HttpEnd::BrokenOff) << (reset ? "reset" : "closed");
    }
}

TEST(HttpClient, GivesUpOnAStalledServer)
{
    struct Case
    {
        std::string name;
        std::string sent;    // before the server stalls
        bool trickle;        // keep sending a byte now and then, faster than the low-speed limit
        std::string minimum; // what the result must at least begin with
    };
    const std::vector<Case> cases = {
        {"silent", "", false, ""},
        {"headers only", "HTTP/1.0 200 OK\r\n", false, ""},
        {"part of the body", "HTTP/1.0 200 OK\r\n\r\nbegun", false, "begun"},
        {"trickling", "HTTP/1.0 200 OK\r\n\r\n", true, "x"},
    };
    for (const Case& c : cases) {
        bool clientGaveUp = false;
        RawHttpServer server([&c, &clientGaveUp](int socket, const std::string&) {
            RawHttpServer::SendAll(socket, c.sent);
            // The server itself holds on for a minute: the client must be the one that ends the exchange.
            for (int round = 0; round < 200 && !clientGaveUp; ++round) {
                if (c.trickle) {
                    RawHttpServer::SendAll(socket, "x");
                }
                clientGaveUp = RawHttpServer::WaitForPeerClose(socket, 300);
            }
        });

        const HttpOutcome outcome = Get(server.Address("/stalled"), ShortTimeouts());
        const Bytes& body = outcome.body;

        server.Stop();
        EXPECT_EQ(outcome.end, HttpEnd::TooSlow) << c.name;
        EXPECT_TRUE(clientGaveUp) << c.name;
        EXPECT_TRUE(body.starts_with(c.minimum)) << c.name << ": " << body;
        if (c.trickle) {
            EXPECT_EQ(body, std::string(body.size(), 'x')) << c.name;
        } else {
            EXPECT_EQ(body, c.minimum) << c.name;
        }
    }
}

// Waits as the blocking client does, counting the waits and giving up after a number of them when asked to.
class CountingWait : public HttpWait
{
public:
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override
    {
        ++waits;
        socketsSeen = std::max(socketsSeen, sockets.size());
        if (abandonAfter > 0 && waits > abandonAfter)
            return false;
        return blocking_.Wait(sockets, timeout);
    }

    int waits = 0;
    std::size_t socketsSeen = 0;
    int abandonAfter = 0; // 0: never

private:
    BlockingWait blocking_;
};

TEST(HttpClient, WaitsThroughTheGivenWaitWhichCanAbandonTheGet)
{
    RawHttpServer server(Reply(RawHttpServer::Response(200, "the body")));
    CountingWait counting;
    const HttpOutcome outcome = HttpGet(Text(server.Address("/page")), HttpClientLimits{}, counting);
    EXPECT_EQ(outcome.body, "the body");
    EXPECT_EQ(outcome.end, HttpEnd::Body);
    EXPECT_GT(counting.waits, 0);
    EXPECT_GT(counting.socketsSeen, 0u);
    server.Stop();

    // A server that never answers: the get ends as soon as the wait says so, and closes its connection.
    bool clientGaveUp = false;
    RawHttpServer silent([&clientGaveUp](int socket, const std::string&) {
        for (int round = 0; round < 200 && !clientGaveUp; ++round)
            clientGaveUp = RawHttpServer::WaitForPeerClose(socket, 300);
    });
    CountingWait abandoning;
    abandoning.abandonAfter = 3;
    const HttpOutcome abandoned = HttpGet(Text(silent.Address("/silent")), HttpClientLimits{}, abandoning);
    EXPECT_EQ(abandoned.body, "");
    EXPECT_EQ(abandoned.end, HttpEnd::Abandoned);
    EXPECT_EQ(abandoning.waits, 4);
    silent.Stop();
    EXPECT_TRUE(clientGaveUp);
}

TEST(HttpClient, AGetStillWaitingAtItsDeadlineIsAbandoned)
{
    bool clientGaveUp = false;
    RawHttpServer silent([&clientGaveUp](int socket, const std::string&) {
        for (int round = 0; round < 200 && !clientGaveUp; ++round)
            clientGaveUp = RawHttpServer::WaitForPeerClose(socket, 300);
    });
    CountingWait counting;
    const auto start = std::chrono::steady_clock::now();
    DeadlineWait wait(counting, start + 300ms);
    // The client's own limits would hold on for half a minute.
    const HttpOutcome outcome = HttpGet(Text(silent.Address("/silent")), HttpClientLimits{}, wait);
    EXPECT_EQ(outcome.body, "");
    EXPECT_EQ(outcome.end, HttpEnd::Abandoned);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_GT(counting.waits, 0);
    silent.Stop();
    EXPECT_TRUE(clientGaveUp);
}

} // namespace
