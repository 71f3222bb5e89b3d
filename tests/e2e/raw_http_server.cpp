#include "e2e/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads until the blank line that ends a request head, the peer's close, or a quiet period.
std::string ReadRequestHead(int socket)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd waiting{socket, POLLIN, 0};
        if (poll(&waiting, 1, 5000) <= 0) {
            break;
        }
        const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(received));
    }
    return head;
}

} // namespace

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer()
{
    Stop();
}

void RawHttpServer::Stop()
{
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listener_ >= 0) {
        close(listener_);
        listener_ = -1;
    }
}

std::string RawHttpServer::Address(std::string_view rest) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(rest);
}

std::vector<std::string> RawHttpServer::Requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> RawHttpServer::Targets() const
{
    std::vector<std::string> targets;
    for (const std::string& request : Requests()) {
        const std::size_t first = request.find(' ');
        const std::size_t last = request.rfind(" HTTP/", request.find("\r\n"));
        targets.push_back(first == std::string::npos || last == std::string::npos || last <= first
                              ? std::string()
                              : request.substr(first + 1, last - first - 1));
    }
    return targets;
}

void RawHttpServer::Serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        const std::string request = ReadRequestHead(connection);
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        handler_(connection, request);
        close(connection);
    }
}

void RawHttpServer::SendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string RawHttpServer::Response(int status, std::string_view body, std::string_view extraHeaders)
{
    return "HTTP/1.0 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}

bool RawHttpServer::WaitForPeerClose(int socket, int milliseconds)
{
    char buffer[256];
    for (;;) {
        pollfd waiting{socket, POLLIN, 0};
        if (poll(&waiting, 1, milliseconds) <= 0) {
            return false;
        }
        const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0) {
            return true;
        }
    }
}
