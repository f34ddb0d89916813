#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webserver {

/// One request, read whole before its handler runs.
struct Request {
    std::string method;
    /// The path without the query, as it came (not decoded).
    std::string path;
    /// What follows the "?", empty when nothing does.
    std::string query;
    /// The path and the query, as the request line named them.
    std::string target;
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// The first header of this name, in any case; empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    /// Whether the peer is this machine.
    bool FromLoopback() const;
};

/// One answer. A handler either fills `body`, or names a file that the server sends from its open descriptor in
/// pieces, so that a large file takes no more memory than a piece.
struct Response {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    /// An open descriptor of a regular file, which the server sends `fileSize` bytes of and closes; -1 for none.
    int file = -1;
    std::uint64_t fileSize = 0;
    /// Seconds that the answer waits before it goes, on the server's timer: the worker that made it is free at once.
    /// A stop lets go at once of what still waits, closing its connection.
    double delay = 0;

    void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

using Handler = std::function<void(const Request&, Response&)>;

struct Options {
    std::string bind = "127.0.0.1";
    /// 0 takes a free one.
    int port = 0;
    /// With both, the server speaks TLS with this certificate chain and key (PEM files).
    std::string certificate;
    std::string key;
    /// The request line and the headers together, at most; a larger request is refused before it is read on.
    std::size_t largestHeaders = 16 * 1024;
    /// The body, at most; a larger one is refused as soon as its length is known, before it is read.
    std::size_t largestBody = 64 * 1024;
    /// Seconds that a connection may send or take nothing before it is closed: an idle connection between
    /// requests, a stalled handshake, and a request that stops coming alike.
    int idleSeconds = 10;
    /// Threads that run the handlers. The connections themselves are served by one thread, which never waits for
    /// a slow peer, so slow or silent connections hold up nobody else.
    int workers = 8;
    /// Requests waiting for a free worker, at most; more are answered 503 at once.
    std::size_t queuedRequests = 4096;
    /// When set, these signals stop the server from its own thread (as a signal handler could not safely do).
    std::vector<int> stopSignals;
    /// What all requests in flight may hold together: those that have not come whole (each counted as the memory
    /// that its pieces and its TLS state take), TLS handshakes under way (each counted as what its state holds, some
    /// tens of kB) and whole ones not handled yet; past it the connections that hold the most, and of those the
    /// oldest, are ended. Each request's bound is `largestBody`.
    std::size_t receivingBudget = std::size_t{64} << 20;
    /// TLS handshakes under way from one address, at most; past it, that address's oldest that has not had a whole
    /// first message yet is ended (else its oldest), so that one address's handshakes do not crowd out those of
    /// other addresses, nor hellos that never finish a handshake half done from the same address.
    std::size_t handshakesPerAddress = 64;
    /// What all connections together may hold of answers that their peers have not read yet; past it the
    /// connections that hold the most are ended.
    std::size_t sendingBudget = std::size_t{128} << 20;
    /// What the whole requests that wait for a free worker or are being handled may hold together, at most half of
    /// `receivingBudget`; past it, they are answered 503 at once.
    std::size_t queuedBudget = std::size_t{64} << 20;
    /// Seconds that a whole request may take to come, however steadily it trickles.
    int requestSeconds = 30;
    /// Seconds that a whole TLS handshake may take, however steadily it trickles.
    int handshakeSeconds = 10;
    /// Where the server says what it does about its own limits (once a stretch, never once a connection).
    std::function<void(std::string_view)> log;
};

/// An HTTP/1.1 server (and HTTPS, with a certificate) that serves many connections at once on one event thread and
/// hands complete requests to a few workers. Used by the game's test servers.
class Server {
public:
    explicit Server(Options options, Handler handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Binds the port and reads the certificate; false, with the reason, when either fails.
    bool Open(std::string* whyNot = nullptr);
    int Port() const { return port; }
    /// Serves until `Stop`, on the calling thread.
    void Serve();
    /// Serves on a thread of its own, and returns once it serves.
    void Start();
    /// Ends `Serve` from any thread; the requests that are being handled are answered first.
    void Stop();

private:
    struct Loop;
    std::unique_ptr<Loop> loop;
    int port = -1;
};

/// A log that passes on at most `perSecond` lines a second, so that a crowd of callers, each within what one may
/// do, cannot write without end: the rest are counted, and how many were left out is said with the next line that
/// passes, and as it goes. Callable from any thread.
class PacedLog {
public:
    PacedLog(std::function<void(std::string_view)> out, int perSecond);
    ~PacedLog();
    PacedLog(const PacedLog&) = delete;
    PacedLog& operator=(const PacedLog&) = delete;
    void operator()(std::string_view line);
    explicit operator bool() const { return static_cast<bool>(out); }

private:
    std::function<void(std::string_view)> out;
    int perSecond;
    std::mutex mutex;
    std::chrono::steady_clock::time_point window;
    int passed = 0;
    std::size_t leftOut = 0;
};

/// A part of a multipart form: its field name, its file name and type when it is a file, and its bytes.
struct FormPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string data;
};

/// The parts of a "multipart/form-data" body, given the request's Content-Type; none when it is no such form or is
/// broken.
std::vector<FormPart> ReadMultipartForm(std::string_view contentType, std::string_view body);

/// A name or value of a URL-encoded form: "+" is a space, "%XX" the byte XX, anything else itself.
std::string DecodeFormText(std::string_view text);

/// The value of a field of a URL-encoded form or query, decoded; empty when it has none.
std::string FormField(std::string_view form, std::string_view name);

} // namespace webserver
