// A relay under peers that break its rules on purpose: raw links that send what the game never would, or that stop
// reading. Every test of this file carries the label "hostile" too.

#include "raw_peer.h"

#include <dlfcn.h>
#include <enet/enet.h>

namespace engine {
namespace {

class Knocker;

class HostileRelay : public SessionTest {
protected:
    /// A call of nearly the largest size, to an object of the sender's own.
    static wire::Call BigCall(std::uint32_t object) {
        return {.object = object, .receivers = wire::Receivers::Others, .payload = std::vector<std::uint8_t>(50000)};
    }
    static std::uint32_t FirstObjectOf(const RawPeer& peer) { return peer.id << 20 | 1; }

    /// Two members of `room`: a speaker, whose first object stands in it, and a reader.
    static void JoinPair(RawPeer& speaker, RawPeer& reader, const std::string& room = "room") {
        ASSERT_TRUE(speaker.Connect() && reader.Connect());
        ASSERT_TRUE(Is<wire::Welcome>(speaker.Join(room)));
        ASSERT_TRUE(Is<wire::Welcome>(reader.Join(room)));
        speaker.Send(
            wire::Spawn{.object = FirstObjectOf(speaker), .templatePath = "Net/Racer", .stateAuthority = speaker.id});
    }

    /// Whether the relay comes to hold `bytes` queued for readers: the speaker's transport sends what exceeds its
    /// window as the relay acknowledges it.
    bool QueuesAtLeast(RelayThread& relay, RawPeer& speaker, std::size_t bytes) {
        return RunUntilReally(
            [&] {
                (void)speaker.link->Poll();
                return relay.Stats().queuedBytes >= bytes;
            },
            5);
    }

    /// `times` more connections that only connect, from `from`, to the relay on `port`.
    void Knock(std::uint16_t port, const std::string& from, int times = 1);
    /// Serves each connection of the crowd once.
    void ServeCrowd();
    /// Whether the relay comes to hold `peers` connections while the crowd is served.
    bool CrowdSettlesAt(RelayThread& relay, std::size_t peers);

