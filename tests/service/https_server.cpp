#include "ruvu_service/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace ruvu::service {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 32 * 1024 * 1024;
// Connections served at once; more are closed as they come (each one holds a thread).
constexpr size_t kMaxConnections = 256;

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string opensslError() {
    unsigned long code = ERR_get_error();
    if (code == 0) return "unknown TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

// Compares names without regard to case and returns the first match, trimmed. An absent header and
// an empty one both give an empty string; hasHeader() tells them apart.
std::string HttpRequest::header(const std::string& name) const {
    for (const std::string& line : headerLines) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0)
            return trim(line.substr(colon + 1));
    }
    return std::string();
}

bool HttpRequest::hasHeader(const std::string& name) const {
    for (const std::string& line : headerLines) {
        size_t colon = line.find(':');
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) return true;
    }
    return false;
}

// serve() resets fd and sets done under the server's mutex as its last act, which tells
// acceptLoop() that the thread can be joined.
struct HttpsServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    std::thread thread;
    std::atomic<bool> done{false};
};

HttpsServer::HttpsServer() = default;

HttpsServer::~HttpsServer() { stop(); }

bool HttpsServer::start(const std::string& certFile, const std::string& keyFile, int port, Handler handler) {
    // A peer that goes away while we write must not end the process.
    signal(SIGPIPE, SIG_IGN);
    handler_ = std::move(handler);
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_) {
        error_ = opensslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx_, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx_) != 1) {
        error_ = "cannot load certificate or key: " + opensslError();
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
        return false;
    }

    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error_ = std::string("socket: ") + strerror(errno);
        stop();
        return false;
    }
    int one = 1;
    // Lets a new server bind a fixed port again while old connections on it are still in
    // TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 64) != 0) {
        error_ = std::string("bind 127.0.0.1: ") + strerror(errno);
        stop();
        return false;
    }
    socklen_t length = sizeof address;
    // Reads back the real port, since port 0 makes the system choose a free one.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // An earlier stop() leaves the flag set, and acceptLoop() would then end at once, so it is
    // cleared before the thread starts.
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Also cleans up after a start() that failed halfway, so each step copes with parts that do not
// exist. It joins the connection threads and so must not be called from the handler.
void HttpsServer::stop() {
    stopping_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Changed under the mutex, so a thread that has just tested its wait condition cannot miss
        // the wake-up that follows.
        stallGeneration_++;
    }
    stallCv_.notify_all();
    // Joined before the socket is closed and the list is emptied: the loop can then neither poll a
    // closed descriptor nor add another connection.
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Breaks reads and writes that block in serve(). The lock keeps serve() from closing the
        // descriptor between the test and the call.
        for (auto& c : live_)
            if (c->fd >= 0) shutdown(c->fd, SHUT_RDWR);
        connections.swap(live_);
    }
    // Joins without the lock, because each thread needs it to finish. The list was swapped out for
    // that reason.
    for (auto& c : connections)
        if (c->thread.joinable()) c->thread.join();
    if (ctx_) {
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
}

void HttpsServer::releaseStalls() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stallGeneration_++;
    }
    stallCv_.notify_all();
}

int HttpsServer::stalledCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stalled_;
}

// Blocks until the next releaseStalls() or stop(). Each release raises the generation, so it frees
// those already waiting, while a reply that stalls later waits for the next one. Returns false
// when the server is stopping.
bool HttpsServer::waitWhileStalled() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t generation = stallGeneration_;
    stalled_++;
    stallCv_.wait(lock, [&] { return stallGeneration_ != generation || stopping_.load(); });
    stalled_--;
    return !stopping_.load();
}

void HttpsServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stopping_ and join ended connections even when no
        // client calls.
        int ready = poll(&p, 1, 50);
        {
            // Reap connections that have ended.
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = live_.begin(); it != live_.end();) {
                // Joining under the lock cannot deadlock: done is set while serve() holds this
                // mutex, so once it is seen here that thread no longer needs it.
                if ((*it)->done) {
                    (*it)->thread.join();
                    it = live_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (ready <= 0 || !(p.revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        // Sends small writes at once, so trickled bytes and short chunks are not gathered into
        // larger packets.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        Connection* raw = connection.get();
        connections_++;
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            close(fd);
            break;
        }
        if (live_.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        live_.push_back(std::move(connection));
        // raw stays valid because the list owns the object by pointer. The lock is still held, so
        // the connection cannot be marked done before its thread member is set.
        raw->thread = std::thread([this, raw] { serve(raw); });
    }
}

// Serves requests on one connection until the client closes or asks to, a reply calls for a cut,
// or the server stops. All exits go through finish(), which frees the TLS session before closing
// the socket.
void HttpsServer::serve(Connection* c) {
    SSL* ssl = SSL_new(ctx_);
    auto finish = [&] {
        if (ssl) SSL_free(ssl);
        std::lock_guard<std::mutex> lock(mutex_);
        close(c->fd);
        c->fd = -1;
        c->done = true;
    };
    if (!ssl) return finish();
    SSL_set_fd(ssl, c->fd);
    if (SSL_accept(ssl) != 1) {
        ERR_clear_error();
        return finish();
    }

    auto writeAll = [&](const char* data, size_t length) {
        while (length > 0) {
            // SSL_write takes an int length, so large data goes out in steps of at most 1 MiB.
            int n = SSL_write(ssl, data, static_cast<int>(length > 1 << 20 ? 1 << 20 : length));
            if (n <= 0) {
                ERR_clear_error();
                return false;
            }
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    };

    // Lives across requests: bytes read past the end of one belong to the next and are kept for
    // it.
    std::string buffer;
    char chunk[16384];
    auto readMore = [&]() {
        int n = SSL_read(ssl, chunk, sizeof chunk);
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    };

    while (!stopping_) {
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // A client that closes between two requests also leaves here, as the read fails.
            if (buffer.size() > kMaxHead || !readMore()) return finish();
        }
        HttpRequest request;
        std::string head = buffer.substr(0, headEnd);
        buffer.erase(0, headEnd + 4);
        size_t pos = 0;
        bool first = true;
        while (pos <= head.size()) {
            size_t eol = head.find("\r\n", pos);
            if (eol == std::string::npos) eol = head.size();
            std::string line = head.substr(pos, eol - pos);
            if (first) {
                request.requestLine = line;
                first = false;
            } else {
                request.headerLines.push_back(line);
            }
            pos = eol + 2;
        }
        size_t sp1 = request.requestLine.find(' ');
        // For "POST /bayeux HTTP/1.1" the blanks are at 4 and 12, which gives the method "POST"
        // and the 7 characters of "/bayeux". A line with fewer than two blanks ends the
        // connection.
        size_t sp2 = request.requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return finish();
        request.method = request.requestLine.substr(0, sp1);
        request.target = request.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);

        size_t contentLength = 0;
        std::string lengthText = request.header("Content-Length");
        if (!lengthText.empty()) {
            char* end = nullptr;
            unsigned long long value = strtoull(lengthText.c_str(), &end, 10);
            // A length that is not a plain number is answered like one that is too large. A
            // request without the header is taken to have no body.
            if (*end != '\0' || value > kMaxBody) {
                const char bad[] = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                writeAll(bad, sizeof bad - 1);
                return finish();
            }
            contentLength = static_cast<size_t>(value);
        }
        // Such a client holds its body back until told to go on, so without this answer both sides
        // would wait. It is skipped when the body has already arrived.
        if (buffer.size() < contentLength && strcasecmp(request.header("Expect").c_str(), "100-continue") == 0) {
            const char cont[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!writeAll(cont, sizeof cont - 1)) return finish();
        }
        while (buffer.size() < contentLength)
            if (!readMore()) return finish();
        request.body = buffer.substr(0, contentLength);
        buffer.erase(0, contentLength);

        HttpReply reply = handler_(request);
        // Nothing of the reply is sent in this case, not even the status line; after the wait the
        // connection is closed.
        if (reply.stall) {
            waitWhileStalled();
            return finish();
        }
        bool chunked = !reply.chunks.empty() || reply.endless;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        for (auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
        if (chunked)
            out += "Transfer-Encoding: chunked\r\n";
        else
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        bool closeAfter = strcasecmp(request.header("Connection").c_str(), "close") == 0;
        if (closeAfter) out += "Connection: close\r\n";
        out += "\r\n";
        if (!writeAll(out.data(), out.size())) return finish();

        size_t limit = reply.closeAfterBodyBytes;
        size_t stallAt = reply.stallAfterBodyBytes;
        // Writes one byte at a time after a header that gives the full length. The cut and stall
        // limits are not looked at on this path.
        if (!chunked && reply.trickleMs > 0) {
            for (size_t i = 0; i < reply.body.size(); ++i) {
                if (stopping_ || !writeAll(reply.body.data() + i, 1)) return finish();
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleMs));
            }
        } else if (reply.endless) {
            bool first = true;
            for (std::string piece = reply.body; !stopping_; piece = reply.endless()) {
                // A chunk of size zero would mark the end of a chunked body, so empty pieces are
                // left out. The loop ends when a write fails or the server stops.
                if (piece.empty()) continue;
                if (!first && reply.pieceGapMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.pieceGapMs));
                first = false;
                char size[32];
                snprintf(size, sizeof size, "%zx\r\n", piece.size());
                if (!writeAll(size, strlen(size)) || !writeAll(piece.data(), piece.size()) || !writeAll("\r\n", 2))
                    return finish();
            }
            return finish();
        } else if (!chunked) {
            // With a body of 100 bytes and stallAt 40, the header promises 100, 40 are sent, and
            // the connection closes after the stall. If both limits are equal, it stalls before
            // closing. Limits at or beyond the body size change nothing.
            size_t cut = std::min({reply.body.size(), limit, stallAt});
            if (!writeAll(reply.body.data(), cut)) return finish();
            if (cut < reply.body.size()) {
                if (stallAt == cut) waitWhileStalled();
                return finish();
            }
        } else {
            size_t offset = 0;
            std::vector<size_t> pieces = reply.chunks;
            size_t listed = 0;
            for (size_t p : pieces) listed += p;
            // The listed sizes need not add up to the body: 10 bytes with sizes 3 and 4 get a last
            // piece of 3. Sizes that go past the end are trimmed in the loop.
            if (listed < reply.body.size()) pieces.push_back(reply.body.size() - listed);
            for (size_t i = 0; i < pieces.size() && offset < reply.body.size(); ++i) {
                size_t n = std::min(pieces[i], reply.body.size() - offset);
                if (n == 0) continue;
                if (offset + n > limit || offset + n > stallAt) {
                    // Announces the whole chunk but sends only part of it. With pieces 4 and 6 and
                    // a limit of 6, the second chunk says 6 and carries 2 bytes. part cannot go
                    // below zero, as earlier chunks stayed within both limits.
                    size_t part = std::min(limit, stallAt) - offset;
                    char size[32];
                    snprintf(size, sizeof size, "%zx\r\n", n);
                    writeAll(size, strlen(size));
                    writeAll(reply.body.data() + offset, part);
                    if (stallAt <= limit) waitWhileStalled();
                    return finish();
                }
                char size[32];
                snprintf(size, sizeof size, "%zx\r\n", n);
                std::string piece = size + reply.body.substr(offset, n) + "\r\n";
                if (!writeAll(piece.data(), piece.size())) return finish();
                offset += n;
                if (i + 1 < pieces.size() && reply.pieceGapMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.pieceGapMs));
            }
            // The zero-size chunk ends the body, so the client knows it is complete and the
            // connection can carry another request.
            const char last[] = "0\r\n\r\n";
            if (!writeAll(last, sizeof last - 1)) return finish();
        }
        if (closeAfter) return finish();
    }
    finish();
}

} // namespace ruvu::service
