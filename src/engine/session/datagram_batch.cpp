#include "engine/session/internal/datagram_batch.h"

#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef __linux__
#include <dlfcn.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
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

namespace {

/// Datagrams gathered for one lane, on their way to the system.
struct Lot {
    /// Datagrams a system call sends at most.
    static constexpr std::size_t capacity = 512;
    /// The transport never reads more of a datagram than this.
    static constexpr std::size_t slot = ENET_PROTOCOL_MAXIMUM_MTU;
    /// Bytes of the datagrams a lot carries at most: a full lot of a busy server's datagrams, or a quarter of one of
    /// the longest.
    static constexpr std::size_t room = capacity * slot / 4;

    /// Left unwritten until used, so that a lot takes memory only for what it has carried at most.
    std::unique_ptr<std::uint8_t[]> bytes = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    std::size_t used = 0;
    std::array<sockaddr_in, capacity> to{};
    std::array<iovec, capacity> pieces{};
    std::array<mmsghdr, capacity> messages{};
    std::size_t count = 0;
    /// The own delays so far of the messages that leave once this lot and those before it are sent, as of `handedAt`.
    std::vector<double> owed;
    double handedAt = 0;

    bool Fits(std::size_t length) const { return count < capacity && used + length <= room; }
    void Clear() {
        used = count = 0;
        owed.clear();
    }
};

/// One thread that sends the lots handed to it in turn, and what it counted. The gathering thread takes the queue's
/// lock only to hand a lot or take a free one, and the lane only to take a lot or give it back, so that neither
/// waits long for the other when the machine takes the processor from one of them.
struct Lane {
    /// Lots a lane holds at most: the one being gathered, and those handed to it and not yet sent. Past it the
    /// gathering thread waits for a lot to be sent. So the lanes hold at most 32 MB, and a few lots in a service of
    /// a busy server, where a lane's thread that waits for a processor would otherwise stop the gathering thread too.
    static constexpr std::size_t maxLots = 32;

    std::mutex mutex;
    std::condition_variable work;     ///< a lot was handed, or the lane is to stop
    std::condition_variable returned; ///< a lot was sent and is free again
    std::deque<std::unique_ptr<Lot>> queue;
    std::vector<std::unique_ptr<Lot>> spare;
    std::size_t made = 1;
    bool stop = false;
    /// Lots handed and not yet sent; none, and the gathering thread may send in the lane's place.
    std::atomic<std::size_t> onItsWay{0};

    /// What the lane sent and the own delays it counted, under their own lock.
    mutable std::mutex countsMutex;
    std::uint64_t sent = 0, sendCalls = 0, refused = 0;
    DelayCounts delays;

    /// Only the gathering thread touches it.
    std::unique_ptr<Lot> gathering = std::make_unique<Lot>();
    std::thread thread;

    void Run(int socket) {
        AskForShortTurns(relayTurn);
        ProcessorWaits waits;
        std::vector<double> counted;
        for (;;) {
            std::unique_ptr<Lot> lot;
            bool slept = false;
            {
                // The note after the last send stands for the moment it went to sleep.
                std::unique_lock lock(mutex);
                while (queue.empty() && !stop) {
                    work.wait(lock);
                    slept = true;
                }
                if (queue.empty())
                    return;
                lot = std::move(queue.front());
                queue.pop_front();
            }
            if (slept)
                waits.Note(SteadySeconds(), true);
            std::uint64_t calls = 0, given = 0, lost = 0;
            Send(socket, *lot, calls, given, lost);
            const double done = SteadySeconds();
            waits.Note(done, false);
            const double waited = waits.Latest() - waits.At(lot->handedAt);
            counted.clear();
            for (const double owed : lot->owed)
                counted.push_back(owed + (done - lot->handedAt) - waited);
            {
                const std::lock_guard lock(countsMutex);
                for (const double delay : counted)
                    delays.Add(delay);
                sent += given;
                sendCalls += calls;
                refused += lost;
            }
            lot->Clear();
            {
                const std::lock_guard lock(mutex);
                spare.push_back(std::move(lot));
                onItsWay.fetch_sub(1, std::memory_order_release);
            }
            returned.notify_all();
        }
    }

