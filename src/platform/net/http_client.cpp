#include "platform/net/http_client.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "platform/net/http_address.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace {

constexpr const char* UserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view TrimWhitespace(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What one hop of a get collects from libcurl's callbacks.
struct Exchange
{
    CURL* handle = nullptr;
    std::size_t maxBodySize = 0;
    Bytes body;
    std::string location;
    bool redirect = false;
    bool cut = false; // the body reached maxBodySize
};

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim response's headers are not the final one's.
        exchange.location.clear();
        exchange.redirect = false;
    } else if (TrimWhitespace(line).empty()) {
        long status = 0;
        curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
        exchange.redirect = IsRedirectStatus(status) && !exchange.location.empty();
        // A redirect's body is never used: stop the transfer rather than read it.
        return exchange.redirect ? 0 : length;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        if (LowerAscii(TrimWhitespace(line.substr(0, colon))) == "location" && exchange.location.empty()) {
            exchange.location = std::string(TrimWhitespace(line.substr(colon + 1)));
        }
    }
    return length;
}

std::size_t OnBodyData(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    const std::size_t room = exchange.maxBodySize - exchange.body.size();
    exchange.body.append(data, std::min(length, room));
    // Returning less than was handed over ends the transfer with what has been kept.
    exchange.cut = length > room;
    return exchange.cut ? 0 : length;
}

// libcurl's multi interface driven through an HttpWait: libcurl names the sockets to watch and the time it
// next needs to be called, and each wait's outcome is handed back to it.
class Transfer
{
public:
    Transfer() : multi_(curl_multi_init(), curl_multi_cleanup)
    {
        if (!multi_)
            return;
        curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETFUNCTION, OnSocket);
        curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_.get(), CURLMOPT_TIMERFUNCTION, OnTimer);
        curl_multi_setopt(multi_.get(), CURLMOPT_TIMERDATA, this);
    }

    bool Usable() const { return multi_ != nullptr; }

    // Runs the handle's transfer to its end and gives libcurl's result; none when the wait abandoned it.
    std::optional<CURLcode> Perform(CURL* handle, HttpWait& wait)
    {
        if (curl_multi_add_handle(multi_.get(), handle) != CURLM_OK)
            return std::nullopt;
        int running = 0;
        curl_multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &running);
        bool waited = true;
        while (running > 0) {
            std::vector<pollfd> sockets;
            sockets.reserve(watched_.size());
            for (const auto& [socket, events] : watched_)
                sockets.push_back(pollfd{socket, events, 0});
            waited = wait.Wait(sockets, TimeToTimer());
            if (!waited)
                break;
            bool anyReady = false;
            for (const pollfd& socket : sockets) {
                if (socket.revents == 0)
                    continue;
                anyReady = true;
                curl_multi_socket_action(multi_.get(), socket.fd, ActionFor(socket.revents), &running);
            }
            // The timer is one-shot: once due, it is handed back to libcurl, which sets it anew if need be.
            if (!anyReady && (!timerDue_ || Clock::now() >= *timerDue_)) {
                timerDue_.reset();
                curl_multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &running);
            }
        }
        std::optional<CURLcode> result;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result = message->data.result;
        }
        curl_multi_remove_handle(multi_.get(), handle);
        watched_.clear();
        timerDue_.reset();
        if (!waited)
            return std::nullopt;
        // A transfer that the loop left without libcurl's word has not ended well.
        return result.value_or(CURLE_RECV_ERROR);
    }

private:
    using Clock = std::chrono::steady_clock;

    // Without a timer libcurl waits for its sockets alone; a second is as good as for ever then.
    std::chrono::milliseconds TimeToTimer() const
    {
        if (!timerDue_)
            return std::chrono::seconds(1);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*timerDue_ - Clock::now());
        return std::max(left, std::chrono::milliseconds(0));
    }

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* context, void*)
    {
        auto& transfer = *static_cast<Transfer*>(context);
        if (what == CURL_POLL_REMOVE) {
            transfer.watched_.erase(socket);
        } else {
            short events = 0;
            if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
                events |= POLLIN;
            if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
                events |= POLLOUT;
            transfer.watched_[socket] = events;
        }
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* context)
    {
        auto& transfer = *static_cast<Transfer*>(context);
        if (timeoutMs < 0)
            transfer.timerDue_.reset();
        else
            transfer.timerDue_ = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }

    static int ActionFor(short revents)
    {
        int action = 0;
        if (revents & (POLLIN | POLLHUP))
            action |= CURL_CSELECT_IN;
        if (revents & POLLOUT)
            action |= CURL_CSELECT_OUT;
        if (revents & (POLLERR | POLLNVAL))
            action |= CURL_CSELECT_ERR;
        return action;
    }

    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
    std::map<curl_socket_t, short> watched_;
    std::optional<Clock::time_point> timerDue_;
};

