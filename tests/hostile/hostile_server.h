#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A web server on 127.0.0.1 (a free port) that misbehaves on purpose: each request target is answered by a
// handler that writes raw bytes to the socket, as slowly, as much or as wrongly as it likes. Each connection
// gets a thread of its own, so that a handler that never ends does not hold up the others; handlers watch
// Stopping() and give up once the test stops the server. Every request head is logged.
class HostileServer
{
public:
    using Handler = std::function<void(int socket, const std::string& target)>;

    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // Routes are looked up by the exact request target; anything else gets a 404 page.
    void Route(const std::string& target, Handler handler);
    // A plain 200 response with a Content-Length.
    void Page(const std::string& target, std::string body);

    int Port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string Host() const;
    // "http://127.0.0.1:<port>" followed by the given text.
    std::string Address(std::string_view rest = {}) const;

    // The request heads and the request targets received so far, in order of arrival.
    std::vector<std::string> Heads() const;
    std::vector<std::string> Targets() const;
    // How often the target was asked for.
    long Count(const std::string& target) const;
    // Bytes that handlers have handed to the kernel so far (SendAll counts them).
    std::size_t BytesSent() const { return bytesSent_; }
    bool Stopping() const { return stopping_; }
    void Stop();

    // Sends everything unless the peer goes away or the server stops; false when not all was sent.
    bool SendAll(int socket, std::string_view bytes);
    // Sends a response head announcing total bytes, then start, then filler again and again up to total bytes, in
    // blocks, without ever holding the whole body; stops when the client goes.
    void StreamBody(int socket, std::string_view start, std::string_view filler, std::size_t total);
    // A complete HTTP/1.0 response with a Content-Length and the given extra header lines.
    static std::string Response(int status, std::string_view body, std::string_view extraHeaders = {});

private:
    void Serve();
    void Answer(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> bytesSent_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<std::string> heads_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};
