#include "web-server/web_server.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/listener.h>
#include <event2/thread.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace webserver {

namespace {

/// Pieces of a streamed file: one is in the connection's buffer at a time.
constexpr std::size_t streamPiece = 64 * 1024;
/// What a connection reads ahead of the request that is being answered, at most.
constexpr std::size_t readAhead = 64 * 1024;
/// What a TLS handshake under way is counted as among what is being received: about what its state and its
/// buffers hold until it ends.
constexpr std::size_t handshakeBytes = 56 * 1024;
/// The time that a new connection has to begin its TLS hello before it counts as one that sends none.
constexpr std::chrono::milliseconds helloGrace{1000};
/// What a TLS connection's state and buffers hold beside a request that it is receiving.
constexpr std::size_t tlsStateBytes = 40 * 1024;

/// What a piece that came from a peer holds in memory: the buffer's chain that took it is sized to the next power of
/// two of the piece and its header, a kilobyte at least, so a body trickled in small pieces holds far more than its
/// bytes, and one that streams in holds about twice them.
std::size_t HeldFor(std::size_t bytes) {
    constexpr std::size_t chainHeader = 64;
    std::size_t chain = 1024;
    while (chain < bytes + chainHeader && chain < (std::size_t{1} << 30))
        chain <<= 1;
    return chain;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The value of `key` in a header's parameters, as in `multipart/form-data; boundary=x` or `form-data; name="a"`.
std::string Parameter(std::string_view header, std::string_view key) {
    std::size_t at = 0;
    while ((at = header.find(';', at)) != std::string_view::npos) {
        ++at;
        while (at < header.size() && header[at] == ' ')
            ++at;
        const std::size_t equals = header.find('=', at);
        if (equals == std::string_view::npos)
            return {};
        if (!SameName(header.substr(at, equals - at), key))
            continue;
        std::string_view value = header.substr(equals + 1);
        if (value.starts_with('"')) {
            const std::size_t end = value.find('"', 1);
            return std::string(value.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        }
        return std::string(value.substr(0, value.find(';')));
    }
    return {};
}

void EnableThreads() {
    static std::once_flag once;
    std::call_once(once, [] { evthread_use_pthreads(); });
}

} // namespace

std::string DecodeFormText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

PacedLog::PacedLog(std::function<void(std::string_view)> out, int perSecond)
    : out(std::move(out)), perSecond(std::max(1, perSecond)) {}

PacedLog::~PacedLog() {
    if (out && leftOut > 0)
        out(fmt::format("{} more lines were left out", leftOut));
}

void PacedLog::operator()(std::string_view line) {
    if (!out)
        return;
    std::lock_guard guard(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - window >= std::chrono::seconds(1)) {
        window = now;
        passed = 0;
        if (leftOut > 0) {
            out(fmt::format("{} more lines were left out in the second before", leftOut));
            leftOut = 0;
        }
    }
    if (passed >= perSecond) {
        ++leftOut;
        return;
    }
    ++passed;
    out(line);
}

std::string Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name))
            return value;
    return {};
}

bool Request::HasHeader(std::string_view name) const {
    return std::ranges::any_of(headers, [name](const auto& header) { return SameName(header.first, name); });
}

bool Request::FromLoopback() const {
    return remoteAddress.starts_with("127.") || remoteAddress == "::1" || remoteAddress.starts_with("::ffff:127.");
}

std::string FormField(std::string_view form, std::string_view name) {
    std::size_t start = 0;
    while (start <= form.size()) {
        std::size_t end = form.find('&', start);
        if (end == std::string_view::npos)
            end = form.size();
        const std::string_view part = form.substr(start, end - start);
        const std::size_t equals = part.find('=');
        if (DecodeFormText(part.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::string() : DecodeFormText(part.substr(equals + 1));
        start = end + 1;
    }
    return {};
}

std::vector<FormPart> ReadMultipartForm(std::string_view contentType, std::string_view body) {
    if (!SameName(contentType.substr(0, contentType.find(';')), "multipart/form-data"))
        return {};
    const std::string boundary = Parameter(contentType, "boundary");
    if (boundary.empty() || boundary.size() > 200)
        return {};
    const std::string delimiter = "--" + boundary;
    std::vector<FormPart> parts;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos)
        return {};
    for (;;) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--")
            return parts;
        if (body.substr(at, 2) != "\r\n")
            return {};
        at += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos)
            return {};
        FormPart part;
        for (std::size_t line = at; line < headersEnd;) {
            std::size_t end = body.find("\r\n", line);
            if (end == std::string_view::npos || end > headersEnd)
                end = headersEnd;
            const std::string_view header = body.substr(line, end - line);
            const std::size_t colon = header.find(':');
            if (colon != std::string_view::npos) {
                const std::string_view name = header.substr(0, colon);
                std::string_view value = header.substr(colon + 1);
                while (value.starts_with(' '))
                    value.remove_prefix(1);
                if (SameName(name, "Content-Disposition")) {
                    part.name = Parameter(value, "name");
                    part.fileName = Parameter(value, "filename");
                } else if (SameName(name, "Content-Type")) {
                    part.contentType = std::string(value);
                }
            }
            line = end + 2;
        }
        const std::size_t dataStart = headersEnd + 4;
        const std::size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string_view::npos)
            return {};
        part.data = std::string(body.substr(dataStart, next - dataStart));
        parts.push_back(std::move(part));
        at = next + 2;
    }
}

