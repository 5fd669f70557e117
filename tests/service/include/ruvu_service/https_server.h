// A small HTTP/1.1 server over TLS for the local service emulator. It keeps what a test needs to
// see exactly as it came in (the request line and each header line in its order) and lets the
// emulator shape its answer at the byte level: a Content-Length body, chunks written one by one,
// a stall, or a connection closed in the middle of the body.
//
// It listens on 127.0.0.1 only, one thread per connection, keep-alive, "Expect: 100-continue".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace ruvu::service {

struct HttpRequest {
    std::string requestLine;              // "POST /bayeux HTTP/1.1"
    std::string method;
    std::string target;
    std::vector<std::string> headerLines; // each line as sent, without CR LF, in order
    std::string body;

    // First header value of that name (case-insensitive), or empty.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // besides Content-Length / chunking
    std::string body;
    // Non-empty: send the body with chunked transfer coding in pieces of these sizes (the rest of
    // the body, if any, goes in one last piece), pausing pieceGapMs between pieces.
    std::vector<size_t> chunks;
    int pieceGapMs = 20;
    // Send the head and this many body bytes, then close the connection (SIZE_MAX: send all).
    size_t closeAfterBodyBytes = SIZE_MAX;
    // Send nothing until the server's stall is released (or the server stops), then close.
    bool stall = false;
    // Send the head and this many body bytes, then stall (SIZE_MAX: no stall in the body).
    size_t stallAfterBodyBytes = SIZE_MAX;
    // Non-zero: send the body one byte at a time, this many milliseconds apart.
    int trickleMs = 0;
    // Set: after the body, chunked pieces that this makes, pieceGapMs apart, for as long as the
    // peer reads them (until a write fails or the server stops).
    std::function<std::string()> endless;
};

class HttpsServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Loads the certificate chain and key, binds 127.0.0.1:port (0 = any free port) and starts
    // accepting. Returns false with a reason in error() when it cannot.
    bool start(const std::string& certFile, const std::string& keyFile, int port, Handler handler);
    // Closes the listening socket and every connection, releases stalls and joins all threads.
    void stop();
    int port() const { return port_; }
    const std::string& error() const { return error_; }

    // Lets every stalled reply go on (it then closes its connection).
    void releaseStalls();
    // Number of replies stalled right now.
    int stalledCount() const;
    // Connections accepted so far.
    int connectionCount() const { return connections_.load(); }

private:
    struct Connection;
    void acceptLoop();
    void serve(Connection* connection);
    bool waitWhileStalled(); // false when the server stops

    SSL_CTX* ctx_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::string error_;
    Handler handler_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};

    mutable std::mutex mutex_;
    std::condition_variable stallCv_;
    uint64_t stallGeneration_ = 0;
    int stalled_ = 0;
    std::list<std::unique_ptr<Connection>> live_;
};

} // namespace ruvu::service
