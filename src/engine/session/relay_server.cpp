#include "engine/session/relay_server.h"

#include "engine/core/log.h"
#include "engine/session/internal/datagram_batch.h"
#include "engine/session/internal/own_delay.h"
#include "engine/session/internal/session_link.h"
#include "engine/session/wire.h"

#include <enet/enet.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

double Now() {
    return SteadySeconds();
}

struct Room;

/// The bytes sent to one peer and not yet let go by the transport. Each packet on its way points to its recipient's
/// account, so that letting it go needs no look-up; an account outlives its peer until its last packet is let go.
struct Account {
    std::size_t* total = nullptr; ///< the relay's sum over every peer
    std::size_t queued = 0;
    std::size_t packets = 0;
    bool gone = false;

    struct Close {
        void operator()(Account* account) const {
            account->gone = true;
            if (account->packets == 0)
                delete account;
        }
    };
};

struct Peer {
    ENetPeer* peer = nullptr;
    std::uint32_t id = 0;
    Room* room = nullptr;
    float tokens = 0;
    double refilled = 0;
    double heard = 0; ///< when the last datagram came
    double complaintWindow = -1e9;
    int complaints = 0;
    std::unique_ptr<Account, Account::Close> account;
    /// Its address and source range, as counted against their bounds while it is here.
    std::uint32_t address = 0;
    std::uint32_t range = 0;
    bool dropping = false; ///< over a bound: it gets nothing more and goes at the end of the service
    /// Bytes of the messages that it has begun to send and the transport still puts together, as last counted.
    std::size_t reassembling = 0;
    /// A message for it that waits to be handed to the transport: the packet, its channel, and when what it answers
    /// or passes on reached the relay.
    struct Held {
        ENetPacket* packet = nullptr;
        std::uint8_t channel = 0;
        double since = 0;
    };
    /// What was sent to it since its last datagram, in order: all of it leaves together once the first of it has
    /// waited nearly a tick, packed into as few datagrams as the line's size allows.
    std::vector<Held> held;
    /// When what is held must be gone at the latest; 0 while nothing waits for the tick.
    double due = 0;
};

/// Player ids fill the top 12 bits of an object id.
constexpr std::uint32_t playerIdLimit = 1u << 12;
/// How long the id of a player who left rests before a newcomer may have it, s: long enough that no datagram of
/// the leaver that was on its way can still arrive, short enough that churn cannot starve a room of ids.
constexpr double idRest = 1;

struct ObjectRecord {
    wire::Spawn spawn;
    std::optional<std::vector<std::uint8_t>> pose;

    std::size_t Bytes() const {
        std::size_t bytes = sizeof(ObjectRecord) + spawn.templatePath.size() + (pose ? pose->size() : 0);
        for (const wire::Value& value : spawn.values)
            bytes += sizeof(wire::Value) + value.bytes.size();
        return bytes;
    }
};

struct Room {
    std::string name;
    double created = 0;
    std::uint8_t maxPlayers = 8;
    wire::RoomFlags flags;
    wire::Properties properties;
    std::vector<Peer*> members; ///< in the order of joining
    std::uint32_t master = 0;
    std::uint32_t nextPlayer = 1;
    std::map<std::uint32_t, ObjectRecord> objects;
    std::size_t recordBytes = 0;
    std::map<std::uint32_t, double> departed; ///< ids of players who left, and when
    /// Set once a second player joined: a room that never had two is nobody's game yet.
    bool played = false;

    /// Whether an object spawned by `player` still lives.
    bool HoldsObjectsOf(std::uint32_t player) const {
        const auto first = objects.lower_bound(player << 20);
        return first != objects.end() && first->first >> 20 == player;
    }

    bool Has(std::uint32_t player) const {
        return std::any_of(members.begin(), members.end(), [&](const Peer* p) { return p->id == player; });
    }
};

} // namespace

struct RelayServer::Impl {
    RelayOptions options;
    ENetHost* host = nullptr;
    /// What the transport sends during a service leaves at its end, many datagrams to a system call, and what
    /// arrives is taken many at a time.
    std::optional<DatagramBatch> batch;
    std::unordered_map<ENetPeer*, Peer> peers;
    std::map<std::string, Room> rooms;
    Stats stats;
    std::size_t queuedBytes = 0;
    std::size_t recordBytes = 0;
    /// The sum of every peer's `reassembling`, and when every peer's was last counted.
    std::size_t reassemblyBytes = 0;
    double lastCounted = -1e9;
    /// What the peers dropped since the allocator last gave memory back to the system, and when it did.
    std::size_t freedSinceTrim = 0;
    double trimmed = -1e9;
    std::vector<ENetPeer*> toDrop;
    /// Peers here from each address and each source range.
    std::unordered_map<std::uint32_t, std::size_t> byAddress;
    std::unordered_map<std::uint32_t, std::size_t> byRange;
    /// Connections refused for their range, and for an address that holds one already while only the slots kept for
    /// new players were left, since the last line that told of them; and when that line was written.
    std::size_t refusedForRange = 0;
    std::size_t refusedForReserve = 0;
    double refusalsTold = -1e9;
    /// Peers that something is held for, with the time by which it must be gone, earliest first: each peer's first
    /// held message opens its own tick from when it reached the relay, so one datagram carries whatever comes for
    /// that peer within the tick, and the peers' datagrams fall due spread over the tick as their traffic came.
    std::priority_queue<std::pair<double, ENetPeer*>, std::vector<std::pair<double, ENetPeer*>>, std::greater<>>
        holding;
    /// Peers that have connected so far, by which each one's keep-alive interval is set apart from the others'.
    std::uint64_t connections = 0;
    /// When the relay next looks for silent peers: a pass over every peer, so a few times a second, not every tick.
    double nextSilenceCheck = 0;
    /// When what the relay now handles reached it: the arrival of the datagram that brought it, or now for what the
    /// relay says of its own accord.
    double cause = 0;
    /// When a tick opened now by what the relay handles counts from.
    double tickFrom = 0;
    /// For each message handed to the transport and not yet to the batch, by the lane that carries it to its peer,
    /// the moment from which its delay is the relay's own: when it came, or for a pose held to share a datagram, when
    /// its tick ran out. The batch counts the relay's own delay for each message forwarded, from that moment to the
    /// system call that put it on the socket, less what the relay's thread, and a lane's that sent it, waited
    /// meanwhile for a processor that the machine gave to others.
    std::array<std::vector<double>, DatagramBatch::lanes> unsent;
    ProcessorWaits waits;