/// The event thread, its connections and the workers that run the handlers.
struct Server::Loop {
    /// The loop that the calling thread serves, for callbacks whose own argument is the HTTP layer's.
    static inline thread_local Loop* current = nullptr;

    Options options;
    Handler handler;
    event_base* base = nullptr;
    evhttp* http = nullptr;
    SSL_CTX* tls = nullptr;
    event* wake = nullptr;
    event* tick = nullptr;
    event* resume = nullptr;
    bool refusing = false;
    std::chrono::steady_clock::time_point acceptedSince;
    evhttp_bound_socket* listening = nullptr;
    std::vector<event*> signals;
    std::thread thread;
    std::vector<std::thread> workers;

    struct Job {
        evhttp_request* request = nullptr;
        Request read;
        Response answer;
    };
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::unique_ptr<Job>> waiting;
    std::deque<std::unique_ptr<Job>> done;
    bool stopping = false;
    bool serving = false;
    std::condition_variable served;

    /// A file that goes out piece by piece; it ends when the last piece is written or the connection closes.
    struct Stream {
        Loop* loop = nullptr;
        evhttp_request* request = nullptr;
        evhttp_connection* connection = nullptr;
        int file = -1;
        std::uint64_t left = 0;
        std::uint64_t offset = 0;
    };

    /// The files on their way, which a stop ends.
    std::set<Stream*> streams;

    /// A connection as the loop keeps track of it: the HTTP layer owns it, and the loop holds a reference of its own,
    /// so that it can tell when the layer let go (its callbacks are gone) and which connection was idle longest.
    struct Connection {
        Loop* loop = nullptr;
        bufferevent* buffers = nullptr;
        std::chrono::steady_clock::time_point active;
        /// Bytes received of a request that is not complete yet, and when its first came.
        std::size_t receiving = 0;
        std::chrono::steady_clock::time_point began;
        /// What its TLS handshake is counted as while it is under way (0 once it is done, or without TLS), and when
        /// the connection came.
        std::size_t handshake = 0;
        std::chrono::steady_clock::time_point opened;
        /// The peer's address, once the HTTP layer has given the connection its socket; empty before.
        std::string address;
        bool placed = false;
        /// Bytes of its answers written and not yet taken by the peer.
        std::size_t sending = 0;
        /// Ended by the loop: what it still holds no longer counts, as the HTTP layer is about to let go of it.
        bool ended = false;
        /// All that it holds of what is being received.
        std::size_t Held() const { return receiving + handshake; }
    };
    /// The TLS handshakes under way of each address, oldest first.
    std::unordered_map<std::string, std::deque<Connection*>> handshakesOf;
    /// Connections whose address is not known yet: the HTTP layer gives a connection its socket only after it made it.
    std::vector<Connection*> unplaced;
    bool handshakesCrowded = false;
    std::chrono::steady_clock::time_point lastHandshakesCrowded;
    /// What all connections hold of answers that their peers have not taken yet.
    std::size_t sending = 0;
    bool answersOverBudget = false;
    std::chrono::steady_clock::time_point lastAnswersOverBudget;
    /// Bytes of the whole requests that wait for a worker or are being handled; read by the event thread without
    /// the lock, changed under it.
    std::atomic<std::size_t> queuedBytes = 0;
    /// All that the requests in flight hold: those being received and the whole ones not handled yet.
    std::size_t InFlight() const { return receiving + queuedBytes.load(); }
    /// Connections that the loop ended and the HTTP layer has not let go of yet, and how many of them may wait
    /// before new connections wait in the listening queue until they are gone.
    std::size_t endedWaiting = 0;
    static constexpr std::size_t endedAhead = 256;
    std::vector<std::unique_ptr<Connection>> connections;
    std::unordered_map<bufferevent*, Connection*> byBuffers;
    std::size_t closedSinceTrim = 0;
    bool trimAgain = false;
    std::chrono::steady_clock::time_point lastTrim;
    /// What all connections have received of requests that are not complete yet, with the handshakes under way.
    std::size_t receiving = 0;
    bool overBudget = false;
    std::chrono::steady_clock::time_point lastOverBudget;
    /// Lets go soon of the connections that a flood made the loop end, rather than at the next look round.
    event* sweep = nullptr;

    static void OnReceived(evbuffer*, const evbuffer_cb_info* info, void* self) {
        auto* connection = static_cast<Connection*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (info->n_added || info->n_deleted)
            connection->active = now;
        if (info->n_added && !connection->ended) {
            Loop& loop = *connection->loop;
            // Bytes that come through TLS come after its handshake; the connection's state stays while it receives.
            loop.Handshaken(*connection);
            std::size_t held = HeldFor(info->n_added);
            if (connection->receiving == 0) {
                connection->began = now;
                if (loop.tls)
                    held += tlsStateBytes;
            }
            connection->receiving += held;
            loop.receiving += held;
            // Peers that send fast pass the budget between two looks round: it is met as the bytes come.
            if (loop.InFlight() > loop.options.receivingBudget)
                loop.Shed();
        }
    }

    static void OnSent(evbuffer*, const evbuffer_cb_info* info, void* self) {
        auto* connection = static_cast<Connection*>(self);
        if (info->n_added || info->n_deleted)
            connection->active = std::chrono::steady_clock::now();
        if (connection->ended)
            return;
        Loop& loop = *connection->loop;
        const std::size_t taken = std::min(connection->sending + info->n_added, info->n_deleted);
        connection->sending += info->n_added;
        connection->sending -= taken;
        loop.sending += info->n_added;
        loop.sending -= std::min(loop.sending, taken);
        if (info->n_added && loop.sending > loop.options.sendingBudget)
            loop.ShedAnswers();
    }

