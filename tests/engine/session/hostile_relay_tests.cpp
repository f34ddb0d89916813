// A relay under peers that break its rules on purpose: raw links that send what the game never would, or that stop
// reading. Every test of this file carries the label "hostile" too.

#include "raw_peer.h"

namespace engine {
namespace {

class HostileRelay : public SessionTest {
protected:
    /// A call of nearly the largest size, to an object of the sender's own.
    static wire::Call BigCall(std::uint32_t object) {
        return {.object = object, .receivers = wire::Receivers::Others, .payload = std::vector<std::uint8_t>(50000)};
    }
    static std::uint32_t FirstObjectOf(const RawPeer& peer) { return peer.id << 20 | 1; }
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
        ASSERT_TRUE(speaker.Connect() && reader.Connect());
        ASSERT_TRUE(Is<wire::Welcome>(speaker.Join()));
        ASSERT_TRUE(Is<wire::Welcome>(reader.Join()));
        speaker.Send(
            wire::Spawn{.object = FirstObjectOf(speaker), .templatePath = "Net/Racer", .stateAuthority = speaker.id});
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
    ASSERT_TRUE(speaker.Connect() && reader.Connect() && player.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(speaker.Join("flood")));
    ASSERT_TRUE(Is<wire::Welcome>(reader.Join("flood")));
    ASSERT_TRUE(Is<wire::Welcome>(player.Join("match")));
    speaker.Send(
        wire::Spawn{.object = FirstObjectOf(speaker), .templatePath = "Net/Racer", .stateAuthority = speaker.id});
    for (int i = 0; i < 10; ++i)
        speaker.Send(BigCall(FirstObjectOf(speaker)));
    // The speaker's transport sends what exceeds its window as the relay acknowledges it.
    ASSERT_TRUE(RunUntilReally(
        [&] {
            (void)speaker.link->Poll();
            return relay.Stats().queuedBytes >= 500'000;
        },
        5))
        << relay.Stats().queuedBytes;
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