    ~Impl() {
        for (auto& [key, peer] : peers)
            DiscardHeld(peer);
        batch.reset();
        if (host)
            enet_host_destroy(host);
    }

    /// What a message of `bytes` queued for a peer costs the process: its bytes, the transport's packet and the
    /// command that carries it (one for each piece of a long one), the relay's own note of it, and the allocator's
    /// share of each. A flood of short messages costs several times its bytes, so it is the cost that is bounded.
    static std::size_t QueuedCost(std::size_t bytes) {
        constexpr std::size_t allocation = 16;
        constexpr std::size_t command = sizeof(ENetOutgoingCommand) + allocation;
        constexpr std::size_t piece = ENET_HOST_DEFAULT_MTU - 100;
        return bytes + sizeof(ENetPacket) + 2 * allocation + sizeof(Peer::Held) + command * (1 + bytes / piece);
    }

    /// The transport frees a packet once it is acknowledged, or unreliable and sent, or its peer is gone.
    static void Released(ENetPacket* packet) {
        Account* account = static_cast<Account*>(packet->userData);
        const std::size_t bytes = QueuedCost(packet->dataLength);
        *account->total -= std::min(bytes, *account->total);
        account->queued -= std::min(bytes, account->queued);
        if (--account->packets == 0 && account->gone)
            delete account;
    }

    void MarkForDrop(Peer& peer, std::string_view why) {
        if (peer.dropping)
            return;
        peer.dropping = true;
        toDrop.push_back(peer.peer);
        // A player dropped from a game is always told, whatever a crowd of strangers has written this second.
        if (Plays(peer))
            LogWarning("relay: peer {} in '{}' is dropped: {}", peer.id, peer.room->name, why);
        else
            Tell("relay: peer {} in '{}' is dropped: {}", peer.id, peer.room ? peer.room->name : "", why);
    }