    static void Send(int socket, Lot& lot, std::uint64_t& calls, std::uint64_t& sent, std::uint64_t& refused) {
        std::size_t next = 0;
        while (next < lot.count) {
            const int took =
                sendmmsg(socket, lot.messages.data() + next, static_cast<unsigned>(lot.count - next), MSG_NOSIGNAL);
            ++calls;
            if (took > 0) {
                next += static_cast<std::size_t>(took);
                sent += static_cast<std::uint64_t>(took);
                continue;
            }
            if (took < 0 && errno == EINTR)
                continue;
            // The system took none: the first is given up, as the transport gives up a datagram that the system
            // refuses. It resends what is reliable, and what is not may be lost on the way anyway.
            ++next;
            ++refused;
        }
    }

    /// Hands the lot being gathered to the thread, and takes a free one to gather into, waiting for one to be sent
    /// when the lane holds all it may.
    void Hand(double now, std::vector<double>* owed) {
        gathering->handedAt = now;
        if (owed)
            std::swap(gathering->owed, *owed);
        bool make = false;
        {
            const std::lock_guard lock(mutex);
            onItsWay.fetch_add(1, std::memory_order_relaxed);
            queue.push_back(std::move(gathering));
            make = spare.empty() && made < maxLots;
            made += make ? 1 : 0;
        }
        work.notify_one();
        if (make) {
            gathering = std::make_unique<Lot>();
            return;
        }
        std::unique_lock lock(mutex);
        returned.wait(lock, [&] { return !spare.empty(); });
        gathering = std::move(spare.back());
        spare.pop_back();
    }

    /// Whether every lot handed to the lane is on the socket.
    bool Idle() const { return onItsWay.load(std::memory_order_acquire) == 0; }

    /// Waits until everything handed to the lane is sent.
    void Settle() {
        std::unique_lock lock(mutex);
        returned.wait(lock, [&] { return Idle(); });
    }

    void Stop() {
        if (!thread.joinable())
            return;
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        work.notify_one();
        thread.join();
    }
};

} // namespace

struct DatagramBatch::Impl {
    /// Datagrams a system call takes at most.
    static constexpr std::size_t receiveBatch = 64;
    static constexpr std::size_t slot = Lot::slot;

    int socket = -1;
    Counts counts; ///< what is taken, and what the gathering thread sent itself; the lanes count what they send
    /// The own delays of what the gathering thread sent itself.
    DelayCounts delays;
    /// How long what is sent may have waited for it, s, before the lanes send it.
    static constexpr double lateAfter = 1e-3;

    bool Drained() const { return empty && inNext == inCount; }