    /// Ends the connections that hold the most of the answers that wait unread, until all are well within their
    /// budget: a crowd of peers that ask and never read must not hold without end what a single one may.
    void ShedAnswers() {
        if (!answersOverBudget && options.log)
            options.log(fmt::format("answers that wait to be read hold more than {} MB: the largest are ended",
                                    options.sendingBudget >> 20));
        answersOverBudget = true;
        lastAnswersOverBudget = std::chrono::steady_clock::now();
        std::vector<Connection*> largest;
        for (const auto& connection : connections)
            if (connection->sending > 0 && !connection->ended)
                largest.push_back(connection.get());
        std::ranges::sort(largest, [](const Connection* a, const Connection* b) {
            return a->sending != b->sending ? a->sending > b->sending : a->opened < b->opened;
        });
        for (Connection* connection : largest) {
            if (sending <= options.sendingBudget * 3 / 4)
                break;
            End(*connection);
        }
    }

    /// Learns the addresses of the connections that have their sockets by now, and holds each address to its share
    /// of the handshakes under way: past it, that address's oldest handshake is ended.
    void Place() {
        for (Connection* connection : unplaced) {
            const int fd = bufferevent_getfd(connection->buffers);
            if (fd < 0 || connection->placed)
                continue;
            connection->placed = true;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            char text[INET6_ADDRSTRLEN] = {};
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
                const void* bytes = peer.ss_family == AF_INET6
                                        ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr)
                                        : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&peer)->sin_addr);
                inet_ntop(peer.ss_family, bytes, text, sizeof text);
            }
            connection->address = text;
            if (connection->handshake == 0 || connection->ended)
                continue;
            // The address's handshakes that are done by now are no longer under way, though no request came yet.
            if (const auto known = handshakesOf.find(connection->address); known != handshakesOf.end()) {
                std::vector<Connection*> done;
                for (Connection* held : known->second)
                    if (const SSL* tls = bufferevent_openssl_get_ssl(held->buffers); tls && SSL_is_init_finished(tls))
                        done.push_back(held);
                for (Connection* held : done)
                    Handshaken(*held);
            }
            std::deque<Connection*>& begun = handshakesOf[connection->address];
            begun.push_back(connection);
            if (begun.size() > std::max<std::size_t>(1, options.handshakesPerAddress)) {
                if (!handshakesCrowded && options.log)
                    options.log(fmt::format("an address has more than {} TLS handshakes under way: its oldest are "
                                            "ended",
                                            options.handshakesPerAddress));
                handshakesCrowded = true;
                lastHandshakesCrowded = std::chrono::steady_clock::now();
                // The oldest that has not yet had a whole first message goes: a player half through his handshake
                // outlasts hellos that never finish, from his own address too. Else the oldest of those that got
                // all that the server owes them and wait for their peers: one whose next message waits on its
                // socket for the server, busy with the flood, or that has only just come, is further along than
                // hellos that were answered and went no further.
                Connection* gone = begun.front();
                int lowest = Standing(*gone);
                for (Connection* held : begun) {
                    if (lowest == 0)
                        break;
                    if (const int standing = Standing(*held); standing < lowest) {
                        lowest = standing;
                        gone = held;
                    }
                }
                End(*gone);
                // Accepting goes on, but not so far ahead of the ended ones being let go that their state piles up.
                if (endedWaiting > endedAhead)
                    PauseUntilSwept();
            }
        }
        std::erase_if(unplaced, [](const Connection* connection) { return connection->placed; });
    }

    /// Whether the connection's TLS handshake has not yet had a whole first message. One whose whole hello waits on
    /// its socket has simply not been read yet, as a connection just accepted amid a flood: it is no peer that
    /// stopped half through its hello, and it goes on as the flood's own do not.
    static bool Unbegun(const Connection& connection) {
        if (connection.handshake == 0)
            return false;
        SSL* tls = bufferevent_openssl_get_ssl(connection.buffers);
        // The handshake has begun as the connection came; its state moves on with the first whole message.
        if (!tls || SSL_get_state(tls) != TLS_ST_BEFORE)
            return false;
        const int fd = bufferevent_getfd(connection.buffers);
        int waiting = 0;
        if (fd < 0 || ioctl(fd, FIONREAD, &waiting) != 0)
            return true;
        BIO* read = SSL_get_rbio(tls);
        if (waiting == 0)
            // Nothing came yet: a peer has a moment to send its hello after it connected.
            return (read && BIO_number_read(read) > 0) ||
                   std::chrono::steady_clock::now() - connection.opened >= helloGrace;
        // A record's header tells its length: the whole first record waits when all of it is there.
        unsigned char header[5] = {};
        if (read && BIO_number_read(read) > 0)
            return true;
        if (recv(fd, header, sizeof header, MSG_PEEK | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof header))
            return true;
        const std::size_t record = sizeof header + (std::size_t{header[3]} << 8 | header[4]);
        return header[0] != 0x16 || static_cast<std::size_t>(waiting) < record;
    }

    /// How soon a handshake goes when its address has too many under way: 0 for one that stopped half through its
    /// hello, 1 for one that had all that the server owes it and has waited for its peer since, 2 for one whose
    /// peer's message waits for the server, or that has only just come. A peer answered a moment ago counts as
    /// just come: a real client on a busy machine may take a while to send its next message, and without that
    /// moment it would go before connections of a flood that have not even sent their hello yet.
    static int Standing(const Connection& connection) {
        if (Unbegun(connection))
            return 0;
        const SSL* tls = bufferevent_openssl_get_ssl(connection.buffers);
        const bool waitsForPeer = tls && SSL_get_state(tls) != TLS_ST_BEFORE && !Unread(connection);
        return waitsForPeer && std::chrono::steady_clock::now() - connection.opened >= helloGrace ? 1 : 2;
    }

    /// Whether bytes that the peer sent wait on the connection's socket to be read.
    static bool Unread(const Connection& connection) {
        const int fd = bufferevent_getfd(connection.buffers);
        int waiting = 0;
        return fd >= 0 && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
    }

    /// The handshakes under way of the connection's address, when it has one under way and a known address.
    std::size_t HandshakesOfAddress(const Connection& connection) const {
        if (connection.handshake == 0 || connection.address.empty())
            return 0;
        const auto found = handshakesOf.find(connection.address);
        return found == handshakesOf.end() ? 0 : found->second.size();
    }

    /// The connection's handshake no longer counts: done, ended or gone.
    void DropHandshake(Connection& connection) {
        receiving -= std::min(receiving, connection.handshake);
        connection.handshake = 0;
        if (connection.address.empty())
            return;
        const auto found = handshakesOf.find(connection.address);
        if (found == handshakesOf.end())
            return;
        std::erase(found->second, &connection);
        if (found->second.empty())
            handshakesOf.erase(found);
    }

    /// A request of the connection came whole: what it received no longer counts as being received.
    void Received(bufferevent* buffers) {
        const auto found = byBuffers.find(buffers);
        if (found == byBuffers.end())
            return;
        receiving -= std::min(receiving, found->second->receiving);
        found->second->receiving = 0;
    }

    /// A connection's TLS handshake is done: it no longer counts as one under way.
    void Handshaken(Connection& connection) { DropHandshake(connection); }

    /// Ends the requests and the handshakes that take longer than a whole one may, and, while all that is being
    /// received passes its budget, those that hold the most of it, oldest first.
    void Bound() {
        Place();
        const auto now = std::chrono::steady_clock::now();
        for (const auto& connection : connections) {
            if (connection->handshake > 0) {
                const SSL* tls = bufferevent_openssl_get_ssl(connection->buffers);
                if (tls && SSL_is_init_finished(tls))
                    Handshaken(*connection);
                else if (now - connection->opened > std::chrono::seconds(options.handshakeSeconds))
                    End(*connection);
            }
            if (connection->receiving > 0 && now - connection->began > std::chrono::seconds(options.requestSeconds))
                End(*connection);
        }
        // A stretch over the budget ends once all has stayed within it for a while.
        if (InFlight() > options.receivingBudget)
            Shed();
        else if (overBudget && now - lastOverBudget > std::chrono::seconds(10))
            overBudget = false;
        if (sending > options.sendingBudget)
            ShedAnswers();
        else if (answersOverBudget && now - lastAnswersOverBudget > std::chrono::seconds(10))
            answersOverBudget = false;
        if (handshakesCrowded && now - lastHandshakesCrowded > std::chrono::seconds(10))
            handshakesCrowded = false;
    }

    /// Ends the connections that hold the most of what is being received, oldest first, until it is well within
    /// its budget; said once for the whole stretch that it stays over.
    void Shed() {
        if (!overBudget && options.log)
            options.log(fmt::format("requests and handshakes being received hold more than {} MB: the largest and "
                                    "oldest are ended",
                                    options.receivingBudget >> 20));
        overBudget = true;
        lastOverBudget = std::chrono::steady_clock::now();
        std::vector<Connection*> largest;
        for (const auto& connection : connections)
            if (connection->Held() > 0 && bufferevent_getfd(connection->buffers) >= 0)
                largest.push_back(connection.get());
        // Of equals, those of the addresses with the most handshakes under way go first, so that a crowd from a
        // few addresses ends its own handshakes and not those of everyone else.
        std::ranges::sort(largest, [this](const Connection* a, const Connection* b) {
            if (a->Held() != b->Held())
                return a->Held() > b->Held();
            const std::size_t ofA = HandshakesOfAddress(*a), ofB = HandshakesOfAddress(*b);
            if (ofA != ofB)
                return ofA > ofB;
            const bool unbegunA = Unbegun(*a), unbegunB = Unbegun(*b);
            return unbegunA != unbegunB ? unbegunA : a->opened < b->opened;
        });
        std::size_t left = InFlight();
        for (Connection* connection : largest) {
            if (left <= options.receivingBudget * 3 / 4)
                break;
            left -= std::min(left, connection->Held());
            End(*connection);
        }
        PauseUntilSwept();
    }

    /// The TLS state and buffers of ended connections go with them once the HTTP layer has seen them end; meanwhile
    /// new connections wait in the listening queue, so that a flood cannot outrun what is let go.
    void PauseUntilSwept() {
        if (sweep && !evtimer_pending(sweep, nullptr)) {
            if (listening)
                evconnlistener_disable(evhttp_bound_socket_get_listener(listening));
            const timeval soon{0, 10000};
            evtimer_add(sweep, &soon);
        }
    }

    static void OnSweep(evutil_socket_t, short, void* self) {
        auto* loop = static_cast<Loop*>(self);
        loop->Forget();
        // Unless the descriptor limit keeps it paused, accepting goes on.
        if (loop->listening && !evtimer_pending(loop->resume, nullptr))
            evconnlistener_enable(evhttp_bound_socket_get_listener(loop->listening));
    }

    /// The peer and the HTTP layer both see the end, and the layer closes the connection as any other.
    void End(Connection& connection) {
        receiving -= std::min(receiving, connection.receiving);
        connection.receiving = 0;
        DropHandshake(connection);
        sending -= std::min(sending, connection.sending);
        connection.sending = 0;
        if (!connection.ended)
            ++endedWaiting;
        connection.ended = true;
        if (const int fd = bufferevent_getfd(connection.buffers); fd >= 0)
            shutdown(fd, SHUT_RDWR);
    }

    /// Lets go of the connections that the HTTP layer has closed.
    void Forget() {
        std::erase_if(connections, [this](const std::unique_ptr<Connection>& connection) {
            bufferevent_data_cb read = nullptr, write = nullptr;
            bufferevent_event_cb events = nullptr;
            void* argument = nullptr;
            bufferevent_getcb(connection->buffers, &read, &write, &events, &argument);
            if (read || write || events)
                return false;
            receiving -= std::min(receiving, connection->receiving);
            DropHandshake(*connection);
            if (!connection->ended)
                sending -= std::min(sending, connection->sending);
            else
                endedWaiting -= std::min<std::size_t>(endedWaiting, 1);
            std::erase(unplaced, connection.get());
            byBuffers.erase(connection->buffers);
            bufferevent_decref(connection->buffers);
            ++closedSinceTrim;
            return true;
        });
        // Memory that the closed connections' buffers held goes back to the system, not only to the allocator. The
        // event loop frees a buffer a little after its connection is let go here, so one more trim follows the last
        // closing, a second later, for what was freed after the first.
        if ((closedSinceTrim > 0 || trimAgain) &&
            std::chrono::steady_clock::now() - lastTrim > std::chrono::seconds(1)) {
            trimAgain = closedSinceTrim > 0;
            closedSinceTrim = 0;
            lastTrim = std::chrono::steady_clock::now();
            malloc_trim(0);
        }
    }

    /// Closes the connections that were idle longest, to make room for new ones at the descriptor limit.
    void ShedIdlest(std::size_t count) {
        Forget();
        std::vector<Connection*> idle;
        for (const auto& connection : connections)
            if (bufferevent_getfd(connection->buffers) >= 0)
                idle.push_back(connection.get());
        count = std::min(count, idle.size());
        std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(count), idle.end(),
                          [](const Connection* a, const Connection* b) { return a->active < b->active; });
        for (std::size_t i = 0; i < count; ++i)
            End(*idle[i]);
    }

    ~Loop() {
        {
            std::lock_guard guard(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& worker : workers)
            if (worker.joinable())
                worker.join();
        for (event* signal : signals)
            event_free(signal);
        if (wake)
            event_free(wake);
        if (tick)
            event_free(tick);
        if (resume)
            event_free(resume);
        if (sweep)
            event_free(sweep);
        if (http)
            evhttp_free(http);
        for (const auto& connection : connections)
            bufferevent_decref(connection->buffers);
        connections.clear();
        if (base)
            event_base_free(base);
        if (tls)
            SSL_CTX_free(tls);
        for (auto& job : waiting)
            if (job->answer.file >= 0)
                close(job->answer.file);
        for (auto& job : done)
            if (job->answer.file >= 0)
                close(job->answer.file);
    }

    /// What a request read whole holds, about.
    static std::size_t Bytes(const Request& read) {
        std::size_t bytes = read.body.size() + read.target.size();
        for (const auto& [name, value] : read.headers)
            bytes += name.size() + value.size();
        return bytes;
    }

    static void OnRequest(evhttp_request* request, void* self) { static_cast<Loop*>(self)->Take(request); }

    void Take(evhttp_request* request) {
        auto job = std::make_unique<Job>();
        job->request = request;
        Request& read = job->read;
        switch (evhttp_request_get_command(request)) {
        case EVHTTP_REQ_GET: read.method = "GET"; break;
        case EVHTTP_REQ_POST: read.method = "POST"; break;
        case EVHTTP_REQ_HEAD: read.method = "HEAD"; break;
        case EVHTTP_REQ_PUT: read.method = "PUT"; break;
        case EVHTTP_REQ_DELETE: read.method = "DELETE"; break;
        default: read.method = "OTHER";
        }
        read.target = evhttp_request_get_uri(request);
        const std::size_t question = read.target.find('?');
        read.path = read.target.substr(0, question);
        if (question != std::string::npos)
            read.query = read.target.substr(question + 1);
        if (evhttp_connection* connection = evhttp_request_get_connection(request)) {
            // While this request is answered the next ones are not parsed, but what the peer sends meanwhile would
            // still be read into memory, without end for a peer that sends on and reads nothing: the connection
            // reads no more than a little ahead until its answer has gone, and then the next request whole.
            bufferevent* buffers = evhttp_connection_get_bufferevent(connection);
            Received(buffers);
            bufferevent_setwatermark(buffers, EV_READ, 0, readAhead);
            evhttp_request_set_on_complete_cb(
                request,
                [](evhttp_request*, void* answered) {
                    bufferevent_setwatermark(static_cast<bufferevent*>(answered), EV_READ, 0, 0);
                },
                buffers);
            char* address = nullptr;
            ev_uint16_t peerPort = 0;
            evhttp_connection_get_peer(connection, &address, &peerPort);
            if (address)
                read.remoteAddress = address;
        }
        const evkeyvalq* headers = evhttp_request_get_input_headers(request);
        for (const evkeyval* header = headers->tqh_first; header; header = header->next.tqe_next)
            read.headers.emplace_back(header->key, header->value);
        evbuffer* input = evhttp_request_get_input_buffer(request);
        read.body.resize(evbuffer_get_length(input));
        evbuffer_remove(input, read.body.data(), read.body.size());
        {
            // Whole requests that wait for a worker are bounded in their sum too, not only in their number.
            std::lock_guard guard(mutex);
            const std::size_t bytes = Bytes(job->read);
            // Whole requests take at most half of what all requests in flight may hold, so that the other half
            // stays for those being received.
            const std::size_t budget = std::min(options.queuedBudget, options.receivingBudget / 2);
            if (waiting.size() < options.queuedRequests &&
                (queuedBytes.load() == 0 || queuedBytes.load() + bytes <= budget)) {
                queuedBytes += bytes;
                waiting.push_back(std::move(job));
                work.notify_one();
                return;
            }
        }
        evhttp_send_error(request, 503, "busy");
    }

    void Work() {
        for (;;) {
            std::unique_ptr<Job> job;
            {
                std::unique_lock guard(mutex);
                work.wait(guard, [this] { return stopping || !waiting.empty(); });
                if (waiting.empty())
                    return;
                job = std::move(waiting.front());
                waiting.pop_front();
            }
            try {
                handler(job->read, job->answer);
            } catch (const std::exception& error) {
                job->answer = Response{};
                job->answer.status = 500;
                job->answer.body = fmt::format("the request failed: {}", error.what());
            }
            // The request counts until it was handled; its body goes now, not when its answer has gone.
            const std::size_t bytes = Bytes(job->read);
            job->read.body = std::string();
            {
                std::lock_guard guard(mutex);
                queuedBytes -= std::min(queuedBytes.load(), bytes);
                done.push_back(std::move(job));
            }
            event_active(wake, EV_READ, 0);
        }
    }

    static void OnWake(evutil_socket_t, short, void* self) { static_cast<Loop*>(self)->Reply(); }

    /// An answer that waits for its time on a timer of the event thread.
    struct Delayed {
        Loop* loop = nullptr;
        std::unique_ptr<Job> job;
        event* timer = nullptr;
    };
    std::set<Delayed*> delayed;

    void Reply() {
        std::deque<std::unique_ptr<Job>> ready;
        {
            std::lock_guard guard(mutex);
            ready.swap(done);
        }
        for (auto& job : ready) {
            if (job->answer.delay <= 0) {
                Send(*job);
                continue;
            }
            auto* waiting = new Delayed{this, std::move(job), nullptr};
            waiting->timer = evtimer_new(base, OnDelayed, waiting);
            const double seconds = std::min(waiting->job->answer.delay, 3600.0);
            const timeval wait{static_cast<time_t>(seconds),
                               static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6)};
            evtimer_add(waiting->timer, &wait);
            delayed.insert(waiting);
        }
    }

    static void OnDelayed(evutil_socket_t, short, void* self) {
        auto* waiting = static_cast<Delayed*>(self);
        waiting->loop->delayed.erase(waiting);
        waiting->loop->Send(*waiting->job);
        event_free(waiting->timer);
        delete waiting;
    }

    /// What still waits is let go at once, so that a stop does not wait for the timers: its connection closes.
    void DropDelayed() {
        for (Delayed* waiting : delayed) {
            event_free(waiting->timer);
            if (waiting->job->answer.file >= 0)
                close(waiting->job->answer.file);
            evhttp_send_error(waiting->job->request, 503, "stopping");
            delete waiting;
        }
        delayed.clear();
    }

    void Send(Job& job) {
        Response& answer = job.answer;
        evhttp_request* request = job.request;
        evkeyvalq* headers = evhttp_request_get_output_headers(request);
        if (!answer.contentType.empty())
            evhttp_add_header(headers, "Content-Type", answer.contentType.c_str());
        for (const auto& [name, value] : answer.headers)
            evhttp_add_header(headers, name.c_str(), value.c_str());
        evhttp_connection* connection = evhttp_request_get_connection(request);
        if (answer.file < 0 || !connection || job.read.method == "HEAD") {
            if (answer.file >= 0)
                close(answer.file);
            evbuffer* body = evbuffer_new();
            evbuffer_add(body, answer.body.data(), answer.body.size());
            evhttp_send_reply(request, answer.status, nullptr, body);
            evbuffer_free(body);
            return;
        }
        evhttp_add_header(headers, "Content-Length", std::to_string(answer.fileSize).c_str());
        auto* stream = new Stream{this, request, connection, answer.file, answer.fileSize, 0};
        streams.insert(stream);
        answer.file = -1;
        evhttp_connection_set_closecb(connection, OnStreamClosed, stream);
        evhttp_send_reply_start(request, answer.status, nullptr);
        NextPiece(stream);
    }

    static void NextPiece(Stream* stream) {
        if (stream->left == 0) {
            evhttp_connection_set_closecb(stream->connection, nullptr, nullptr);
            evhttp_send_reply_end(stream->request);
            close(stream->file);
            stream->loop->streams.erase(stream);
            delete stream;
            return;
        }
        std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(stream->left, streamPiece)), '\0');
        const ssize_t read = pread(stream->file, piece.data(), piece.size(), static_cast<off_t>(stream->offset));
        if (read <= 0) {
            // The file shrank while it was sent: the answer ends short, and the connection with it.
            evhttp_connection_set_closecb(stream->connection, nullptr, nullptr);
            evhttp_send_reply_end(stream->request);
            evhttp_connection_free_on_completion(stream->connection);
            close(stream->file);
            stream->loop->streams.erase(stream);
            delete stream;
            return;
        }
        stream->left -= static_cast<std::uint64_t>(read);
        stream->offset += static_cast<std::uint64_t>(read);
        evbuffer* body = evbuffer_new();
        evbuffer_add(body, piece.data(), static_cast<std::size_t>(read));
        evhttp_send_reply_chunk_with_cb(
            stream->request, body, [](evhttp_connection*, void* self) { NextPiece(static_cast<Stream*>(self)); },
            stream);
        evbuffer_free(body);
    }

    static void OnStreamClosed(evhttp_connection*, void* self) {
        // The peer went while the file was on its way: the request, which the connection let go of, ends here.
        auto* stream = static_cast<Stream*>(self);
        evhttp_send_reply_end(stream->request);
        close(stream->file);
        stream->loop->streams.erase(stream);
        delete stream;
    }

    static bufferevent* OnConnection(event_base* base, void* self) {
        auto* loop = static_cast<Loop*>(self);
        bufferevent* connection = nullptr;
        if (!loop->tls) {
            connection = bufferevent_socket_new(base, -1, BEV_OPT_CLOSE_ON_FREE);
        } else {
            connection = bufferevent_openssl_socket_new(base, -1, SSL_new(loop->tls), BUFFEREVENT_SSL_ACCEPTING,
                                                        BEV_OPT_CLOSE_ON_FREE);
            // A client that closes without TLS's own goodbye has still had its whole answer.
            if (connection)
                bufferevent_openssl_set_allow_dirty_shutdown(connection, 1);
        }
        // The connection made before this one has its socket by now.
        loop->Place();
        if (connection) {
            auto& kept = loop->connections.emplace_back(std::make_unique<Connection>());
            kept->loop = loop;
            kept->buffers = connection;
            kept->active = std::chrono::steady_clock::now();
            kept->opened = kept->active;
            loop->unplaced.push_back(kept.get());
            if (loop->tls) {
                kept->handshake = handshakeBytes;
                loop->receiving += handshakeBytes;
                // A flood of new handshakes is met as it comes, not only at the next look round.
                if (loop->InFlight() > loop->options.receivingBudget)
                    loop->Shed();
            }
            loop->byBuffers.emplace(connection, kept.get());
            bufferevent_incref(connection);
            evbuffer_add_cb(bufferevent_get_input(connection), OnReceived, kept.get());
            evbuffer_add_cb(bufferevent_get_output(connection), OnSent, kept.get());
        }
        return connection;
    }

    /// The listener's error: at the descriptor limit, accepting stops for a moment (rather than failing again at
    /// once, for ever), and the log says so once for the whole stretch.
    static void OnAcceptError(evconnlistener* listener, void*) {
        // The listener's own argument is the HTTP layer's; the loop is the one that this thread serves.
        Loop* loop = current;
        if (!loop)
            return;
        const int error = EVUTIL_SOCKET_ERROR();
        evconnlistener_disable(listener);
        // The idlest connections make room: a few hundredths of those open, so that new players get in while
        // connections that do nothing hold the descriptors.
        if (error == EMFILE || error == ENFILE)
            loop->ShedIdlest(std::max<std::size_t>(8, loop->connections.size() / 64));
        const timeval pause{0, 50000};
        event_add(loop->resume, &pause);
        if (!loop->refusing) {
            loop->refusing = true;
            if (loop->options.log)
                loop->options.log(fmt::format("cannot accept connections ({}): new ones wait until descriptors free",
                                              evutil_socket_error_to_string(error)));
        }
    }

    static void OnResume(evutil_socket_t, short, void* self) {
        auto* loop = static_cast<Loop*>(self);
        if (loop->listening)
            evconnlistener_enable(evhttp_bound_socket_get_listener(loop->listening));
        // A stretch ends once accepting has gone well for a while.
        loop->acceptedSince = std::chrono::steady_clock::now();
    }

    static void OnSignal(evutil_socket_t, short, void* self) { event_base_loopbreak(static_cast<Loop*>(self)->base); }

    /// A stop asked for just before the loop began would be lost: the loop looks for it now and then itself.
    static void OnTick(evutil_socket_t, short, void* self) {
        auto* loop = static_cast<Loop*>(self);
        loop->Forget();
        loop->Bound();
        if (loop->refusing && std::chrono::steady_clock::now() - loop->acceptedSince > std::chrono::seconds(10)) {
            loop->refusing = false;
            if (loop->options.log)
                loop->options.log("connections are accepted again");
        }
        std::lock_guard guard(loop->mutex);
        if (loop->stopping)
            event_base_loopbreak(loop->base);
    }
};

