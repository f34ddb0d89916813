#pragma once

#include "engine/session/internal/own_delay.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

/// Sends and receives the datagrams of one transport socket many to a system call, for a server that speaks to
/// thousands of peers from one socket. While a `DatagramBatch::Scope` is open on a thread, what the transport sends
/// on that socket from the thread is gathered and leaves in one go when the scope closes (or when the batch fills),
/// and what it receives is taken from the socket a batch at a time. Other sockets, and other threads, send and
/// receive as ever.
///
/// The system's work in sending is most of a busy server's. What is sent on time the gathering thread sends itself;
/// once what it sends has waited for it, as after the machine took its processor, it hands the datagrams to threads
/// of the batch's own, its lanes, each carrying those to its share of the addresses in the order they were gathered,
/// so that the last of a catch-up does not wait for the system's work on all before it, and the gathering thread goes
/// on meanwhile. Where the process may use only one processor the lanes could only take turns with the gathering
/// thread, so there it sends everything itself. A lane holds a bounded number of batches on their way; the gathering
/// thread waits for one to be sent when its lane is full, so what waits stays bounded. The lanes send everything handed
/// to them before the batch goes, and the batch goes before its socket closes.
///
/// On systems without batched calls, and when the transport does not route its socket calls through us, everything
/// goes one datagram a call as before, so the batch changes only the number of system calls, never what is sent.
class DatagramBatch {
public:
    struct Impl;

    explicit DatagramBatch(int socket);
    ~DatagramBatch();
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    /// Gathers on this thread until it closes, then sends what was gathered.
    class Scope {
    public:
        explicit Scope(DatagramBatch& batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DatagramBatch& batch;
        Impl* previous;
    };

    /// Lanes, each a thread that sends.
    static constexpr std::size_t lanes = 2;
    /// The lane that carries what goes to `host` and `port` (the host in the transport's byte order).
    static std::size_t LaneOf(std::uint32_t host, std::uint16_t port);

    /// Sends what was gathered so far: the gathering thread itself while nothing in it has waited long and the lane
    /// has nothing on its way, else the lanes. `since[lane]` holds, for each message that leaves in the datagrams of
    /// that lane, the moment from which its delay is the sender's own, s on the steady clock; each is counted once the
    /// datagrams gathered by now are on the socket, less what the gathering thread waited meanwhile for a processor by
    /// `waits` (noted on that thread alone) and what the lane's thread waited. The lists are left empty.
    void Send(std::array<std::vector<double>, lanes>& since, ProcessorWaits& waits);
    void Send();
    /// The own delays counted so far, once the lanes have sent what they hold, and their start again.
    DelayCounts OwnDelays() const;
    void ResetOwnDelays();
    /// Whether the socket was found empty since the transport last took a datagram from it, so that asking it
    /// again would find nothing. Always true where datagrams are not taken in batches.
    bool Drained() const;

    /// When the datagrams taken from `host` and `port` (the host in the transport's byte order) since the arrivals
    /// were last forgotten reached the socket, the first and the last of them, s on the steady clock, as the system
    /// noted it; nothing when none came from there. Where the system notes no arrivals, it is when each was taken.
    struct Arrivals {
        double first = 0;
        double last = 0;
    };
    std::optional<Arrivals> ArrivalFrom(std::uint32_t host, std::uint16_t port) const;
    void ForgetArrivals();

    struct Counts {
        /// Of what was handed to the lanes, once they have sent it.
        std::uint64_t sent = 0;         ///< datagrams
        std::uint64_t sendCalls = 0;    ///< system calls that sent them
        std::uint64_t received = 0;     ///< datagrams
        std::uint64_t receiveCalls = 0; ///< system calls that took them; those that found nothing are not counted
        std::uint64_t refused = 0;      ///< datagrams the system would not take
        std::uint64_t tooLong = 0;      ///< datagrams that arrived longer than the transport reads, left out
    };
    Counts GetCounts() const;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace engine