    void SendTo(Peer& to, std::span<const std::uint8_t> bytes, bool reliable) {
        if (to.dropping)
            return;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet)
            return;
        packet->userData = to.account.get();
        packet->freeCallback = &Released;
        ++to.account->packets;
        const std::size_t cost = QueuedCost(bytes.size());
        queuedBytes += cost;
        to.account->queued += cost;
        if (to.due == 0 && !reliable) {
            to.due = tickFrom + options.tick;
            holding.emplace(to.due, to.peer);
        }
        to.held.push_back({packet, static_cast<std::uint8_t>(reliable ? 0 : 1), cause});
        // Only poses and pings, which come many a second, wait for the tick; a reliable message leaves with the end
        // of this service, so that joins, spawns and calls are as quick as ever, and takes what is held with it.
        if (reliable)
            Release(to);
        ++stats.messagesOut;
        if (to.account->queued > options.maxQueuedPerPeer)
            MarkForDrop(
                to, fmt::format("{} bytes wait for it, more than {}", to.account->queued, options.maxQueuedPerPeer));
    }
    void SendTo(Peer& to, const wire::Message& message, std::uint32_t sender = 0) {
        SendTo(to, wire::Encode(message, sender), true);
    }
    /// How long before its time a peer's held messages may go with those of another peer that fell due: the relay
    /// thus wakes at most once in this span, however many peers it serves, and a datagram holds nearly a tick.
    double Slack() const { return options.tick / 20; }
    /// Peers whose datagrams go to the system in one call at most: the relay takes its socket again between two such
    /// calls, so that what arrives meanwhile waits no longer than one of them, and the first peer of a long lump
    /// waits for the system's work on its own call alone.
    static constexpr std::size_t peersACall = 96;

    /// Hands to the transport, and sends, what falls due by now and within the slack after it, earliest first and a
    /// bounded number of peers a call, taking the socket between calls; and whatever else the transport has to send.
    void SendDue() {
        for (;;) {
            const double now = Now();
            for (std::size_t taken = 0; taken < peersACall && !holding.empty() && holding.top().first <= now + Slack();
                 ++taken) {
                const auto [due, key] = holding.top();
                holding.pop();
                // A peer whose held messages left with a reliable one, or that went, has a later time or none.
                const auto found = peers.find(key);
                if (found != peers.end() && found->second.due == due)
                    Release(found->second);
            }
            enet_host_flush(host);
            batch->Send(unsent, waits);
            if (holding.empty() || holding.top().first > Now() + Slack())
                return;
            Take(0);
        }
    }

    /// When the relay must wake next to send what falls due, at the latest `latest`. What is left after a flush falls
    /// due more than the slack after it, so the relay wakes at most once in that span.
    double NextWake(double latest) const { return holding.empty() ? latest : std::min(latest, holding.top().first); }

    /// Handles what waits in the socket, waiting for it up to `waitMs` first. Each call of the transport's service
    /// passes over every connection slot twice, so it is called only while the socket may hold more than it took (it
    /// takes at most 256 datagrams a call, and stops at a connection or a departure); the events that a call made
    /// ready are taken without another pass. A relay that falls behind thus takes everything that waits before it
    /// sends, and packs more into each datagram, which is what lets it catch up.
    void Take(int waitMs) {
        batch->ForgetArrivals();
        ENetEvent event;
        for (int wait = waitMs;; wait = 0) {
            const int got = enet_host_service(host, &event, static_cast<enet_uint32>(wait));
            if (got > 0)
                do
                    Handle(event);
                while (enet_host_check_events(host, &event) > 0);
            if (got < 0 || batch->Drained())
                break;
        }
        cause = tickFrom = Now();
    }

    /// Hands what is held for one peer to the transport, which sends it with its next datagram to that peer.
    void Release(Peer& to) {
        if (to.dropping) {
            DiscardHeld(to);
            return;
        }
        for (const Peer::Held& message : to.held) {
            if (enet_peer_send(to.peer, message.channel, message.packet) != 0) {
                enet_packet_destroy(message.packet);
                continue;
            }
            // A reliable message leaves as soon as it can; a pose that it takes along before its time waits for
            // nothing of the relay's.
            unsent[DatagramBatch::LaneOf(to.peer->address.host, to.peer->address.port)].push_back(
                message.channel == 0 ? message.since : std::max(message.since, to.due));
        }
        to.held.clear();
        to.due = 0;
    }

    /// Frees what is held for a peer that goes, and its share of the queued bytes with it.
    static void DiscardHeld(Peer& peer) {
        auto held = std::move(peer.held);
        peer.held.clear();
        peer.due = 0;
        for (const Peer::Held& message : held)
            enet_packet_destroy(message.packet);
    }

    void ToOthers(Room& room, const Peer* except, std::span<const std::uint8_t> bytes, bool reliable) {
        for (Peer* member : room.members)
            if (member != except)
                SendTo(*member, bytes, reliable);
    }
    void ToAll(Room& room, const wire::Message& message) { ToOthers(room, nullptr, wire::Encode(message), true); }

    /// Logs at most ten lines a second per peer, so that a flood cannot flood the log too.
    void Drop(Peer& from, std::string_view why) {
        ++stats.dropped;
        const double now = Now();
        if (now - from.complaintWindow >= 1) {
            from.complaintWindow = now;
            from.complaints = 0;
        }
        if (++from.complaints > 10)
            return;
        Tell("relay: dropped a message from peer {} in '{}': {}", from.id, from.room ? from.room->name : "", why);
    }

    /// A line about a peer, within what all peers together may write in a second.
    template <class... Values>
    void Tell(fmt::format_string<Values...> text, Values&&... values) {
        TellLeftOut();
        if (toldThisSecond >= options.logLinesPerSecond) {
            ++leftOut;
            return;
        }
        ++toldThisSecond;
        LogWarning(text, std::forward<Values>(values)...);
    }
    /// Once a second: how many lines were left out in the second before.
    void TellLeftOut() {
        const double now = Now();
        if (now - toldSince < 1)
            return;
        toldSince = now;
        toldThisSecond = 0;
        if (leftOut > 0)
            LogWarning("relay: {} more lines about peers were left out in the second before", leftOut);
        leftOut = 0;
    }
    double toldSince = 0;
    int toldThisSecond = 0;
    std::size_t leftOut = 0;

    bool TakeToken(Peer& from) {
        const double now = Now();
        from.tokens = std::min(options.messageBurst,
                               from.tokens + static_cast<float>((now - from.refilled) * options.messageRate));
        from.refilled = now;
        if (from.tokens < 1)
            return false;
        from.tokens -= 1;
        return true;
    }

    /// What a peer holds of the process's memory: what waits for it, and what it has begun to send.
    static std::size_t Holds(const Peer& peer) { return peer.account->queued + peer.reassembling; }
    /// Whether a peer plays: it is in a room with others. Past the process's bound the others go first, however much
    /// a player holds, so that strangers cannot cost a pair its game.
    /// A room where a second player ever came stays a game while its players come and go.
    static bool Plays(const Peer& peer) { return peer.room && (peer.room->members.size() > 1 || peer.room->played); }
    /// The peer to go first past the process's bound: of those that do not play the one that holds the most, else
    /// of the players; last a peer that holds only a few kilobytes, as one waiting in its lobby holds the answers to
    /// its pings: letting it go frees next to nothing and costs it its place. None when nobody but `keep` holds
    /// anything.
    Peer* FirstToGo(const Peer* keep) {
        Peer* stranger = nullptr;
        Peer* player = nullptr;
        Peer* slight = nullptr;
        for (auto& [key, peer] : peers) {
            if (peer.dropping || &peer == keep || Holds(peer) == 0)
                continue;
            Peer*& first = Plays(peer) ? player : Holds(peer) >= slightHolding ? stranger : slight;
            if (!first || Holds(peer) > Holds(*first))
                first = &peer;
        }
        return stranger ? stranger : player ? player : slight;
    }
    static constexpr std::size_t slightHolding = 8 * 1024;
    std::size_t Held() const { return queuedBytes + recordBytes + reassemblyBytes; }

    /// Counts again what the transport puts together for a peer, and marks a peer that has begun more than it may.
    /// The transport counts it as it takes a message's first piece, whether or not the rest ever comes; it takes no
    /// more once a peer is at its bound, so the peer's count stays there until it goes.
    void CountReassembly(Peer& peer) {
        const std::size_t now = WaitingCost(*peer.peer);
        reassemblyBytes = reassemblyBytes - peer.reassembling + now;
        peer.reassembling = now;
        if (now >= options.maxReassemblyPerPeer)
            MarkForDrop(peer, fmt::format("it has begun {} bytes of messages that it has not finished, the most it may "
                                          "is {}",
                                          now, options.maxReassemblyPerPeer));
    }
    /// What the transport holds of what a peer sent and the relay has not yet been handed: the bytes of the messages
    /// (which the transport counts), and for each message waiting to be finished or for one before it, its command,
    /// packet and the map of its pieces. A peer that begins many tiny messages holds far more than their bytes. The
    /// lists are empty for a peer that sends in order, so the count costs it nothing.
    static std::size_t WaitingCost(const ENetPeer& peer) {
        constexpr std::size_t allocation = 16;
        std::size_t cost = peer.totalWaitingData;
        for (std::size_t c = 0; c < peer.channelCount; ++c) {
            ENetChannel& channel = peer.channels[c];
            for (ENetList* list : {&channel.incomingReliableCommands, &channel.incomingUnreliableCommands})
                for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
                    const auto* command = reinterpret_cast<const ENetIncomingCommand*>(it);
                    cost += sizeof(ENetIncomingCommand) + sizeof(ENetPacket) + 3 * allocation +
                            (command->fragmentCount + 31) / 32 * sizeof(enet_uint32);
                }
        }
        return cost;
    }
    void CountReassembly() {
        for (auto& [key, peer] : peers)
            CountReassembly(peer);
        lastCounted = Now();
    }
    /// Counts every peer again, unless that was done a moment ago: a relay that stays over its bound with nothing
    /// left to drop would otherwise pass over every peer for each message.
    void CountReassemblyAgain() {
        if (Now() - lastCounted >= 0.01)
            CountReassembly();
    }
    /// Forgets what a peer that goes had begun, which the transport frees with the peer, and counts it out of its
    /// address and range.
    void Forget(Peer& peer) {
        reassemblyBytes -= std::exchange(peer.reassembling, 0);
        Uncount(byAddress, peer.address);
        Uncount(byRange, peer.range);
    }
    static void Uncount(std::unordered_map<std::uint32_t, std::size_t>& counts, std::uint32_t key) {
        const auto found = counts.find(key);
        if (found != counts.end() && --found->second == 0)
            counts.erase(found);
    }

    /// Drops the marked peers, and while the process holds more than its bound, those that hold the most.
    void DropOverBounds() {
        // Who holds the most is chosen by what each holds now: what a peer has begun is otherwise counted only when
        // it sends a whole message, or a few times a second.
        if (Held() > options.maxMemory)
            CountReassemblyAgain();
        while (Held() > options.maxMemory) {
            Peer* first = FirstToGo(nullptr);
            if (!first)
                break;
            MarkForDrop(*first, "the relay holds more than it may");
            DropMarked();
        }
        DropMarked();
    }

    void DropMarked() {
        // Leaving tells the room, which may mark more.
        while (!toDrop.empty()) {
            ENetPeer* peer = toDrop.back();
            toDrop.pop_back();
            const auto found = peers.find(peer);
            if (found == peers.end())
                continue;
            freedSinceTrim += Holds(found->second);
            Leave(found->second);
            DiscardHeld(found->second);
            Forget(found->second);
            peers.erase(found);
            enet_peer_disconnect_now(peer, 0);
        }
        GiveMemoryBack();
    }

    /// The allocator keeps what was freed for the process's next use; after peers that held a lot went, it is given
    /// back to the system, so that the process's size follows what it holds. At most once a second, as it walks the
    /// allocator's free lists.
    void GiveMemoryBack() {
        const double now = Now();
        if (freedSinceTrim < std::min<std::size_t>(options.maxMemory / 8, std::size_t{1} << 20) || now - trimmed < 1)
            return;
        freedSinceTrim = 0;
        trimmed = now;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    /// Whether the room may keep `more` bytes for a message of `from`, who goes when its room would then hold too
    /// much. When the process would, the peers with the longest queues go first, so that a flood in one room cannot
    /// cost a player elsewhere its place; `from` goes only when no queue but its own is left to drop.
    bool MayKeep(Peer& from, const Room& room, std::size_t more) {
        if (room.recordBytes + more > options.maxRoomRecord)
            MarkForDrop(from, fmt::format("its room would keep more than {} bytes", options.maxRoomRecord));
        else if (more > 0 && !MakeRoom(more, from))
            MarkForDrop(from, "the relay holds more than it may");
        return !from.dropping;
    }

    /// Marks the peers with the longest queues but `keep` until `more` bytes fit within the process's bound, counting
    /// what the marked ones hold as gone: they are dropped once the message is handled. False when it cannot fit.
    bool MakeRoom(std::size_t more, const Peer& keep) {
        if (Held() + more > options.maxMemory)
            CountReassemblyAgain();
        for (;;) {
            std::size_t going = 0;
            for (auto& [key, peer] : peers)
                if (peer.dropping)
                    going += Holds(peer);
            if (Held() + more <= options.maxMemory + going)
                return true;
            Peer* first = FirstToGo(&keep);
            if (!first)
                return false;
            MarkForDrop(*first, "the relay holds more than it may");
        }
    }
    void Kept(Room& room, std::size_t before, std::size_t after) {
        room.recordBytes = room.recordBytes - before + after;
        recordBytes = recordBytes - before + after;
    }

    /// At most how much a record's values grow when `changes` are written into them.
    static std::size_t Growth(std::span<const wire::Value> held, std::span<const wire::Value> changes) {
        std::size_t growth = 0;
        for (const wire::Value& value : changes) {
            const auto same =
                std::find_if(held.begin(), held.end(), [&](const wire::Value& old) { return old.key == value.key; });
            const std::size_t old = same != held.end() ? same->bytes.size() : 0;
            growth +=
                (same != held.end() ? 0 : sizeof(wire::Value)) + value.bytes.size() - std::min(old, value.bytes.size());
        }
        return growth;
    }

    /// A fresh id while there are any, then the one that left longest ago, once it has rested and none of its
    /// objects lives on: a newcomer then never receives what was meant for, or said by, the one before.
    std::optional<std::uint32_t> NewPlayerId(Room& room) {
        if (room.nextPlayer < playerIdLimit)
            return room.nextPlayer++;
        const double now = Now();
        auto oldest = room.departed.end();
        for (auto it = room.departed.begin(); it != room.departed.end(); ++it)
            if (now - it->second >= idRest && !room.HoldsObjectsOf(it->first) &&
                (oldest == room.departed.end() || it->second < oldest->second))
                oldest = it;
        if (oldest == room.departed.end())
            return std::nullopt;
        const std::uint32_t id = oldest->first;
        room.departed.erase(oldest);
        return id;
    }

    /// The first 24 bits of an address, in the transport's byte order.
    static std::uint32_t RangeOf(std::uint32_t address) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
        return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    }
    static std::string AddressText(std::uint32_t address) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
        return fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
    }

    /// Whether a connection that just completed may stay: its source range holds fewer than its bound, and while only
    /// the slots kept for new players are free, its address holds none yet. The transport bounds each address
    /// itself, counting half-open connections too. A refusal is told at once and then once a stretch, with how many
    /// there were, so that a crowd knocking costs the log one line every few seconds.
    bool Admits(ENetPeer* peer) {
        const std::uint32_t address = peer->address.host;
        const auto fromRange = byRange.find(RangeOf(address));
        const auto fromAddress = byAddress.find(address);
        const std::size_t reserve = std::min(options.reservedPeers, options.maxPeers / 4);
        bool admitted = true;
        if (fromRange != byRange.end() && fromRange->second >= options.maxPeersPerRange) {
            ++refusedForRange;
            admitted = false;
        } else if (fromAddress != byAddress.end() && peers.size() + reserve >= options.maxPeers) {
            // A peer that sits alone where nobody plays makes way for it before the kept slots are touched.
            if (Peer* loner = OldestLoner()) {
                LetGo(*loner);
            } else {
                ++refusedForReserve;
                admitted = false;
            }
        }
        const double now = Now();
        if ((refusedForRange > 0 || refusedForReserve > 0) && now - refusalsTold >= refusalStretch) {
            LogWarning("relay: refused {} connections from source ranges that hold {} already and {} from addresses "
                       "that hold one while only the {} slots kept for new players are free (the last from {}); "
                       "{} peers are here; told again in {:.0f} s at the earliest",
                       refusedForRange, options.maxPeersPerRange, refusedForReserve, reserve, AddressText(address),
                       peers.size(), refusalStretch);
            refusalsTold = now;
            refusedForRange = refusedForReserve = 0;
        }
        return admitted;
    }
    static constexpr double refusalStretch = 10;

    /// The peer that has sat longest alone and silent, in no room or in one where nobody else ever came, past the
    /// while that a player waits for his company; none when no peer has. A peer that still talks, as a game waiting
    /// in its lobby pings, is no loner.
    Peer* OldestLoner() {
        const double now = Now();
        Peer* oldest = nullptr;
        for (auto& [key, peer] : peers) {
            const bool alone = !peer.room || (!peer.room->played && peer.room->members.size() <= 1);
            if (!peer.dropping && alone && now - peer.heard >= options.idleLoneSeconds &&
                (!oldest || peer.heard < oldest->heard))
                oldest = &peer;
        }
        return oldest;
    }
    /// Lets a lone peer go to make room, told once a stretch with how many went.
    void LetGo(Peer& loner) {
        loner.dropping = true;
        toDrop.push_back(loner.peer);
        DropMarked();
        ++lonersLetGo;
        const double now = Now();
        if (now - lonersTold >= refusalStretch) {
            LogWarning("relay: let {} peers go that sat alone for {:.0f} s or more where nobody played, as the "
                       "connections ran short; {} peers are here; told again in {:.0f} s at the earliest",
                       lonersLetGo, options.idleLoneSeconds, peers.size(), refusalStretch);
            lonersTold = now;
            lonersLetGo = 0;
        }
    }
    /// Keeps a few of the transport's slots free for whoever comes next, while lone peers can make way: past the
    /// slots kept for new addresses the transport itself would turn every newcomer away, unseen.
    void KeepSlotsFree() {
        const std::size_t spare = std::max<std::size_t>(1, std::min(options.reservedPeers, options.maxPeers / 4) / 4);
        std::size_t busy = 0;
        for (std::size_t i = 0; i < host->peerCount; ++i)
            busy += host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
        for (std::size_t free = host->peerCount - busy; free < spare; ++free) {
            Peer* loner = OldestLoner();
            if (!loner)
                break;
            LetGo(*loner);
        }
    }
    /// Each peer may begin messages up to its own bound, and no further than half of what the process still has
    /// room for; near the bound, as much as one message of the wire. The transport takes no more pieces from a peer
    /// that holds this much already.
    void LimitWaiting() {
        const std::size_t room = options.maxMemory > Held() ? options.maxMemory - Held() : 0;
        host->maximumWaitingData = std::max(wire::maxDatagram, std::min(options.maxReassemblyPerPeer, room / 2));
    }
    std::size_t lonersLetGo = 0;
    double lonersTold = -1e9;

    void Connect(ENetPeer* peer) {
        if (!Admits(peer)) {
            enet_peer_disconnect_now(peer, 0);
            return;
        }
        ++byAddress[peer->address.host];
        ++byRange[RangeOf(peer->address.host)];
        const std::uint32_t ms = UnacknowledgedLimit(options.dropTimeout);
        enet_peer_timeout(peer, 32, ms, ms);
        // The transport sends each peer a keep-alive when it has heard nothing for the interval; peers that came
        // together would have theirs fall due together, a lump of a datagram each, so each peer's interval differs a
        // little from the others' and their keep-alives drift apart over the first few.
        const double spread = std::fmod(static_cast<double>(connections++) * 0.618034, 1.0);
        enet_peer_ping_interval(peer, static_cast<enet_uint32>(double{ENET_PEER_PING_INTERVAL} * (0.8 + 0.4 * spread)));
        // The transport thins out unreliable messages when round trips swing; a relay that answers at the end of
        // its tick swings them by the tick itself, which is no sign of a crowded line, so every pose is kept: on the
        // way to the peer, and, as the transport tells the peer to, on its way here.
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION,
                                     0);
        const double now = Now();
        peers[peer] = {.peer = peer,
                       .tokens = options.messageBurst,
                       .refilled = now,
                       .heard = now,
                       .account = std::unique_ptr<Account, Account::Close>(new Account{.total = &queuedBytes}),
                       .address = peer->address.host,
                       .range = RangeOf(peer->address.host)};
    }

    /// A player pings every second, so one that has been silent for the drop limit is gone: its machine died or its
    /// line went down.
    void DropSilentPeers() {
        TellLeftOut();
        const double now = Now();
        if (now < nextSilenceCheck)
            return;
        nextSilenceCheck = now + std::clamp(options.dropTimeout / 20.0, 0.0, 0.25);
        // A peer that only ever begins messages sends nothing that the relay handles, so it is counted here too.
        CountReassembly();
        for (auto it = peers.begin(); it != peers.end();) {
            if (now - it->second.heard <= options.dropTimeout) {
                ++it;
                continue;
            }
            Tell("relay: peer {} has not been heard for {:.0f} s and is given up", it->second.id,
                 now - it->second.heard);
            Leave(it->second);
            DiscardHeld(it->second);
            Forget(it->second);
            ENetPeer* gone = it->second.peer;
            it = peers.erase(it);
            enet_peer_reset(gone);
        }
        KeepSlotsFree();
    }

    void Leave(Peer& peer) {
        Room* room = std::exchange(peer.room, nullptr);
        if (!room)
            return;
        std::erase(room->members, &peer);
        if (room->members.empty()) {
            recordBytes -= room->recordBytes;
            rooms.erase(room->name);
            return;
        }
        room->departed[peer.id] = Now();
        ToAll(*room, wire::PlayerLeft{peer.id});
        if (room->master == peer.id) {
            room->master = room->members.front()->id;
            ToAll(*room, wire::Master{room->master});
        }
        // What the leaver held goes on under the master.
        for (auto& [id, record] : room->objects) {
            if (room->Has(record.spawn.stateAuthority))
                continue;
            record.spawn.stateAuthority = room->master;
            ToAll(*room, wire::Authority{id, room->master});
        }
    }

    void Handle(const ENetEvent& event) {
        // The transport hands on what a take brought only after the take, so which of a sender's datagrams brought a
        // message is not known: its own delay counts from the first, which can only make it longer, and a pose's
        // tick from the last, which never makes it shorter.
        const auto arrivals = batch->ArrivalFrom(event.peer->address.host, event.peer->address.port);
        const double now = arrivals ? 0 : Now();
        cause = arrivals ? arrivals->first : now;
        tickFrom = arrivals ? arrivals->last : now;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: Connect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (const auto found = peers.find(event.peer); found != peers.end()) {
                Leave(found->second);
                DiscardHeld(found->second);
                Forget(found->second);
                peers.erase(found);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (const auto found = peers.find(event.peer); found != peers.end()) {
                found->second.heard = Now();
                Receive(found->second, std::span(event.packet->data, event.packet->dataLength),
                        (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
                CountReassembly(found->second);
            }
            enet_packet_destroy(event.packet);
            DropOverBounds();
            break;
        default: break;
        }
    }

    void Receive(Peer& from, std::span<std::uint8_t> bytes, bool reliable) {
        ++stats.messagesIn;
        if (!TakeToken(from))
            return Drop(from, "over the rate limit");
        std::string whyNot;
        std::optional<wire::Envelope> envelope = wire::Decode(bytes, &whyNot);
        if (!envelope)
            return Drop(from, whyNot);
        if (envelope->sender != 0 && envelope->sender != from.id)
            return Drop(from, fmt::format("forged sender {}", envelope->sender));
        std::visit([&](auto& m) { Handle(from, m, bytes, reliable); }, envelope->message);
    }

    void Handle(Peer& from, wire::Join& m, std::span<std::uint8_t>, bool) {
        if (from.room)
            return Drop(from, "already in a room");
        if (m.room.empty())
            return SendTo(from, wire::Refused{wire::ShutdownReason::Error, "a room needs a name"});
        auto [found, made] = rooms.try_emplace(m.room);
        Room& room = found->second;
        if (made) {
            room.name = m.room;
            room.created = Now();
            room.maxPlayers = static_cast<std::uint8_t>(std::clamp<std::size_t>(m.maxPlayers, 1, options.maxRoomSize));
            room.flags = m.flags;
            room.properties = m.properties;
        } else if (!room.flags.open) {
            return SendTo(from, wire::Refused{wire::ShutdownReason::GameClosed, "the room is closed"});
        } else if (room.members.size() >= room.maxPlayers) {
            return SendTo(from, wire::Refused{wire::ShutdownReason::GameIsFull, "the room is full"});
        } else if (m.properties.contains("mode") && room.properties.contains("mode") &&
                   m.properties.at("mode") != room.properties.at("mode")) {
            return SendTo(from,
                          wire::Refused{wire::ShutdownReason::IncompatibleConfiguration, "the room runs another mode"});
        }
        const std::optional<std::uint32_t> id = NewPlayerId(room);
        if (!id)
            return SendTo(from, wire::Refused{wire::ShutdownReason::GameIsFull,
                                              "the room has had too many players of late; try again in a moment"});
        from.id = *id;
        from.room = &room;
        room.members.push_back(&from);
        room.played = room.played || room.members.size() > 1;
        if (!room.master)
            room.master = from.id;
        wire::Welcome welcome{from.id, room.master, Now() - room.created, room.flags, room.properties, {}};
        for (const Peer* member : room.members)
            welcome.players.push_back(member->id);
        SendTo(from, welcome);
        for (auto& [id, record] : room.objects) {
            SendTo(from, record.spawn, id >> 20);
            if (record.pose)
                SendTo(from, *record.pose, false);
        }
        ToOthers(room, &from, wire::Encode(wire::PlayerJoined{from.id}), true);
    }

    void Handle(Peer& from, wire::Ping& m, std::span<std::uint8_t>, bool) {
        SendTo(from, wire::Encode(wire::Pong{m.sentAt, from.room ? Now() - from.room->created : 0}), false);
    }

    /// Everything else needs a room.
    template <class M>
    void Handle(Peer& from, M& m, std::span<std::uint8_t> bytes, bool reliable) {
        if (!from.room)
            return Drop(from, "not in a room");
        Room& room = *from.room;
        wire::StampSender(bytes, from.id);
        if constexpr (std::is_same_v<M, wire::Master>) {
            if (from.id != room.master)
                return Drop(from, "only the master hands its role on");
            if (!room.Has(m.player))
                return Drop(from, "the new master is not in the room");
            room.master = m.player;
            ToAll(room, wire::Master{m.player});
        } else if constexpr (std::is_same_v<M, wire::RoomUpdate>) {
            if (from.id != room.master)
                return Drop(from, "only the master changes the room");
            room.flags = m.flags;
            room.properties = m.properties;
            ToOthers(room, &from, bytes, true);
        } else if constexpr (std::is_same_v<M, wire::Spawn>) {
            if (m.object >> 20 != from.id || m.stateAuthority != from.id || room.objects.contains(m.object))
                return Drop(from, fmt::format("a spawn of object {} that is not its own", m.object));
            if (m.inputAuthority != 0 && m.inputAuthority != from.id)
                return Drop(from,
                            fmt::format("a spawn of object {} for the input of player {}", m.object, m.inputAuthority));
            ObjectRecord record{std::move(m), std::nullopt};
            const std::size_t size = record.Bytes();
            if (!MayKeep(from, room, size))
                return;
            room.objects.emplace(record.spawn.object, std::move(record));
            Kept(room, 0, size);
            ToOthers(room, &from, bytes, true);
        } else if constexpr (std::is_same_v<M, wire::Despawn> || std::is_same_v<M, wire::State> ||
                             std::is_same_v<M, wire::Pose>) {
            const auto found = room.objects.find(m.object);
            if (found == room.objects.end())
                return Drop(from, fmt::format("object {} does not exist", m.object));
            if (found->second.spawn.stateAuthority != from.id)
                return Drop(from, fmt::format("a write to object {} without its authority", m.object));
            const std::size_t before = found->second.Bytes();
            if constexpr (std::is_same_v<M, wire::Despawn>) {
                room.objects.erase(found);
                Kept(room, before, 0);
            } else if constexpr (std::is_same_v<M, wire::State>) {
                auto& values = found->second.spawn.values;
                if (!MayKeep(from, room, Growth(values, m.values)))
                    return;
                for (wire::Value& value : m.values) {
                    const auto same = std::find_if(values.begin(), values.end(),
                                                   [&](const wire::Value& held) { return held.key == value.key; });
                    if (same != values.end())
                        same->bytes = std::move(value.bytes);
                    else if (values.size() < wire::maxEntries)
                        values.push_back(std::move(value));
                }
                Kept(room, before, found->second.Bytes());
            } else {
                auto& pose = found->second.pose;
                if (!MayKeep(from, room, bytes.size() - std::min(bytes.size(), pose ? pose->size() : 0)))
                    return;
                if (pose)
                    pose->assign(bytes.begin(), bytes.end());
                else
                    pose.emplace(bytes.begin(), bytes.end());
                Kept(room, before, found->second.Bytes());
            }
            ToOthers(room, &from, bytes, reliable);
        } else if constexpr (std::is_same_v<M, wire::Call>) {
            const auto found = room.objects.find(m.object);
            if (found == room.objects.end())
                return Drop(from, fmt::format("a call to object {}, which does not exist", m.object));
            if (m.receivers != wire::Receivers::StateAuthority)
                return ToOthers(room, &from, bytes, true);
            for (Peer* member : room.members)
                if (member->id == found->second.spawn.stateAuthority && member != &from)
                    SendTo(*member, bytes, true);
        } else if constexpr (std::is_same_v<M, wire::Authority>) {
            const auto found = room.objects.find(m.object);
            if (found == room.objects.end())
                return Drop(from, fmt::format("object {} does not exist", m.object));
            auto& holder = found->second.spawn.stateAuthority;
            if (holder == from.id)
                return;
            // Only what nobody present holds changes hands, and only to the master: a player's own objects stay
            // its own, whoever asks.
            if (room.Has(holder))
                return Drop(from, fmt::format("object {} is held by {}", m.object, holder));
            if (from.id != room.master)
                return Drop(from, fmt::format("object {} is taken over by the master", m.object));
            holder = from.id;
            ToAll(room, wire::Authority{m.object, from.id});
        } else {
            Drop(from, "a message that only the relay sends");
        }
    }
};

RelayServer::RelayServer(RelayOptions options) : impl(std::make_unique<Impl>()) {
    impl->options = std::move(options);
}
RelayServer::~RelayServer() = default;

bool RelayServer::Open(std::string* whyNot) {
    InitializeTransport();
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, impl->options.host.c_str()) != 0) {
        if (whyNot)
            *whyNot = fmt::format("'{}' is not an address", impl->options.host);
        return false;
    }
    address.port = impl->options.port;
    impl->host = enet_host_create(&address, impl->options.maxPeers, 2, 0, 0);
    if (!impl->host) {
        if (whyNot)
            *whyNot = fmt::format("{}:{} cannot be bound", impl->options.host, impl->options.port);
        return false;
    }
    // A tick's worth of datagrams waits in the socket while the relay sleeps; as much room as the system gives.
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    // The transport refuses the connection request itself, so that half-open ones count too.
    impl->host->duplicatePeers = std::max<std::size_t>(1, impl->options.maxPeersPerAddress);
    // It refuses the first piece of a message far longer than the wire allows, which it would otherwise hold whole at
    // once (one a little too long still arrives, to be refused and logged as such), and takes no more pieces from a
    // peer that holds its bound of begun messages.
    impl->host->maximumPacketSize = 2 * wire::maxDatagram;
    impl->host->maximumWaitingData = std::max<std::size_t>(wire::maxDatagram, impl->options.maxReassemblyPerPeer);
    impl->batch.emplace(impl->host->socket);
    return true;
}