    std::array<Lane, lanes> sending;
    /// Whether the lanes' threads run: only where the process may use more than one processor, as on one they could
    /// only take turns with the gathering thread, each turn a switch of threads for nothing.
    bool parallel = false;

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
        cpu_set_t usable;
        parallel = sched_getaffinity(0, sizeof usable, &usable) != 0 || CPU_COUNT(&usable) > 1;
        for (Lane& lane : sending) {
            if (!parallel)
                break;
            lane.thread = std::thread([&lane, socket] { lane.Run(socket); });
            pthread_setname_np(lane.thread.native_handle(), "relay-send");
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    /// What was handed to the lanes goes before they stop.
    ~Impl() {
        for (Lane& lane : sending)
            lane.Stop();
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

    /// Whether the datagram could be gathered; one that does not fit a lot goes on its own.
    bool Gather(const ENetAddress* address, const ENetBuffer* buffers, std::size_t count, std::size_t& length) {
        if (!address)
            return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length += buffers[i].dataLength;
        if (length > slot)
            return false;
        Lane& lane = sending[LaneOf(address->host, address->port)];
        if (!lane.gathering->Fits(length))
            Flush(lane);
        Lot& lot = *lane.gathering;
        std::uint8_t* start = lot.bytes.get() + lot.used;
        for (std::size_t i = 0, at = 0; i < count; at += buffers[i].dataLength, ++i)
            std::memcpy(start + at, buffers[i].data, buffers[i].dataLength);
        sockaddr_in& target = lot.to[lot.count];
        target = {};
        target.sin_family = AF_INET;
        target.sin_port = htons(address->port);
        target.sin_addr.s_addr = address->host;
        lot.pieces[lot.count] = {start, length};
        mmsghdr& message = lot.messages[lot.count];
        message = {};
        message.msg_hdr.msg_name = &target;
        message.msg_hdr.msg_namelen = sizeof target;
        message.msg_hdr.msg_iov = &lot.pieces[lot.count];
        message.msg_hdr.msg_iovlen = 1;
        lot.used += length;
        ++lot.count;
        return true;
    }

    /// Makes room in a lane's full lot: its thread sends it, or where there is none, this one.
    void Flush(Lane& lane) {
        if (parallel) {
            lane.Hand(SteadySeconds(), nullptr);
            return;
        }
        Lane::Send(socket, *lane.gathering, counts.sendCalls, counts.sent, counts.refused);
        lane.gathering->Clear();
    }

    /// Sends what was gathered; `since` and `waits` as `DatagramBatch::Send` takes them, or none.
    void Send(std::array<std::vector<double>, lanes>* since, ProcessorWaits* waits) {
        std::size_t gathered = 0;
        double oldest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < lanes; ++i) {
            gathered += sending[i].gathering->count;
            if (since)
                for (const double at : (*since)[i])
                    oldest = std::min(oldest, at);
        }
        if (gathered == 0 && !std::isfinite(oldest))
            return;
        const double now = SteadySeconds();
        // A wake of a lane costs more than the system's work on what falls due in a tick's slack, so the gathering
        // thread sends that itself. Once what it sends has waited for it, as after it waited for a processor, much
        // has fallen due meanwhile and the system's work on the first of it would hold up the last: the lanes then
        // share the catch-up, and the gathering thread goes on with what comes next.
        const bool hand = parallel && now - oldest > lateAfter;
        bool noted = false;
        std::array<bool, lanes> sentHere{};
        for (std::size_t i = 0; i < lanes; ++i) {
            Lane& lane = sending[i];
            std::vector<double>* list = since ? &(*since)[i] : nullptr;
            if (lane.gathering->count == 0 && (!list || list->empty()))
                continue;
            // What goes to an address keeps its order: the lane's own thread sends all while it has any on its way.
            if (!hand && lane.Idle()) {
                Lane::Send(socket, *lane.gathering, counts.sendCalls, counts.sent, counts.refused);
                lane.gathering->Clear();
                sentHere[i] = true;
                continue;
            }
            if (list && waits) {
                if (!std::exchange(noted, true))
                    waits->Note(now, false);
                const double waited = waits->Latest();
                for (double& at : *list)
                    at = now - at - (waited - waits->At(at));
            } else if (list) {
                for (double& at : *list)
                    at = now - at;
            }
            lane.Hand(now, list);
        }
        if (!since || std::none_of(sentHere.begin(), sentHere.end(), [](bool here) { return here; }))
            return;
        const double done = SteadySeconds();
        if (waits)
            waits->Note(done, false);
        for (std::size_t i = 0; i < lanes; ++i) {
            if (!sentHere[i])
                continue;
            for (const double at : (*since)[i])
                delays.Add(done - at - (waits ? waits->Latest() - waits->At(at) : 0));
            (*since)[i].clear();
        }
    }

    /// What the lanes counted, once they have sent what they were handed.
    Counts Settled() {
        Counts all = counts;
        for (Lane& lane : sending) {
            lane.Settle();
            const std::lock_guard lock(lane.countsMutex);
            all.sent += lane.sent;
            all.sendCalls += lane.sendCalls;
            all.refused += lane.refused;
        }
        return all;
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

namespace {
struct Lane {
    std::mutex countsMutex;
    DelayCounts delays;
};
} // namespace

struct DatagramBatch::Impl {
    int socket = -1;
    Counts counts;
    DelayCounts delays;
    std::array<Lane, lanes> sending;
    explicit Impl(int socket) : socket(socket) {}
    void Send(std::array<std::vector<double>, lanes>* since, ProcessorWaits*) {
        if (since)
            for (std::vector<double>& list : *since)
                list.clear();
    }
    Counts Settled() const { return counts; }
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

std::size_t DatagramBatch::LaneOf(std::uint32_t host, std::uint16_t port) {
    // Peers often differ only in the port, or in the host's last byte; both are stirred in.
    return static_cast<std::size_t>((Key(host, port) * 0x9e3779b97f4a7c15u) >> 32) % lanes;
}

void DatagramBatch::Send(std::array<std::vector<double>, lanes>& since, ProcessorWaits& waits) {
    impl->Send(&since, &waits);
}

void DatagramBatch::Send() {
    impl->Send(nullptr, nullptr);
}

DelayCounts DatagramBatch::OwnDelays() const {
    impl->Settled();
    DelayCounts all = impl->delays;
    for (Lane& lane : impl->sending) {
        const std::lock_guard lock(lane.countsMutex);
        all.Add(lane.delays);
    }
    return all;
}

void DatagramBatch::ResetOwnDelays() {
    impl->delays = {};
    for (Lane& lane : impl->sending) {
        const std::lock_guard lock(lane.countsMutex);
        lane.delays = {};
    }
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
    return impl->Settled();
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
