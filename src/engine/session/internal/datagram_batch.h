#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

/// Sends and receives the datagrams of one transport socket many to a system call, for a server that speaks to
/// thousands of peers from one socket. While a `DatagramBatch::Scope` is open on a thread, what the transport sends
/// on that socket from the thread is gathered and leaves in one go when the scope closes (or when the batch fills),
/// and what it receives is taken from the socket a batch at a time. Other sockets, and other threads, send and
/// receive as ever.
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

    /// Sends what was gathered so far.
    void Send();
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