std::uint16_t RelayServer::Port() const {
    return impl->host ? impl->host->address.port : 0;
}

void RelayServer::Service(int waitMs) {
    if (!impl->host)
        return;
    int wait = waitMs;
    // The thread that serves the relay wakes every few tenths of a millisecond for a short burst; beside programs
    // that keep a processor busy, the system's usual turns would hold each wake back by one of theirs.
    static thread_local bool askedForShortTurns = false;
    if (!std::exchange(askedForShortTurns, true))
        AskForShortTurns(relayTurn);
    impl->waits.Note(Now(), false);
    if (impl->options.tick > 0) {
        // Peers send out of step, so waking for each datagram would cost a wake-up and a pass over every peer for
        // each. The relay sleeps until something held falls due instead, meanwhile what arrives gathers in the
        // socket, and then takes it all at once.
        const double wake = impl->NextWake(Now() + waitMs / 1000.0);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, wake - Now())));
        wait = 0;
    }
    impl->waits.Note(Now(), true);
    const DatagramBatch::Scope gathered(*impl->batch);
    impl->LimitWaiting();
    impl->Take(wait);
    // What peers began meanwhile is counted at once while the relay is near its bound: messages that are begun and
    // never finished bring no event of their own, and many peers could each begin up to their bound before the
    // next pass counted them.
    if (impl->Held() > impl->options.maxMemory / 2)
        impl->CountReassemblyAgain();
    impl->DropSilentPeers();
    impl->DropOverBounds();
    // Each recipient's held messages go together once the first of them has waited nearly a tick; so what comes
    // for it within the tick shares one datagram, and nothing waits longer than a tick.
    impl->SendDue();
}

