#include "platform/net/http_client.h"

#include "common/ascii.h"

#include <algorithm>
#include <cctype>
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

// An address as it goes on the wire: libcurl gets the origin, and the target goes into the request line
// untouched, because libcurl would re-encode a path given as part of its URL.
struct WireAddress
{
    std::string scheme;    // "http" or "https"
    std::string authority; // host and optional port, as written
    std::string target;    // path and query up to the first '#', beginning with '/'
};

// The parts of an address or of a redirect's Location, before they are checked (RFC 3986, section 3).
struct Reference
{
    std::optional<std::string> scheme; // lower case
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
};

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

Reference ParseReference(std::string_view text)
{
    Reference reference;
    text = text.substr(0, text.find('#'));
    if (std::optional<std::string> scheme = SchemeOf(text)) {
        text.remove_prefix(scheme->size() + 1);
        reference.scheme = std::move(scheme);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const std::size_t end = std::min(text.find_first_of("/?"), text.size());
        reference.authority = std::string(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
        reference.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    reference.path = std::string(text);
    return reference;
}

// Only ASCII that cannot end the host or start a header goes to libcurl; '@' is refused because credentials
// would add an Authorization header, and non-ASCII because the program's texts are not UTF-8 host names.
bool IsAcceptableAuthority(std::string_view authority)
{
    if (authority.empty()) {
        return false;
    }
    for (const char c : authority) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '@') {
            return false;
        }
    }
    std::string_view port;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t colon = authority.find(':');
        if (colon == 0) {
            return false;
        }
        port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    }
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return port.empty() || (std::stoi(std::string(port)) >= 1 && std::stoi(std::string(port)) <= 65535);
}

// Control bytes are refused anywhere: sent raw in the request line, CR and LF would inject headers.
std::optional<WireAddress> ToWireAddress(std::string_view address)
{
    if (std::any_of(address.begin(), address.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    const Reference reference = ParseReference(address);
    if (!reference.scheme || (*reference.scheme != "http" && *reference.scheme != "https") || !reference.authority ||
        !IsAcceptableAuthority(*reference.authority)) {
        return std::nullopt;
    }
    WireAddress wire{*reference.scheme, *reference.authority, reference.path.empty() ? "/" : reference.path};
    if (reference.query) {
        wire.target += '?' + *reference.query;
    }
    return wire;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output += input.substr(0, length);
            input.remove_prefix(length);
        }
    }
    return output;
}

// RFC 3986, section 5.2.2, with the fragment dropped since it is never sent.
std::string ResolveReference(const WireAddress& base, std::string_view location)
{
    const Reference reference = ParseReference(location);
    const Reference current = ParseReference(base.scheme + "://" + base.authority + base.target);
    Reference target;
    if (reference.scheme) {
        target = reference;
        target.path = RemoveDotSegments(reference.path);
    } else if (reference.authority) {
        target = reference;
        target.scheme = current.scheme;
        target.path = RemoveDotSegments(reference.path);
    } else {
        target.scheme = current.scheme;
        target.authority = current.authority;
        if (reference.path.empty()) {
            target.path = current.path;
            target.query = reference.query ? reference.query : current.query;
        } else {
            if (reference.path.front() == '/') {
                target.path = RemoveDotSegments(reference.path);
            } else {
                const std::size_t slash = current.path.rfind('/');
                const std::string directory =
                    slash == std::string::npos ? std::string("/") : current.path.substr(0, slash + 1);
                target.path = RemoveDotSegments(directory + reference.path);
            }
            target.query = reference.query;
        }
    }
    std::string resolved = target.scheme.value_or("") + ":";
    if (target.authority) {
        resolved += "//" + *target.authority;
    }
    resolved += target.path;
    if (target.query) {
        resolved += '?' + *target.query;
    }
    return resolved;
}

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
    return length <= room ? length : 0;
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

    // Runs the handle's transfer to its end, however it ends; false when the wait abandoned it.
    bool Perform(CURL* handle, HttpWait& wait)
    {
        if (curl_multi_add_handle(multi_.get(), handle) != CURLM_OK)
            return false;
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
        curl_multi_remove_handle(multi_.get(), handle);
        watched_.clear();
        timerDue_.reset();
        return waited;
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

Bytes HttpGet(const Text& address)
{
    return HttpGet(address, HttpClientLimits{});
}

Bytes HttpGet(const Text& address, const HttpClientLimits& limits)
{
    BlockingWait wait;
    return HttpGet(address, limits, wait);
}

Bytes HttpGet(const Text& address, const HttpClientLimits& limits, HttpWait& wait)
{
    if (address.Empty()) {
        return {};
    }
    std::optional<WireAddress> wire = ToWireAddress(address.View());
    if (!wire || !InitialiseCurl()) {
        return {};
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Accept: */*"),
                                                                              curl_slist_free_all);
    Transfer transfer;
    if (!handle || !headers || !transfer.Usable()) {
        return {};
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
            return {};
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
        if (!transfer.Perform(curl, wait)) {
            return {};
        }
        if (!exchange.redirect) {
            // Whatever arrived is the result, complete or not.
            return std::move(exchange.body);
        }
        wire = ToWireAddress(ResolveReference(*wire, exchange.location));
        if (!wire) {
            return {};
        }
    }
    return {};
}
