#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 (a free port) for checking what a client puts on the wire: it takes one
// connection at a time, keeps the exact bytes of each request head and lets the test answer with raw bytes.
class RawHttpServer
{
public:
    // Called once per connection with the socket and the request head read from it; the server closes the
    // socket afterwards unless the handler already has.
    using Handler = std::function<void(int socket, const std::string& request)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the given text.
    std::string Address(std::string_view rest) const;
    // The request heads received so far, one per connection, byte for byte.
    std::vector<std::string> Requests() const;
    // The request target of each request line received so far.
    std::vector<std::string> Targets() const;
    void Stop();

    static void SendAll(int socket, std::string_view bytes);
    // A complete HTTP/1.0 response with a Content-Length and the given extra header lines.
    static std::string Response(int status, std::string_view body, std::string_view extraHeaders = {});
    // Waits until the peer closes its side, for at most the given number of milliseconds; true when it did.
    static bool WaitForPeerClose(int socket, int milliseconds);

private:
    void Serve();

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