    std::vector<std::unique_ptr<Knocker>> crowd;
};

/// The transport's functions, from the library that the relay has loaded. The test does not link the library
/// itself, which would put its socket calls ahead of the relay's own batched ones.
struct Transport {
    template <class Function>
    static Function* Find(const char* name) {
        auto* found = reinterpret_cast<Function*>(dlsym(RTLD_DEFAULT, name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    decltype(&enet_host_create) hostCreate = Find<decltype(enet_host_create)>("enet_host_create");
    decltype(&enet_host_destroy) hostDestroy = Find<decltype(enet_host_destroy)>("enet_host_destroy");
    decltype(&enet_host_connect) hostConnect = Find<decltype(enet_host_connect)>("enet_host_connect");
    decltype(&enet_host_service) hostService = Find<decltype(enet_host_service)>("enet_host_service");
    decltype(&enet_host_flush) hostFlush = Find<decltype(enet_host_flush)>("enet_host_flush");
    decltype(&enet_address_set_host_ip) setHostIp =
        Find<decltype(enet_address_set_host_ip)>("enet_address_set_host_ip");
    decltype(&enet_packet_create) packetCreate = Find<decltype(enet_packet_create)>("enet_packet_create");
    decltype(&enet_packet_destroy) packetDestroy = Find<decltype(enet_packet_destroy)>("enet_packet_destroy");
    decltype(&enet_peer_queue_outgoing_command) queueCommand =
        Find<decltype(enet_peer_queue_outgoing_command)>("enet_peer_queue_outgoing_command");
};

/// A connection that begins long messages and never finishes them: it sends only the first piece of each, which the
/// transport takes as the start of a message of `total` bytes, and would hold whole from then on.
class Beginner {
public:
    /// From `from`, any of 127.x.y.z, or from wherever the system puts it.
    explicit Beginner(std::uint16_t port, const std::string& from = {}) {
        ENetAddress own{};
        if (!from.empty())
            enet.setHostIp(&own, from.c_str());
        host = enet.hostCreate(from.empty() ? nullptr : &own, 1, 2, 0, 0);
        ENetAddress relay{};
        enet.setHostIp(&relay, "127.0.0.1");
        relay.port = port;
        peer = enet.hostConnect(host, &relay, 2, wire::version);
    }
    ~Beginner() { enet.hostDestroy(host); }
    Beginner(const Beginner&) = delete;
    Beginner& operator=(const Beginner&) = delete;

    bool Connect() {
        return Serve([&](const ENetEvent& event) { return event.type == ENET_EVENT_TYPE_CONNECT; }, 2);
    }
    /// Whether the relay let this connection go within `seconds`.
    bool DroppedWithin(float seconds) {
        return Serve([&](const ENetEvent& event) { return event.type == ENET_EVENT_TYPE_DISCONNECT; }, seconds);
    }

    /// Sends the first of the pieces of `count` messages of `total` bytes each, in pieces of `piece` bytes.
    void Begin(int count, std::uint32_t total, enet_uint16 piece = 1000) {
        for (int i = 0; i < count; ++i) {
            ENetProtocol command{};
            command.header.command = static_cast<enet_uint8>(static_cast<int>(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT) |
                                                             static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
            command.header.channelID = 0;
            command.sendFragment.startSequenceNumber =
                ENET_HOST_TO_NET_16(static_cast<enet_uint16>(peer->channels[0].outgoingReliableSequenceNumber + 1));
            command.sendFragment.dataLength = ENET_HOST_TO_NET_16(piece);
            command.sendFragment.fragmentCount = ENET_HOST_TO_NET_32((total + piece - 1) / piece);
            command.sendFragment.fragmentNumber = 0;
            command.sendFragment.totalLength = ENET_HOST_TO_NET_32(total);
            command.sendFragment.fragmentOffset = 0;
            ENetPacket* packet = enet.packetCreate(nullptr, piece, ENET_PACKET_FLAG_RELIABLE);
            enet.queueCommand(peer, &command, packet, 0, piece);
        }
        enet.hostFlush(host);
    }

private:
    template <class Wanted>
    bool Serve(Wanted wanted, float seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        ENetEvent event;
        while (std::chrono::steady_clock::now() < until)
            while (enet.hostService(host, &event, 5) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet.packetDestroy(event.packet);
                if (wanted(event))
                    return true;
            }
        return false;
    }

    Transport enet;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

TEST_F(HostileRelay, DropsAReaderThatFallsBehindAndStaysWithinItsMemory) {
    // A member who stops reading while another speaks: first over its own queue's bound, then over the process's.
    struct Case {
        const char* bound;
        RelayOptions options;
    };
    const Case cases[] = {
        {"per peer", {.maxQueuedPerPeer = 256 << 10}},
        {"in all", {.maxQueuedPerPeer = 64 << 20, .maxRoomRecord = 64 << 10, .maxMemory = 512 << 10}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bound);
        RelayThread relay(test.options);
        RawPeer speaker(relay.port);
        RawPeer reader(relay.port);
        ASSERT_NO_FATAL_FAILURE(JoinPair(speaker, reader));
        // 10 MB at the peer's full rate, which the reader never acknowledges.
        std::size_t mostQueued = 0;
        for (int i = 0; i < 200; ++i) {
            speaker.Send(BigCall(FirstObjectOf(speaker)));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            mostQueued = std::max(mostQueued, relay.Stats().queuedBytes);
        }
        const std::uint32_t readerId = reader.id;
        EXPECT_TRUE(speaker
                        .Await(
                            [&](const SessionLink::Arrival& arrival) {
                                const auto envelope = wire::Decode(arrival.data);
                                const auto* left =
                                    envelope ? std::get_if<wire::PlayerLeft>(&envelope->message) : nullptr;
                                return left && left->player == readerId;
                            },
                            5)
                        .has_value())
            << "the slow reader leaves the room";
        EXPECT_LT(mostQueued, std::min(test.options.maxQueuedPerPeer, test.options.maxMemory) + 128 * 1024);
        EXPECT_TRUE(RunUntilReally([&] { return relay.Stats().peers == 1; }, 5));
        EXPECT_TRUE(log.Contains("is dropped"));
        log.Take(LogLevel::Warning);
    }
}

TEST_F(HostileRelay, APlayerElsewhereIsNotDroppedForTheMemoryThatAFloodHolds) {
    // A flood in one room fills the process's bound to just below it; a player in another room then spawns, which
    // grows its room's record past the bound. The flood's reader goes, and the player stays.
    RelayThread relay(RelayOptions{.maxQueuedPerPeer = 64 << 20, .maxRoomRecord = 256 << 10, .maxMemory = 512 << 10});
    RawPeer speaker(relay.port);
    RawPeer reader(relay.port);
    RawPeer player(relay.port);
    ASSERT_NO_FATAL_FAILURE(JoinPair(speaker, reader, "flood"));
    ASSERT_TRUE(player.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(player.Join("match")));
    for (int i = 0; i < 9; ++i)
        speaker.Send(BigCall(FirstObjectOf(speaker)));
    ASSERT_TRUE(QueuesAtLeast(relay, speaker, 450'000)) << relay.Stats().queuedBytes;
    ASSERT_EQ(relay.Stats().peers, 3u);

    player.Send(wire::Spawn{.object = FirstObjectOf(player),
                            .templatePath = "Net/Racer",
                            .stateAuthority = player.id,
                            .values = {{.key = 1, .bytes = std::vector<std::uint8_t>(60'000)}}});
    EXPECT_TRUE(RunUntilReally([&] { return relay.Stats().peers == 2; }, 5));
    EXPECT_FALSE(player.DisconnectedWithin(1)) << "the player who spoke within its bounds stays";
    EXPECT_GT(relay.Stats().recordBytes, 60'000u) << "and its room keeps its object";
    EXPECT_LE(relay.Stats().queuedBytes + relay.Stats().recordBytes, 512u << 10);
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, CountsWhatAPeerBeginsAndDropsOneThatBeginsTooMuch) {
    // Messages begun and never finished: each costs its sender a datagram and would cost the relay the whole
    // message. Past its own bound the sender goes; a message longer than the wire allows is refused from its first
    // piece; and many senders each within their bounds cannot take the relay past its own, while a player elsewhere
    // plays on.
    RelayThread relay(RelayOptions{.maxReassemblyPerPeer = 256 << 10, .maxMemory = 600 << 10});
    RawPeer player(relay.port);
    ASSERT_TRUE(player.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(player.Join("match")));

    Beginner greedy(relay.port);
    ASSERT_TRUE(greedy.Connect());
    greedy.Begin(8, 60'000);
    EXPECT_TRUE(greedy.DroppedWithin(3)) << "one that begins more than its bound goes";

    Beginner huge(relay.port);
    ASSERT_TRUE(huge.Connect());
    huge.Begin(4, 30'000'000);
    EXPECT_FALSE(huge.DroppedWithin(0.5));
    EXPECT_LT(relay.Stats().reassemblyBytes, 64u << 10) << "a message longer than the wire allows is not begun";

    // Four that each begin 180 kB, within their own bound, would hold more than the relay may in all: one goes, of the
    // six peers.
    std::vector<std::unique_ptr<Beginner>> many;
    for (int i = 0; i < 4; ++i) {
        many.push_back(std::make_unique<Beginner>(relay.port));
        ASSERT_TRUE(many.back()->Connect());
        many.back()->Begin(3, 60'000);
    }
    std::size_t most = 0;
    ASSERT_TRUE(RunUntilReally(
        [&] {
            const auto stats = relay.Stats();
            most = std::max(most, stats.reassemblyBytes);
            return stats.peers <= 5;
        },
        5))
        << relay.Stats().peers << " peers, " << relay.Stats().reassemblyBytes << " bytes begun";
    EXPECT_LE(most, 600u << 10) << "what is begun past the bound is dropped as it is counted";
    EXPECT_FALSE(player.DisconnectedWithin(1)) << "the player who sent nothing of the kind stays";
    EXPECT_TRUE(log.Contains("not finished"));
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, BegunMessagesOfACrowdKeepToTheBoundAndCostAPairNoPlayer) {
    // A pair plays, its reader a little behind: what waits for him is more than any one stranger holds. Strangers
    // from addresses of their own then each begin messages within their bound, together far past the relay's.
    RelayThread relay(RelayOptions{.maxReassemblyPerPeer = 256 << 10, .maxMemory = 600 << 10});
    RawPeer speaker(relay.port);
    RawPeer reader(relay.port);
    ASSERT_NO_FATAL_FAILURE(JoinPair(speaker, reader, "match"));
    for (int i = 0; i < 3; ++i)
        speaker.Send(BigCall(FirstObjectOf(speaker)));
    ASSERT_TRUE(QueuesAtLeast(relay, speaker, 140'000)) << relay.Stats().queuedBytes;

    std::vector<std::unique_ptr<Beginner>> crowd;
    for (int i = 1; i <= 8; ++i) {
        crowd.push_back(std::make_unique<Beginner>(relay.port, fmt::format("127.0.{}.1", i)));
        ASSERT_TRUE(crowd.back()->Connect());
    }
    for (auto& stranger : crowd)
        stranger->Begin(2, 60'000);
    std::size_t most = 0;
    ASSERT_TRUE(RunUntilReally(
        [&] {
            const auto stats = relay.Stats();
            most = std::max(most, stats.reassemblyBytes + stats.queuedBytes + stats.recordBytes);
            return log.Contains("holds more than it may");
        },
        5));
    for (int i = 0; i < 100; ++i) {
        const auto stats = relay.Stats();
        most = std::max(most, stats.reassemblyBytes + stats.queuedBytes + stats.recordBytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(most, (600u << 10) + (64u << 10)) << "what is begun is counted before it goes past the bound";
    // The pair plays on: the reader catches up and hears the speaker.
    EXPECT_FALSE(reader.DisconnectedWithin(1)) << "the strangers go, not the player who is behind";
    EXPECT_FALSE(speaker.DisconnectedWithin(0.2f));
    EXPECT_GE(relay.Stats().peers, 2u);
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, CountsWhatTinyMessagesCostItAndNotOnlyTheirBytes) {
    // Thousands of messages of a few bytes cost the relay far more than their bytes: the transport's packet and
    // command for each. Queued for a member who never reads, or begun and left unfinished behind one that never
    // ends, they are counted at that cost, so their peer goes at its bound, and a player elsewhere stays.
    RelayThread relay(RelayOptions{
        .messageRate = 1e6f, .messageBurst = 1e6f, .maxQueuedPerPeer = 256 << 10, .maxReassemblyPerPeer = 256 << 10});
    RawPeer player(relay.port);
    RawPeer speaker(relay.port);
    RawPeer reader(relay.port);
    ASSERT_TRUE(player.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(player.Join("match")));
    ASSERT_NO_FATAL_FAILURE(JoinPair(speaker, reader, "flood"));
    for (int i = 0; i < 5000; ++i)
        speaker.link->Send(wire::Encode(wire::Call{.object = FirstObjectOf(speaker),
                                                   .receivers = wire::Receivers::Others,
                                                   .payload = std::vector<std::uint8_t>(1)}),
                           true);
    speaker.link->Flush();
    // The speaker's transport sends what exceeds its window as the relay acknowledges it.
    EXPECT_TRUE(RunUntilReally(
        [&] {
            (void)speaker.link->Poll();
            return log.Contains("bytes wait for it");
        },
        10))
        << relay.Stats().queuedBytes << " bytes queued";

    Beginner beginner(relay.port);
    ASSERT_TRUE(beginner.Connect());
    beginner.Begin(20'000, 2, 1);
    EXPECT_TRUE(beginner.DroppedWithin(10)) << relay.Stats().reassemblyBytes << " bytes begun";
    EXPECT_TRUE(log.Contains("not finished"));
    EXPECT_FALSE(player.DisconnectedWithin(0.5));
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, DropsThePeerThatWouldMakeItsRoomKeepTooMuch) {
    RelayThread relay(RelayOptions{.maxRoomRecord = 200 << 10});
    RawPeer stayer(relay.port);
    RawPeer filler(relay.port);
    ASSERT_TRUE(stayer.Connect() && filler.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(stayer.Join()));
    ASSERT_TRUE(Is<wire::Welcome>(filler.Join()));
    for (std::uint32_t i = 1; i <= 10; ++i)
        filler.Send(wire::Spawn{.object = filler.id << 20 | i,
                                .templatePath = "Net/Racer",
                                .stateAuthority = filler.id,
                                .values = {{.key = 1, .bytes = std::vector<std::uint8_t>(50000)}}});
    EXPECT_TRUE(filler.DisconnectedWithin(3));
    EXPECT_LE(relay.Stats().recordBytes, 200u << 10);
    // Who did no wrong stays, and a late joiner's catch-up fits its queue.
    RawPeer late(relay.port);
    ASSERT_TRUE(late.Connect());
    EXPECT_TRUE(Is<wire::Welcome>(late.Join()));
    EXPECT_EQ(relay.Stats().peers, 2u);
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, LetsOneAddressHoldOnlyItsShareOfTheConnections) {
    RelayThread relay(RelayOptions{.maxPeersPerAddress = 3});
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>(relay.port));
        ASSERT_TRUE(peers.back()->Connect());
    }
    RawPeer extra(relay.port);
    EXPECT_FALSE(extra.Connect(1));
    // Once a slot of that address frees, the one that kept asking gets in.
    peers.front()->Close();
    EXPECT_TRUE(extra.Connect(3));
    EXPECT_TRUE(RunUntilReally([&] { return relay.Stats().peers == 3; }, 2));
}

/// A connection from an address of its own choosing on this machine (any of 127.x.y.z), which only connects.
class Knocker {
public:
    Knocker(std::uint16_t port, const std::string& from) {
        ENetAddress own{};
        enet.setHostIp(&own, from.c_str());
        host = enet.hostCreate(&own, 1, 2, 0, 0);
        EXPECT_TRUE(host) << from;
        ENetAddress relay{};
        enet.setHostIp(&relay, "127.0.0.1");
        relay.port = port;
        if (host)
            enet.hostConnect(host, &relay, 2, wire::version);
    }
    ~Knocker() {
        if (host)
            enet.hostDestroy(host);
    }
    Knocker(const Knocker&) = delete;
    Knocker& operator=(const Knocker&) = delete;

    /// Serves the connection once: whether it is up, as far as this end knows so far.
    bool Serve() {
        ENetEvent event;
        while (host && enet.hostService(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet.packetDestroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                up = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                up = false, refused = true;
        }
        return up;
    }

    bool up = false;
    bool refused = false;

private:
    Transport enet;
    ENetHost* host = nullptr;
};

void HostileRelay::Knock(std::uint16_t port, const std::string& from, int times) {
    for (int i = 0; i < times; ++i)
        crowd.push_back(std::make_unique<Knocker>(port, from));
}

void HostileRelay::ServeCrowd() {
    for (auto& knocker : crowd)
        knocker->Serve();
}

bool HostileRelay::CrowdSettlesAt(RelayThread& relay, std::size_t peers) {
    return RunUntilReally(
        [&] {
            ServeCrowd();
            return relay.Stats().peers == peers;
        },
        10);
}

TEST_F(HostileRelay, ACrowdOfAddressesLeavesRoomForANewPlayer) {
    // Sixteen addresses side by side in one range, then sixteen more in ranges of their own, each opening as many
    // connections as it may: the range keeps to its bound, the rest stop at the slots kept for new players, and a
    // player from a new address still gets in. The refusals take one line of the log.
    RelayThread relay(RelayOptions{.maxPeers = 64, .maxPeersPerAddress = 4, .maxPeersPerRange = 8, .reservedPeers = 8});
    for (int i = 1; i <= 16; ++i)
        Knock(relay.port, fmt::format("127.0.0.{}", i), 4);
    EXPECT_TRUE(CrowdSettlesAt(relay, 8)) << relay.Stats().peers << " peers from one range";
    // Each address's first connection, then as many more as each may have.
    for (int i = 1; i <= 16; ++i)
        Knock(relay.port, fmt::format("127.0.{}.1", i), 1);
    EXPECT_TRUE(CrowdSettlesAt(relay, 24)) << relay.Stats().peers;
    for (int i = 1; i <= 16; ++i)
        Knock(relay.port, fmt::format("127.0.{}.1", i), 3);
    EXPECT_TRUE(CrowdSettlesAt(relay, 56)) << relay.Stats().peers << " peers, of 64 slots with 8 kept";
    // Whatever the crowd still tries meanwhile, a new address gets in.
    Knocker newcomer(relay.port, "127.0.99.1");
    ASSERT_TRUE(RunUntilReally(
        [&] {
            ServeCrowd();
            return newcomer.Serve();
        },
        5));
    EXPECT_TRUE(RunUntilReally([&] { return relay.Stats().peers == 57; }, 5)) << relay.Stats().peers;
    const std::vector<std::string> lines = log.Take(LogLevel::Warning);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("refused") != std::string::npos; }),
              1)
        << fmt::format("{}", fmt::join(lines, "\n"));
}

TEST_F(HostileRelay, PeersThatSitAloneWhereNobodyPlaysMakeWayForARealPairWhenTheSlotsRunShort) {
    // Addresses in ranges of their own fill every slot within each bound, the kept ones too, each peer alone where
    // nobody plays; a pair from a new address then comes to play.
    RelayThread relay(RelayOptions{
        .maxPeers = 64, .maxPeersPerAddress = 4, .maxPeersPerRange = 8, .reservedPeers = 8, .idleLoneSeconds = 1});
    for (int range = 1; range <= 7; ++range)
        for (int address = 1; address <= 2; ++address)
            Knock(relay.port, fmt::format("127.0.{}.{}", range, address), 4);
    ASSERT_TRUE(CrowdSettlesAt(relay, 56)) << relay.Stats().peers;
    for (int range = 8; range <= 15; ++range)
        Knock(relay.port, fmt::format("127.0.{}.1", range));
    ASSERT_TRUE(CrowdSettlesAt(relay, 64)) << relay.Stats().peers << " peers in 64 slots";
    // A while later the lone ones make way, and the pair meets and plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    RawPeer first(relay.port);
    RawPeer second(relay.port);
    for (RawPeer* player : {&first, &second}) {
        ASSERT_TRUE(RunUntilReally(
            [&] {
                ServeCrowd();
                return player->Connect(0.2f);
            },
            10));
        ASSERT_TRUE(Is<wire::Welcome>(player->Join("match")));
    }
    for (int i = 0; i < 20; ++i)
        ServeCrowd();
    EXPECT_FALSE(first.DisconnectedWithin(0.5));
    EXPECT_FALSE(second.DisconnectedWithin(0.5));
    EXPECT_LE(relay.Stats().peers, 64u);
    EXPECT_TRUE(log.Contains("sat alone"));
    log.Take(LogLevel::Warning);
}

TEST_F(HostileRelay, ACrowdOfPeersEachWithinItsShareOfTheLogWritesItAtAPace) {
    // Sixteen peers outside any room each send what only a member may: each stays within the ten lines a second
    // that one peer may cost the log, and all together within what the relay writes in a second.
    RelayThread relay(RelayOptions{.logLinesPerSecond = 20});
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < 16; ++i) {
        crowd.push_back(std::make_unique<RawPeer>(relay.port));
        ASSERT_TRUE(crowd.back()->Connect());
    }
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 3; ++round)
        for (auto& peer : crowd)
            for (int i = 0; i < 12; ++i)
                peer->Send(wire::State{.object = 1});
    std::vector<std::string> lines;
    const auto told = [&](std::string_view part) {
        return std::count_if(lines.begin(), lines.end(),
                             [part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    // How many more there were is told in the next second.
    EXPECT_TRUE(RunUntilReally(
        [&] {
            for (std::string& line : log.Take(LogLevel::Warning))
                lines.push_back(std::move(line));
            return told("left out") > 0;
        },
        5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(told("dropped a message"), static_cast<long>(20 * (std::ceil(seconds) + 1)));
    EXPECT_GE(told("dropped a message"), 10);
}

TEST_F(HostileRelay, ChurnCannotUseUpARoomsPlayers) {
    RelayThread relay;
    RawPeer stayer(relay.port);
    ASSERT_TRUE(stayer.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(stayer.Join()));
    // The first to leave leaves an object behind, under the master: its id is never handed on while it lives.
    std::uint32_t keeper = 0;
    {
        RawPeer first(relay.port);
        ASSERT_TRUE(first.Connect());
        ASSERT_TRUE(Is<wire::Welcome>(first.Join()));
        keeper = first.id;
        first.Send(wire::Spawn{.object = FirstObjectOf(first), .templatePath = "Net/Racer", .stateAuthority = keeper});
        first.Close();
    }
    std::set<std::uint32_t> reused;
    std::set<std::uint32_t> seen;
    int welcomed = 0;
    while (welcomed < 4200) {
        // As many as the room holds beside the one who stays.
        std::vector<std::unique_ptr<RawPeer>> batch;
        for (int i = 0; i < 15; ++i)
            batch.push_back(std::make_unique<RawPeer>(relay.port));
        for (auto& peer : batch) {
            ASSERT_TRUE(peer->Connect());
            if (!Is<wire::Welcome>(peer->Join()))
                continue;
            ++welcomed;
            if (!seen.insert(peer->id).second)
                reused.insert(peer->id);
        }
        for (auto& peer : batch)
            peer->Close();
        // Let the relay see them go, so that the address keeps free slots.
        ASSERT_TRUE(RunUntilReally([&] { return relay.Stats().peers == 1; }, 5));
    }
    EXPECT_FALSE(reused.empty());
    EXPECT_FALSE(reused.contains(keeper));
    RawPeer latecomer(relay.port);
    ASSERT_TRUE(latecomer.Connect());
    EXPECT_TRUE(Is<wire::Welcome>(latecomer.Join())) << "a player still gets in after the churn";
}

TEST_F(HostileRelay, KeepsEachPlayersObjectsItsOwnAgainstTheMaster) {
    RelayThread relay;
    Session& master = MakePeer("Master");
    Session& player = MakePeer("Player");
    ASSERT_TRUE(StartAll({&master}, Options(SessionMode::Shared, relay.port)));
    ASSERT_TRUE(StartAll({&player}, Options(SessionMode::Shared, relay.port)));
    ASSERT_TRUE(master.IsMasterClient());
    const Ref<SessionObject> car = player.Spawn("Net/Racer", {}, {}, player.LocalPlayer());
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(master.FindObject(car->Id())); }, 5));

    // The master grabs the car and despawns it, and spawns an object that the other player would steer.
    const Ref<SessionObject> grabbed = master.FindObject(car->Id());
    grabbed->RequestStateAuthority();
    const std::size_t droppedBefore = relay.Stats().dropped;
    master.Spawn("Net/Racer", {}, {}, player.LocalPlayer());
    const Ref<SessionObject> marker = master.Spawn("Net/Racer", {}, {});
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(player.FindObject(marker->Id())); }, 5));
    EXPECT_TRUE(car->HasStateAuthority()) << "the car stays with its player";
    EXPECT_FALSE(grabbed->HasStateAuthority());
    EXPECT_EQ(player.Objects().size(), 2u) << "the spawn for the other player's input is refused";
    EXPECT_GE(relay.Stats().dropped, droppedBefore + 1);
    EXPECT_TRUE(log.Contains("is held by"));
    EXPECT_TRUE(log.Contains("for the input of player"));
    log.Take(LogLevel::Warning);
}

} // namespace
} // namespace engine