bool InitialiseCurl()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

} // namespace

bool BlockingWait::Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout)
{
    // An interrupted wait is a wait that timed out: the transfer looks at its sockets and waits again.
    if (poll(sockets.data(), sockets.size(), static_cast<int>(timeout.count())) < 0 && errno != EINTR)
        return false;
    return true;
}

bool DeadlineWait::Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    return inner_.Wait(sockets, std::min(timeout, left));
}

const char* HttpEndName(HttpEnd end)
{
    switch (end) {
    case HttpEnd::Body:
        return "Body";
    case HttpEnd::TooLarge:
        return "TooLarge";
    case HttpEnd::TooSlow:
        return "TooSlow";
    case HttpEnd::BrokenOff:
        return "BrokenOff";
    case HttpEnd::Abandoned:
        return "Abandoned";
    case HttpEnd::EmptyAddress:
        return "EmptyAddress";
    case HttpEnd::Unusable:
        return "Unusable";
    case HttpEnd::RefusedScheme:
        return "RefusedScheme";
    case HttpEnd::TooManyRedirects:
        return "TooManyRedirects";
    case HttpEnd::ConnectionFailed:
        return "ConnectionFailed";
    case HttpEnd::ClientFailed:
        return "ClientFailed";
    }
    return "?";
}

HttpOutcome HttpGet(const Text& address)
{
    return HttpGet(address, HttpClientLimits{});
}

HttpOutcome HttpGet(const Text& address, const HttpClientLimits& limits)
{
    BlockingWait wait;
    return HttpGet(address, limits, wait);
}

namespace {

HttpOutcome Failure(HttpEnd end)
{
    return HttpOutcome{end, 0, {}};
}

HttpEnd RefusalOf(AddressFault fault)
{
    return fault == AddressFault::RefusedScheme ? HttpEnd::RefusedScheme : HttpEnd::Unusable;
}

// How a hop that was not a redirect ended: its body stays whatever the reason.
HttpEnd EndOf(CURLcode result, const Exchange& exchange, long status)
{
    if (result == CURLE_OK)
        return HttpEnd::Body;
    if (exchange.cut)
        return HttpEnd::TooLarge;
    if (result == CURLE_OPERATION_TIMEDOUT) {
        // A connection made but not answered in time is a slow server; one never made, no server.
        long localPort = 0;
        curl_easy_getinfo(exchange.handle, CURLINFO_LOCAL_PORT, &localPort);
        return localPort != 0 ? HttpEnd::TooSlow : HttpEnd::ConnectionFailed;
    }
    return status != 0 ? HttpEnd::BrokenOff : HttpEnd::ConnectionFailed;
}

} // namespace

HttpOutcome HttpGet(const Text& address, const HttpClientLimits& limits, HttpWait& wait)
{
    if (address.Empty()) {
        return Failure(HttpEnd::EmptyAddress);
    }
    CheckedAddress checked = CheckAddress(address.View());
    if (!checked.wire) {
        return Failure(RefusalOf(checked.fault));
    }
    std::optional<WireAddress> wire = std::move(checked.wire);
    if (!InitialiseCurl()) {
        return Failure(HttpEnd::ClientFailed);
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Accept: */*"),
                                                                              curl_slist_free_all);
    Transfer transfer;
    if (!handle || !headers || !transfer.Usable()) {
        return Failure(HttpEnd::ClientFailed);
    }
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An empty proxy also overrides the proxy environment variables: the program sets no proxy of its own.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyData);

    // libcurl's own redirect following would send the first request target again, so hops are made here,
    // each checked like the address the program gave.
    const auto deadline = std::chrono::steady_clock::now() + limits.totalTimeout;
    for (int hop = 0; hop <= limits.maxRedirects; ++hop) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            return Failure(HttpEnd::TooSlow);
        }
        Exchange exchange;
        exchange.handle = curl;
        exchange.maxBodySize = limits.maxBodySize;
        const std::string origin = wire->scheme + "://" + wire->authority + "/";
        curl_easy_setopt(curl, CURLOPT_URL, origin.c_str());
        curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, wire->target.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
        const std::optional<CURLcode> result = transfer.Perform(curl, wait);
        if (!result) {
            return Failure(HttpEnd::Abandoned);
        }
        if (!exchange.redirect) {
            // Whatever arrived is the result, complete or not.
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            const HttpEnd end = EndOf(*result, exchange, status);
            if (end == HttpEnd::TooLarge && limits.cutBetweenUtf8Characters)
                exchange.body.resize(WithoutCutCharacter(exchange.body).size());
            return HttpOutcome{end, status, std::move(exchange.body)};
        }
        checked = CheckAddress(ResolveReference(*wire, exchange.location));
        if (!checked.wire) {
            return Failure(RefusalOf(checked.fault));
        }
        wire = std::move(checked.wire);
    }
    return Failure(HttpEnd::TooManyRedirects);
}
