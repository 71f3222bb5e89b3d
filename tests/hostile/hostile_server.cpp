#include "hostile/hostile_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Takes the text between the first space and the last " HTTP/" before the first CRLF, so "GET /a b
// HTTP/1.1\r\n" gives "/a b". When either is missing or out of order, for example in an empty or
// cut-off head, it returns an empty string.
std::string TargetOf(const std::string& head)
{
    const std::size_t first = head.find(' ');
    const std::size_t last = head.rfind(" HTTP/", head.find("\r\n"));
    return first == std::string::npos || last == std::string::npos || last <= first
               ? std::string()
               : head.substr(first + 1, last - first - 1);
}

} // namespace

HostileServer::HostileServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is left zero, so the kernel picks a free port, and getsockname reads that port back
    // into address.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HostileServer::~HostileServer()
{
    Stop();
}

void HostileServer::Route(const std::string& target, Handler handler)
{
    const std::lock_guard lock(mutex_);
    routes_[target] = std::move(handler);
}

void HostileServer::Page(const std::string& target, std::string body)
{
    // The response is built once, at routing time, and the lambda keeps its own copy for every
    // request.
    Route(target,
          [this, response = Response(200, body)](int socket, const std::string&) { SendAll(socket, response); });
}

std::string HostileServer::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string HostileServer::Address(std::string_view rest) const
{
    return "http://" + Host() + std::string(rest);
}

std::vector<std::string> HostileServer::Heads() const
{
    const std::lock_guard lock(mutex_);
    return heads_;
}

std::vector<std::string> HostileServer::Targets() const
{
    std::vector<std::string> targets;
    for (const std::string& head : Heads())
        targets.push_back(TargetOf(head));
    return targets;
}

long HostileServer::Count(const std::string& target) const
{
    const std::vector<std::string> targets = Targets();
    return std::count(targets.begin(), targets.end(), target);
}

void HostileServer::Stop()
{
    // Set before any join, so that Serve and the handlers that watch Stopping() can leave their
    // loops.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(mutex_);
        // The threads are joined outside the lock because Answer takes the same mutex to log its
        // head; joining under the lock could deadlock.
        connections.swap(connections_);
    }
    for (std::thread& connection : connections)
        connection.join();
    if (listener_ >= 0) {
        close(listener_);
        listener_ = -1;
    }
}

void HostileServer::Serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 20 ms timeout lets the loop notice stopping_ soon, and a poll error is simply
        // retried.
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const std::lock_guard lock(mutex_);
        connections_.emplace_back([this, connection] { Answer(connection); });
    }
}

void HostileServer::Answer(int socket)
{
    // A send that the peer does not take for a while returns, so that the handler can look at Stopping().
    const timeval sendTimeout{0, 200'000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    std::string head;
    char buffer[4096];
    // Reading ends at the blank line, at 64 KiB, or when the server stops. Bytes past the blank
    // line that arrived in the same recv stay in head.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping_) {
        pollfd waiting{socket, POLLIN, 0};
        const int ready = poll(&waiting, 1, 100);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(received));
    }
    Handler handler;
    const std::string target = TargetOf(head);
    {
        const std::lock_guard lock(mutex_);
        // Every connection is logged, including one whose peer sent nothing, which shows up as an
        // empty target.
        heads_.push_back(head);
        if (const auto route = routes_.find(target); route != routes_.end())
            handler = route->second;
    }
    if (handler)
        handler(socket, target);
    else if (!head.empty())
        SendAll(socket, Response(404, "<html><body>not here</body></html>"));
    close(socket);
}

bool HostileServer::SendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (stopping_)
            return false;
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // With SO_SNDTIMEO, a stalled peer makes send fail with EAGAIN after 200 ms, and the loop
        // then checks stopping_ again.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (sent <= 0)
            return false;
        bytesSent_ += static_cast<std::size_t>(sent);
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void HostileServer::StreamBody(int socket, std::string_view start, std::string_view filler, std::size_t total)
{
    if (!SendAll(socket, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n") ||
        !SendAll(socket, start))
        return;
    std::string block;
    while (block.size() < 64 * 1024)
        block += filler;
    // Counting starts after start. With the filler "剧", the block grows to 65538 bytes, which is
    // whole three-byte characters, and only the last block is cut to total - sent.
    for (std::size_t sent = start.size(); sent < total; sent += block.size()) {
        if (!SendAll(socket, std::string_view(block).substr(0, std::min(block.size(), total - sent))))
            return;
    }
}

std::string HostileServer::Response(int status, std::string_view body, std::string_view extraHeaders)
{
    // Each extra header line must end in its own CRLF, because only one CRLF follows them all, and
    // that CRLF closes the head.
    return "HTTP/1.0 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}