Server::Server(Options options, Handler handler) : loop(std::make_unique<Loop>()) {
    loop->options = std::move(options);
    loop->handler = std::move(handler);
}

Server::~Server() {
    Stop();
}

bool Server::Open(std::string* whyNot) {
    const auto fail = [whyNot](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return false;
    };
    const Options& options = loop->options;
    // A peer that goes while its answer is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Each connection is a descriptor: thousands of idle ones must not exhaust a small default limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (options.certificate.empty() != options.key.empty())
        return fail("a certificate needs its key, and a key its certificate");
    if (!options.certificate.empty()) {
        loop->tls = SSL_CTX_new(TLS_server_method());
        if (!loop->tls || SSL_CTX_use_certificate_chain_file(loop->tls, options.certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(loop->tls, options.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(loop->tls) != 1) {
            ERR_clear_error();
            return fail(
                fmt::format("the certificate {} or the key {} cannot be read", options.certificate, options.key));
        }
        // The buffers of a connection that waits go back until it sends again: thousands of idle ones hold little.
        SSL_CTX_set_mode(loop->tls, SSL_MODE_RELEASE_BUFFERS);
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(options.bind.c_str(), std::to_string(options.port).c_str(), &hints, &found) != 0 || !found)
        return fail(fmt::format("cannot listen on {}:{}: no such address", options.bind, options.port));
    const int listener = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // A burst of new connections waits in a long queue rather than being refused.
    const bool bound =
        listener >= 0 && bind(listener, found->ai_addr, found->ai_addrlen) == 0 && listen(listener, 4096) == 0;
    freeaddrinfo(found);
    if (!bound) {
        if (listener >= 0)
            close(listener);
        return fail(fmt::format("cannot listen on {}:{}", options.bind, options.port));
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&address)->sin_port);

    EnableThreads();
    loop->base = event_base_new();
    loop->http = evhttp_new(loop->base);
    if (loop->base && loop->http)
        loop->listening = evhttp_accept_socket_with_handle(loop->http, listener);
    if (!loop->listening) {
        close(listener);
        return fail("the event loop cannot be made");
    }
    evhttp_set_max_headers_size(loop->http, static_cast<ev_ssize_t>(options.largestHeaders));
    evhttp_set_max_body_size(loop->http, static_cast<ev_ssize_t>(options.largestBody));
    evhttp_set_timeout(loop->http, options.idleSeconds);
    evhttp_set_allowed_methods(loop->http, EVHTTP_REQ_GET | EVHTTP_REQ_POST | EVHTTP_REQ_HEAD);
    evhttp_set_default_content_type(loop->http, "text/plain");
    evhttp_set_gencb(loop->http, Loop::OnRequest, loop.get());
    evhttp_set_bevcb(loop->http, Loop::OnConnection, loop.get());
    loop->wake = event_new(loop->base, -1, EV_PERSIST, Loop::OnWake, loop.get());
    event_add(loop->wake, nullptr);
    loop->resume = event_new(loop->base, -1, 0, Loop::OnResume, loop.get());
    loop->sweep = evtimer_new(loop->base, Loop::OnSweep, loop.get());
    evconnlistener_set_error_cb(evhttp_bound_socket_get_listener(loop->listening), Loop::OnAcceptError);
    loop->tick = event_new(loop->base, -1, EV_PERSIST, Loop::OnTick, loop.get());
    const timeval tenth{0, 100000};
    event_add(loop->tick, &tenth);
    for (const int signal : options.stopSignals) {
        event* handler = evsignal_new(loop->base, signal, Loop::OnSignal, loop.get());
        event_add(handler, nullptr);
        loop->signals.push_back(handler);
    }
    for (int i = 0; i < std::max(1, options.workers); ++i)
        loop->workers.emplace_back([this] { loop->Work(); });
    return true;
}

void Server::Serve() {
    if (!loop->base)
        return;
    {
        std::lock_guard guard(loop->mutex);
        if (loop->stopping)
            return;
        loop->serving = true;
    }
    loop->served.notify_all();
    Loop::current = loop.get();
    event_base_loop(loop->base, 0);
    Loop::current = nullptr;
    // A stopped server takes no more connections; answers that the workers finish now go nowhere.
    // A stopped server keeps no connection open either: a client's kept-alive connection is refused at once rather
    // than left waiting for an answer that nobody writes.
    for (Loop::Stream* stream : loop->streams) {
        evhttp_connection_set_closecb(stream->connection, nullptr, nullptr);
        close(stream->file);
        delete stream;
    }
    loop->streams.clear();
    loop->DropDelayed();
    loop->listening = nullptr;
    if (loop->http) {
        evhttp_free(loop->http);
        loop->http = nullptr;
    }
    loop->Forget();
    std::lock_guard guard(loop->mutex);
    loop->serving = false;
}

void Server::Start() {
    loop->thread = std::thread([this] { Serve(); });
    std::unique_lock guard(loop->mutex);
    loop->served.wait_for(guard, std::chrono::seconds(10), [this] { return loop->serving || loop->stopping; });
}

void Server::Stop() {
    {
        std::lock_guard guard(loop->mutex);
        loop->stopping = true;
    }
    if (loop->base)
        event_base_loopbreak(loop->base);
    if (loop->thread.joinable() && loop->thread.get_id() != std::this_thread::get_id())
        loop->thread.join();
    // The workers finish what they hold and go, so that no handler runs once the owner of the server, whose state the
    // handlers read, has begun to go away after its stop.
    loop->work.notify_all();
    for (std::thread& worker : loop->workers)
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
}

} // namespace webserver
