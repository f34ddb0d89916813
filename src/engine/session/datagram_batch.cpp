#include "engine/session/internal/datagram_batch.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#ifdef __linux__
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace engine {

namespace {

thread_local DatagramBatch::Impl* gathering = nullptr;

/// A sender's address as one number.
std::uint64_t Key(std::uint32_t host, std::uint16_t port) {
    return std::uint64_t{host} << 16 | port;
}

} // namespace

#ifdef __linux__

struct DatagramBatch::Impl {
    /// Datagrams a system call sends or takes at most.
    static constexpr std::size_t sendBatch = 512;
    static constexpr std::size_t receiveBatch = 64;
    /// The transport never reads more of a datagram than this.
    static constexpr std::size_t slot = ENET_PROTOCOL_MAXIMUM_MTU;

    int socket = -1;
    Counts counts;

    bool Drained() const { return empty && inNext == inCount; }

    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(sendBatch * slot);
    std::size_t outUsed = 0;
    std::vector<sockaddr_in> to = std::vector<sockaddr_in>(sendBatch);
    std::vector<iovec> outPieces = std::vector<iovec>(sendBatch);
    std::vector<mmsghdr> outMessages = std::vector<mmsghdr>(sendBatch);
    std::size_t outCount = 0;

    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(receiveBatch * slot);
    std::vector<sockaddr_in> from = std::vector<sockaddr_in>(receiveBatch);
    std::vector<iovec> inPieces = std::vector<iovec>(receiveBatch);
    std::vector<mmsghdr> inMessages = std::vector<mmsghdr>(receiveBatch);
    std::size_t inCount = 0; ///< taken from the socket by the last call
    std::size_t inNext = 0;  ///< of those, the next to hand to the transport
    bool empty = true;       ///< the last call found the socket empty
    double takenAt = 0;      ///< when the last call returned, on the steady clock
    /// The system's note of when each datagram reached the socket.
    static constexpr std::size_t controlSize = CMSG_SPACE(sizeof(timespec));
    std::vector<std::uint8_t> inControl = std::vector<std::uint8_t>(receiveBatch * controlSize);
    /// The steady clock less the wall clock, by which the system's note is read, as of the last call.
    double clockOffset = 0;
    bool stamped = false; ///< whether the system notes arrivals at all
    /// The arrivals of each sender's datagrams since they were last forgotten.
    std::unordered_map<std::uint64_t, Arrivals> arrivals;
    static constexpr std::size_t maxSenders = 16384; ///< the most senders whose arrivals one take keeps

    explicit Impl(int socket) : socket(socket) {
        for (std::size_t i = 0; i < receiveBatch; ++i)
            inPieces[i] = {in.data() + i * slot, slot};
        const int on = 1;
        stamped = setsockopt(socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
    }

    static double Seconds(const timespec& at) {
        return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) * 1e-9;
    }
    static double ClockSeconds(clockid_t clock) {
        timespec at{};
        clock_gettime(clock, &at);
        return Seconds(at);
    }

    /// When the datagram reached the socket, on the steady clock; when the system gave no note, now.
    double ArrivalOf(const msghdr& message, double now) const {
        if (stamped && !(message.msg_flags & MSG_CTRUNC))
            for (const cmsghdr* note = CMSG_FIRSTHDR(&message); note;
                 note = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(note)))
                if (note->cmsg_level == SOL_SOCKET && note->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec at{};
                    std::memcpy(&at, CMSG_DATA(note), sizeof at);
                    // A clock set back meanwhile cannot put an arrival after its take.
                    return std::min(now, Seconds(at) + clockOffset);
                }
        return now;
    }

    /// Whether the datagram could be gathered; one that does not fit the batch's room goes on its own.
    bool Gather(const ENetAddress* address, const ENetBuffer* buffers, std::size_t count, std::size_t& length) {
        if (!address)
            return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length += buffers[i].dataLength;
        if (length > slot)
            return false;
        if (outCount == sendBatch || outUsed + length > out.size())
            Send();
        std::uint8_t* start = out.data() + outUsed;
        for (std::size_t i = 0, at = 0; i < count; at += buffers[i].dataLength, ++i)
            std::memcpy(start + at, buffers[i].data, buffers[i].dataLength);
        sockaddr_in& target = to[outCount];
        target = {};
        target.sin_family = AF_INET;
        target.sin_port = htons(address->port);
        target.sin_addr.s_addr = address->host;
        outPieces[outCount] = {start, length};
        mmsghdr& message = outMessages[outCount];
        message = {};
        message.msg_hdr.msg_name = &target;
        message.msg_hdr.msg_namelen = sizeof target;
        message.msg_hdr.msg_iov = &outPieces[outCount];
        message.msg_hdr.msg_iovlen = 1;
        outUsed += length;
        ++outCount;
        return true;
    }

    void Send() {
        std::size_t next = 0;
        while (next < outCount) {
            const int sent =
                sendmmsg(socket, outMessages.data() + next, static_cast<unsigned>(outCount - next), MSG_NOSIGNAL);
            ++counts.sendCalls;
            if (sent > 0) {
                next += static_cast<std::size_t>(sent);
                counts.sent += static_cast<std::uint64_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            // The system took none: the first is given up, as the transport gives up a datagram that the system
            // refuses. It resends what is reliable, and what is not may be lost on the way anyway.
            ++next;
            ++counts.refused;
        }
        outCount = 0;
        outUsed = 0;
    }

    /// The length of the next datagram, 0 when none waits, -1 on a failure of the socket.
    int Receive(ENetAddress* address, ENetBuffer* buffers, std::size_t count) {
        for (;;) {
            if (inNext == inCount) {
                inNext = inCount = 0;
                for (std::size_t i = 0; i < receiveBatch; ++i) {
                    inMessages[i] = {};
                    inMessages[i].msg_hdr.msg_name = &from[i];
                    inMessages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
                    inMessages[i].msg_hdr.msg_iov = &inPieces[i];
                    inMessages[i].msg_hdr.msg_iovlen = 1;
                    if (stamped) {
                        inMessages[i].msg_hdr.msg_control = inControl.data() + i * controlSize;
                        inMessages[i].msg_hdr.msg_controllen = controlSize;
                    }
                }
                const int taken =
                    recvmmsg(socket, inMessages.data(), static_cast<unsigned>(receiveBatch), MSG_DONTWAIT, nullptr);
                takenAt = ClockSeconds(CLOCK_MONOTONIC);
                clockOffset = takenAt - ClockSeconds(CLOCK_REALTIME);
                if (taken < 0 && errno == EINTR)
                    continue;
                if (taken < 0) {
                    empty = errno == EWOULDBLOCK || errno == EAGAIN;
                    return empty ? 0 : -1;
                }
                empty = taken == 0;
                if (taken == 0)
                    return 0;
                ++counts.receiveCalls;
                inCount = static_cast<std::size_t>(taken);
            }
            const mmsghdr& message = inMessages[inNext];
            const sockaddr_in& sender = from[inNext];
            const std::uint8_t* data = static_cast<const std::uint8_t*>(inPieces[inNext].iov_base);
            ++inNext;
            // A datagram longer than the transport reads is nothing a peer of ours sends; it is left out, and the
            // rest of the batch is handled.
            if (message.msg_hdr.msg_flags & MSG_TRUNC || message.msg_hdr.msg_namelen != sizeof(sockaddr_in) ||
                sender.sin_family != AF_INET) {
                ++counts.tooLong;
                continue;
            }
            ++counts.received;
            const double arrival = ArrivalOf(message.msg_hdr, takenAt);
            const std::uint64_t from = Key(sender.sin_addr.s_addr, ntohs(sender.sin_port));
            if (const auto known = arrivals.find(from); known != arrivals.end()) {
                known->second.first = std::min(known->second.first, arrival);
                known->second.last = std::max(known->second.last, arrival);
            } else if (arrivals.size() < maxSenders) {
                // A flood from many addresses in one take keeps no more than this; a sender past it counts from now.
                arrivals.emplace(from, Arrivals{arrival, arrival});
            }
            if (address) {
                address->host = sender.sin_addr.s_addr;
                address->port = ntohs(sender.sin_port);
            }
            std::size_t left = message.msg_len;
            for (std::size_t i = 0; i < count && left > 0; ++i) {
                const std::size_t piece = std::min(left, buffers[i].dataLength);
                std::memcpy(buffers[i].data, data, piece);
                data += piece;
                left -= piece;
            }
            if (left > 0) {
                ++counts.tooLong;
                continue;
            }
            return static_cast<int>(message.msg_len);
        }
    }
};

#else

struct DatagramBatch::Impl {
    int socket = -1;
    Counts counts;
    explicit Impl(int socket) : socket(socket) {}
    void Send() {}
    bool Drained() const { return true; }
    std::unordered_map<std::uint64_t, Arrivals> arrivals;
};

#endif

DatagramBatch::DatagramBatch(int socket) : impl(std::make_unique<Impl>(socket)) {}

DatagramBatch::~DatagramBatch() {
    if (gathering == impl.get())
        gathering = nullptr;
}

DatagramBatch::Scope::Scope(DatagramBatch& batch) : batch(batch), previous(gathering) {
    gathering = batch.impl.get();
}

DatagramBatch::Scope::~Scope() {
    batch.Send();
    gathering = previous;
}

void DatagramBatch::Send() {
    impl->Send();
}

bool DatagramBatch::Drained() const {
    return impl->Drained();
}

std::optional<DatagramBatch::Arrivals> DatagramBatch::ArrivalFrom(std::uint32_t host, std::uint16_t port) const {
    const auto found = impl->arrivals.find(Key(host, port));
    if (found == impl->arrivals.end())
        return std::nullopt;
    return found->second;
}

void DatagramBatch::ForgetArrivals() {
    impl->arrivals.clear();
}

DatagramBatch::Counts DatagramBatch::GetCounts() const {
    return impl->counts;
}

} // namespace engine

#ifdef __linux__

// The transport calls its socket functions through the dynamic linker, so these take their place in a program that
// holds a batch: the socket of a batch whose scope is open on this thread goes through it, every other socket to the
// transport's own functions.

namespace {

/// The transport's own function of that name, which these stand in front of. The transport is a shared library, so
/// the dynamic linker always has it; without it no socket could work at all.
template <class Function>
Function Library(const char* name) {
    const auto found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!found) {
        std::fprintf(stderr, "the network library's %s cannot be found\n", name);
        std::abort();
    }
    return found;
}

} // namespace

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t count) {
    if (engine::DatagramBatch::Impl* batch = engine::gathering; batch && batch->socket == socket) {
        std::size_t length = 0;
        if (batch->Gather(address, buffers, count, length))
            return static_cast<int>(length);
    }
    using Send = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t);
    static const Send library = Library<Send>("enet_socket_send");
    return library(socket, address, buffers, count);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t count) {
    if (engine::DatagramBatch::Impl* batch = engine::gathering; batch && batch->socket == socket)
        return batch->Receive(address, buffers, count);
    using Receive = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
    static const Receive library = Library<Receive>("enet_socket_receive");
    return library(socket, address, buffers, count);
}

#endif
