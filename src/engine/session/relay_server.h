#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct RelayOptions {
    /// Loopback unless the operator asks for more.
    std::string host = "127.0.0.1";
    std::uint16_t port = 27650; ///< 0 takes any free one
    std::size_t maxPeers = 4000;
    /// Connections from one address at once, so that one machine cannot take every slot; a household or a test
    /// that runs several games on one machine stays well under it.
    std::size_t maxPeersPerAddress = 16;
    /// Connections from one source range (the addresses that share their first 24 bits) at once, so that a
    /// crowd of addresses side by side cannot take every slot either.
    std::size_t maxPeersPerRange = 256;
    /// Slots kept for addresses that hold no connection yet: once only these are left, an address that already
    /// holds one is refused another, so a new player always finds room however many connections others hold.
    std::size_t reservedPeers = 500;
    /// A peer that has sat this long alone, in no room or in one where nobody else ever came, makes way when the
    /// connections run short: for a newcomer that the slots kept for new addresses would turn away, and so that a few
    /// of the transport's slots stay free. A crowd of addresses each within its bounds would otherwise hold every
    /// slot with peers that never play, s.
    float idleLoneSeconds = 30;
    std::size_t maxRoomSize = 16;
    /// A peer that has not been heard for this long leaves its room, s; as long as a player's own limit, for the
    /// same reason.
    float dropTimeout = 10;
    /// Longest a message waits so that others for the same peer can share its datagram, s. Peers send out of step,
    /// so without it nearly every pose would take a datagram of its own; 0 sends each at once.
    double tick = 0.005;
    /// Messages a peer may send per second, and how many may come at once.
    float messageRate = 200;
    float messageBurst = 400;
    /// Bytes that one peer has not yet acknowledged; a peer that reads more slowly than its room speaks is dropped
    /// past it. Above the room's record, so that a late joiner's catch-up fits.
    std::size_t maxQueuedPerPeer = std::size_t{8} << 20;
    /// Bytes of what a room keeps for late joiners: its objects, their values and poses. The peer whose message
    /// would take the room past it is dropped.
    std::size_t maxRoomRecord = std::size_t{4} << 20;
    /// Bytes of the messages that one peer has begun to send and not finished: the transport puts a long message
    /// together from many datagrams, and holds the whole of it from the first. A peer past it is dropped; no message
    /// is longer than the wire allows, so a player never holds more than a few of them at once.
    std::size_t maxReassemblyPerPeer = std::size_t{1} << 20;
    /// Bytes of everything queued, kept and being put together, for the whole process. Past it, the peers with the
    /// longest queues are dropped; a message that would add to a record past it drops them first, and its sender only
    /// when no other queue is left.
    std::size_t maxMemory = std::size_t{512} << 20;
    /// Lines of the log about peers (refused messages, drops, peers given up) a second, for all peers together: each
    /// peer has its own share too, but a crowd of peers each within it must not write without end. How many more
    /// came is told once a second.
    int logLinesPerSecond = 50;
};

/// The room server of shared sessions. It passes each message on to the members of the sender's room with the
/// sender's true id written in, keeps what a late joiner needs (the objects, their last values and poses), elects
/// and replaces masters, and hands a leaver's objects to the master. It drops, with a log line, what a peer may not
/// send: a forged sender, a write to an object whose state authority it lacks, a message outside its room, a
/// malformed or oversized datagram, or more than its rate. What it queues and keeps is bounded per peer, per room
/// and in all (`RelayOptions`). Rooms share nothing, so more relays serve more players.
class RelayServer {
public:
    explicit RelayServer(RelayOptions options = {});
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    /// False, with the reason, when the address cannot be bound.
    bool Open(std::string* whyNot = nullptr);
    std::uint16_t Port() const;

    /// Handles what arrives for up to `waitMs`, returning early once something was handled and nothing more waits.
    void Service(int waitMs);

    struct Stats {
        std::size_t rooms = 0;
        std::size_t peers = 0;
        std::uint64_t messagesIn = 0;
        std::uint64_t messagesOut = 0;
        std::uint64_t dropped = 0;
        std::size_t queuedBytes = 0;     ///< sent and not yet acknowledged
        std::size_t recordBytes = 0;     ///< kept for late joiners, in every room
        std::size_t reassemblyBytes = 0; ///< of messages that peers have begun to send, as last counted
        /// Datagrams on the socket, and the system calls that carried them (a call that found nothing to take is not
        /// counted).
        std::uint64_t datagramsOut = 0;
        std::uint64_t sendCalls = 0;
        std::uint64_t datagramsIn = 0;
        std::uint64_t receiveCalls = 0;
        /// The relay's own delay for what it forwarded, median and 99th percentile, s, over `ownDelayCount`
        /// messages, to within 10 microseconds: from when the datagram that brought a message reached the relay's
        /// socket, as the system noted it, to the system call that sent the message on, with what it waited in the
        /// socket while the relay was busy. Left out are the tick that a pose is held for by design (for a held pose
        /// the count starts when its tick runs out) and what the relay's thread waited for a processor that the
        /// machine gave to others meanwhile, by the system's count for the thread.
        double ownDelayP50 = 0;
        double ownDelayP99 = 0;
        std::uint64_t ownDelayCount = 0;
    };
    Stats GetStats() const;
    /// Starts the own delays' counts again, as at a measure's start.
    void ResetOwnDelays();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/// How far a niceness that a relay asked for reaches.
struct NicenessSet {
    bool set = false; ///< the calling thread, and every thread that it starts after, run at it
    /// It orders the relay against the rest of the machine's work too, not only against its own session's.
    bool machineWide = false;
    std::string whyNot; ///< why `set` or `machineWide` is false, when the system said
};

/// Runs the calling thread, and the threads it starts after, at `niceness`. Where the system shares the processors
/// out between sessions before it shares them between threads (Linux's groups by session), a niceness orders a thread
/// only against the others of its own session; a process that leads a session of its own, as a service does, also
/// gives that session the niceness, and so runs at it against the rest of the machine. One that shares its session
/// with others, as one started from a terminal does, leaves the session's share as it stands.
NicenessSet RunAtNiceness(int niceness);

} // namespace engine