void RelayServer::ResetOwnDelays() {
    if (impl->batch)
        impl->batch->ResetOwnDelays();
}

RelayServer::Stats RelayServer::GetStats() const {
    Stats stats = impl->stats;
    stats.rooms = impl->rooms.size();
    stats.peers = impl->peers.size();
    stats.queuedBytes = impl->queuedBytes;
    stats.recordBytes = impl->recordBytes;
    stats.reassemblyBytes = impl->reassemblyBytes;
    if (impl->batch) {
        const DelayCounts ownDelays = impl->batch->OwnDelays();
        stats.ownDelayP50 = ownDelays.Percentile(0.5);
        stats.ownDelayP99 = ownDelays.Percentile(0.99);
        stats.ownDelayCount = ownDelays.total;
        const DatagramBatch::Counts counts = impl->batch->GetCounts();
        stats.datagramsOut = counts.sent;
        stats.sendCalls = counts.sendCalls;
        stats.datagramsIn = counts.received;
        stats.receiveCalls = counts.receiveCalls;
    }
    return stats;
}

NicenessSet RunAtNiceness(int niceness) {
    NicenessSet result;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness) != 0) {
        result.whyNot = std::strerror(errno);
        return result;
    }
    result.set = true;
    int grouping = 0;
    std::ifstream("/proc/sys/kernel/sched_autogroup_enabled") >> grouping;
    const int group = open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
    if (grouping == 0 || group < 0) {
        // No grouping by session: the thread's niceness counts against every other thread of the machine.
        result.machineWide = true;
    } else if (getsid(0) != getpid()) {
        result.whyNot = "the process shares its session with others, whose share it leaves alone";
    } else {
        const std::string text = std::to_string(niceness);
        if (write(group, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
            result.machineWide = true;
        else
            result.whyNot = std::string("its session's share: ") + std::strerror(errno);
    }
    if (group >= 0)
        close(group);
    return result;
}

} // namespace engine
