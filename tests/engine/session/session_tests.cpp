/*
 * Runs game sessions against a real relay on loopback and checks what each peer ends up seeing.
 * The BothModes bodies run once with a lone peer and once with a guest in the host's room, the
 * guest's checks sitting behind Shared(). The later tests start a relay of their own, and where
 * timing or datagrams matter they speak wire messages to it through RawPeer and compare its Stats.
 * What should happen is polled for under a time limit, and what should not is given a set time to
 * show itself. Holding the relay in an inner block makes datagrams pile up in its socket until the
 * block ends.
 */
#include "engine/net/udp_socket.h"
#include "engine/session/internal/datagram_batch.h"
#include "raw_peer.h"
#include "session_fixture.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace engine {
namespace {

/// The same behaviour in both modes. In shared mode a second peer watches through a real relay on loopback.
class BothModes : public SessionTest, public ::testing::WithParamInterface<SessionMode> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (Shared())
            relay = std::make_unique<RelayThread>();
    }
    // The relay goes last, so that whatever the engine's teardown does with the peers still finds
    // it running.
    void TearDown() override {
        EngineTest::TearDown();
        relay.reset();
    }
    bool Shared() const { return GetParam() == SessionMode::Shared; }
    // Port 0 stands for having no relay, which is the case in single mode.
    std::uint16_t Port() const { return relay ? relay->port : 0; }

    /// The first peer, and in shared mode a second one in the same room.
    void StartPeers() {
        // The host is started and confirmed before the guest exists, so it is the one that makes
        // the room and becomes its master. Tests that change the room's settings or hand the
        // master role on count on that.
        host = &MakePeer("Host");
        ASSERT_TRUE(StartAll({host}, Options(GetParam(), Port())));
        if (Shared()) {
            guest = &MakePeer("Guest");
            ASSERT_TRUE(StartAll({guest}, Options(GetParam(), Port())));
            // Waiting for the host to count two players means that what a test does next through
            // the host happens with the guest already in the room.
            ASSERT_TRUE(RunUntilReally([&] { return host->Players().size() == 2; }, 5));
        }
    }

    // Spawns at (1, 2, 3), unrotated (the quaternion's first part is w), and sets `lives` to 5 in
    // the before-spawn step. Several tests compare against that position and that 5, so changing
    // either here changes what they must expect. Without `input` nobody is named as the input
    // authority.
    Ref<SessionObject> SpawnRacer(Session& peer, PlayerRef input = {}) {
        return peer.Spawn("Net/Racer", {1, 2, 3}, Quaternion(1, 0, 0, 0), input,
                          [](SessionObject& object) { object.Object().GetComponent<Racer>()->lives = 5; });
    }

    // Null in single mode; Port() and TearDown both allow for that.
    std::unique_ptr<RelayThread> relay;
    Session* host = nullptr;
    // Stays null in single mode, so each use has to come after a check of Shared(). Both pointers
    // refer to peers made by MakePeer and own nothing.
    Session* guest = nullptr;
};

TEST_P(BothModes, StartsWithItsNoticesInOrderAndOnALaterFrame) {
    Session& peer = MakePeer();
    std::vector<std::string> notices;
    peer.Connected.Add(&peer, [&] { notices.push_back("connected"); });
    peer.PlayerJoined.Add(&peer, [&](PlayerRef player) { notices.push_back("joined " + player.ToString()); });
    peer.Start(Options(GetParam(), Port()));
    // Checked with no frame in between: Start must return before a handler runs, so that a caller
    // may still add handlers after it.
    EXPECT_TRUE(notices.empty());
    ASSERT_TRUE(RunUntilReally([&] { return peer.IsRunning(); }, 10));
    const std::string joined = "joined " + peer.LocalPlayer().ToString();
    // The modes differ in order: through a relay the connection comes first and the player after
    // it, while alone the local player joins first. ElementsAre compares order and count, so a
    // notice given twice fails too.
    if (Shared())
        EXPECT_THAT(notices, ::testing::ElementsAre("connected", joined));
    else
        EXPECT_THAT(notices, ::testing::ElementsAre(joined, "connected"));
    EXPECT_TRUE(peer.IsMasterClient());
    EXPECT_EQ(peer.RoomProperties().at("mode"), "Race");
}

TEST_P(BothModes, SpawnsWithTheBeforeSpawnStepAndTheSameIdEverywhere) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host, host->LocalPlayer());
    ASSERT_TRUE(car);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    EXPECT_NE(car->Id(), 0u);
    EXPECT_TRUE(car->HasStateAuthority());
    EXPECT_TRUE(car->HasInputAuthority());
    EXPECT_EQ(racer->spawnedCalls, 1);
    // The component notes for itself, while it is being spawned, whether its values were already
    // there. Reading `lives` afterwards could not tell a value set before the spawn from one set
    // just after it.
    EXPECT_TRUE(racer->valuesAtSpawn) << "the before-spawn step runs before the object goes live";
    EXPECT_EQ(car->GetTransform().Position(), Vector3(1, 2, 3));
    if (Shared()) {
        // On gives the peer's own copy of the car's Racer and is empty until the spawn has reached
        // that peer, so it has to be polled before the copy is read.
        ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(*guest, *car)); }, 5));
        const Ref<Racer> copy = On(*guest, *car);
        EXPECT_EQ(copy->lives.Get(), 5);
        EXPECT_TRUE(copy->valuesAtSpawn) << "a copy starts with the spawner's values";
        EXPECT_FALSE(copy->HasStateAuthority());
        EXPECT_FALSE(copy->HasInputAuthority());
        EXPECT_EQ(copy->NetworkObject()->StateAuthority(), host->LocalPlayer());
    }
}

TEST_P(BothModes, DespawnsEverywhereButOnlyByItsAuthority) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    Ref<Racer> copy;
    if (Shared()) {
        // The assignment inside the condition keeps the copy that ended the wait, so that the
        // checks below follow that same object.
        ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(copy = On(*guest, *car)); }, 5));
        // The guest lacks the authority, so this logs one error and leaves its copy in place.
        guest->Despawn(*copy->NetworkObject());
        EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(copy);
    }
    host->Despawn(*car);
    // The id stops resolving at once, but the object itself goes with the next frame: `car` is
    // checked for emptiness only after RunFrames(1).
    EXPECT_FALSE(host->FindObject(car->Id()));
    RunFrames(1);
    EXPECT_FALSE(car);
    if (Shared()) {
        // The guest's copy goes when the despawn reaches it, which takes an unknown number of
        // frames, hence the wait.
        EXPECT_TRUE(RunUntilReally([&] { return !copy; }, 5));
    }
}

TEST_P(BothModes, RefusesTemplatesThatAreMissingOrNotNetworked) {
    StartPeers();
    // Each refusal gives back an empty reference and logs one error, two in all, and neither
    // leaves a half-made object in the session.
    EXPECT_FALSE(host->Spawn("Net/Nothing", {}, {}));
    EXPECT_FALSE(host->Spawn("Net/Plain", {}, {}));
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(host->Objects().empty());
}

TEST_P(BothModes, ReplicatesOnlyChangesAndReportsThem) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    // Drops what the spawn itself reported, such as `lives`, so that the next take holds just the
    // writes below.
    racer->TakeChanges();
    racer->progress = 0.5f;
    racer->name = "a name longer than sixteen";
    racer->rival = SessionObjectRef{car->Id()};
    racer->lives = 5; // unchanged, so not reported
    // Assigning 5 to `lives`, which is 5 already, must not count as a change. The order of the
    // three names is left open.
    EXPECT_THAT(racer->TakeChanges(), ::testing::UnorderedElementsAre("progress", "name", "rival"));
    // The field keeps the first sixteen characters: "a name longer than sixteen" is cut after the
    // "th" of "than". The cut shows on the writer at once and not just on the copies, so both
    // sides hold the same text.
    EXPECT_EQ(racer->name.Get(), "a name longer th");
    if (Shared()) {
        // The wait is on `progress` alone, yet `name` and `rival` are checked right after it, so
        // changes made together have to arrive together. 0.5 has an exact float form, which makes
        // the plain comparison sound.
        ASSERT_TRUE(RunUntilReally([&] { return On(*guest, *car) && On(*guest, *car)->progress.Get() == 0.5f; }, 5));
        const Ref<Racer> copy = On(*guest, *car);
        EXPECT_EQ(copy->name.Get(), "a name longer th");
        EXPECT_EQ(copy->rival.Get().id, car->Id());
        // Empties the copy's list, so that the take after the next write shows that `target` alone
        // was sent and not the whole state again.
        copy->TakeChanges();
        racer->target = Vector3(4, 5, 6);
        ASSERT_TRUE(RunUntilReally([&] { return copy->target.Get() == Vector3(4, 5, 6); }, 5));
        EXPECT_THAT(copy->TakeChanges(), ::testing::ElementsAre("target"));
    }
}

TEST_P(BothModes, RunsCallsOnTheirReceiversWithTheTrueSender) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    // The caller hears 1 and 3: toAll includes the sender, toOthers leaves it out, and toAuthority
    // comes back to the host because it holds the car.
    racer->toAll(1);
    racer->toOthers(2);
    racer->toAuthority(3);
    // Bodies run also where the component is disabled and the object inactive.
    racer->SetEnabled(false);
    car->Object().SetActive(false);
    racer->toAll(4);
    // No frame has run since the calls, so a body that is due on the caller runs within the call
    // itself. The host's list is 1, 3, 4.
    ASSERT_EQ(racer->heard.size(), 3u);
    EXPECT_EQ(racer->heard[0].value, 1);
    EXPECT_EQ(racer->heard[1].value, 3);
    EXPECT_EQ(racer->heard[2].value, 4);
    EXPECT_EQ(racer->heard[0].from, host->LocalPlayer());
    if (Shared()) {
        // The guest's list is 1, 2, 4: it misses the call to the authority and gets the one to the
        // others. The last call arrives although the host had disabled the component and
        // deactivated the object by then.
        ASSERT_TRUE(RunUntilReally([&] { return On(*guest, *car) && On(*guest, *car)->heard.size() == 3; }, 5));
        const Ref<Racer> copy = On(*guest, *car);
        EXPECT_EQ(copy->heard[0].value, 1);
        EXPECT_EQ(copy->heard[1].value, 2);
        EXPECT_EQ(copy->heard[2].value, 4);
        EXPECT_EQ(copy->heard[1].from, host->LocalPlayer());
        // A call to the authority from elsewhere runs only there, knowing who sent it.
        copy->toAuthority(7);
        // Still three straight after the call, so it did not run on the guest that made it.
        EXPECT_EQ(copy->heard.size(), 3u);
        ASSERT_TRUE(RunUntilReally([&] { return racer->heard.size() == 4; }, 5));
        EXPECT_EQ(racer->heard[3].value, 7);
        EXPECT_EQ(racer->heard[3].from, guest->LocalPlayer());
    }
}

TEST_P(BothModes, APeerThatHoldsItsArrivalsTakesThemInOrderOnceItLetsGo) {
    if (!Shared())
        GTEST_SKIP() << "alone, a peer receives nothing";
    StartPeers();
    // The hold begins with a message that comes in the same batch as the ones after it.
    bool held = false;
    // The condition is asked again as arrivals are taken, so setting `held` from inside a handler
    // stops the messages that follow the one being handled.
    guest->HoldArrivalsWhile([&] { return held; });
    guest->RoomChanged.Add(guest, [&] { held = true; });
    // Closing the room is what raises RoomChanged on the guest and so starts the hold. It has to
    // be sent before the spawn, or the spawn would get through ahead of the hold.
    host->SetOpen(false);
    const Ref<SessionObject> car = SpawnRacer(*host);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    racer->toOthers(1);
    racer->lives = 4;
    racer->toOthers(2);
    // This wait is meant to run out: the car must not appear during the whole second.
    EXPECT_FALSE(RunUntilReally([&] { return static_cast<bool>(guest->FindObject(car->Id())); }, 1));
    // Shows that the hold did begin, without which the missing car could just mean that nothing
    // had arrived. Holding must not end the session either.
    EXPECT_TRUE(held);
    EXPECT_TRUE(guest->IsRunning());

    held = false;
    ASSERT_TRUE(RunUntilReally([&] { return On(*guest, *car) && On(*guest, *car)->heard.size() == 2; }, 5));
    // Released in order, the spawn comes before the calls on its object. Calls taken first would
    // find no object and leave warnings, which the last check looks for.
    const Ref<Racer> copy = On(*guest, *car);
    EXPECT_EQ(copy->heard[0].value, 1);
    EXPECT_EQ(copy->heard[1].value, 2);
    EXPECT_EQ(copy->lives.Get(), 4);
    EXPECT_TRUE(log.Take(LogLevel::Warning).empty()) << "no call found its object missing";
}

TEST_P(BothModes, CarriesLargeRecordsWholeAndInOrder) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    std::vector<Loadout> sent(4);
    // Byte b of record i is (b * 7 + i) modulo 256, so byte 40 of record 1 is 281 - 256 = 25. Two
    // records differ at each position, and within a record the pattern repeats only after 256
    // bytes, so pieces that are swapped, lost or mixed between records show up.
    for (int i = 0; i < 4; ++i) {
        for (std::size_t b = 0; b < sent[i].bytes.size(); ++b)
            sent[i].bytes[b] = static_cast<std::uint8_t>(b * 7 + i);
        racer->sendLoadout(i, sent[i]);
    }
    EXPECT_TRUE(racer->loadouts.empty()) << "sent to the others only";
    if (Shared()) {
        ASSERT_TRUE(RunUntilReally([&] { return On(*guest, *car) && On(*guest, *car)->loadouts.size() == 4; }, 5));
        const Ref<Racer> copy = On(*guest, *car);
        // Comparing the whole list checks the content and the order of the records together;
        // `heard` then checks that the number sent with each record came along with it.
        EXPECT_EQ(copy->loadouts, sent);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(copy->heard[i].value, i);
    }
}

TEST_P(BothModes, RefusesWritesAndCallsWithoutAuthority) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    if (!Shared()) {
        // Here the local player holds everything, so the one refusal is a call on nothing spawned.
        Racer& loose = SceneObject::Create("Loose").AddComponent<Racer>();
        loose.toAll(1);
        EXPECT_TRUE(loose.heard.empty());
        EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
        return;
    }
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(*guest, *car)); }, 5));
    const Ref<Racer> copy = On(*guest, *car);
    // Both lines are refused on the spot, the write leaving `lives` at its spawned 5, with one
    // error logged for each.
    copy->lives = 9;
    copy->toOthers(5);
    EXPECT_EQ(copy->lives.Get(), 5);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    // Gives a call that slipped through time to reach the host, since an empty list straight away
    // would prove nothing.
    RunSeconds(0.2f);
    EXPECT_TRUE(racer->heard.empty());
}

TEST_P(BothModes, HandsTheMasterRoleAndAuthorityOn) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    if (!Shared()) {
        // Asking for an authority already held changes nothing and takes nothing away.
        car->RequestStateAuthority();
        EXPECT_TRUE(car->HasStateAuthority());
        EXPECT_TRUE(host->IsMasterClient());
        return;
    }
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(*guest, *car)); }, 5));
    const Ref<Racer> copy = On(*guest, *car);
    host->SetMasterClient(guest->LocalPlayer());
    // Both sides are awaited, because the peers learn of the new master at different moments and
    // for a while may disagree.
    ASSERT_TRUE(RunUntilReally([&] { return guest->IsMasterClient() && !host->IsMasterClient(); }, 5));
    // The role alone moves: what the old master holds stays its own while it is here.
    EXPECT_TRUE(car->HasStateAuthority());
    EXPECT_FALSE(copy->HasStateAuthority());
}

TEST_P(BothModes, ALeaversObjectsStayUnderTheNewMaster) {
    StartPeers();
    if (!Shared())
        GTEST_SKIP() << "one peer cannot leave another";
    const Ref<SessionObject> car = SpawnRacer(*host);
    // Copied now, as `car` belongs to the host's session and goes away with its shutdown. The
    // host's player is copied further down for the same reason.
    const std::uint32_t id = car->Id();
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(*guest, *car)); }, 5));
    PlayerRef left;
    guest->PlayerLeft.Add(guest, [&](PlayerRef player) { left = player; });
    const PlayerRef hostPlayer = host->LocalPlayer();
    host->Shutdown();
    // The copy is looked up anew on each poll and has to be there with the authority moved to the
    // guest. An object removed along with its leaver would make the wait run out.
    ASSERT_TRUE(RunUntilReally(
        [&] {
            const auto copy = guest->FindObject(id);
            return copy && copy->HasStateAuthority();
        },
        5));
    EXPECT_TRUE(guest->IsMasterClient());
    EXPECT_EQ(left, hostPlayer);
}

TEST_P(BothModes, ALateJoinerGetsEveryObjectAsItStands) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    // These changes come after the spawn and before the late peer exists, so it can learn them
    // only from the state as it stands now, not by replaying the spawn with its position of (1, 2,
    // 3).
    racer->name = "late";
    car->GetTransform().SetPosition({7, 0, 7});
    // Lets the changes leave the host before the newcomer joins.
    RunSeconds(0.2f);
    if (!Shared())
        GTEST_SKIP() << "one peer has nobody to join it";
    Session& late = MakePeer("Late");
    ASSERT_TRUE(StartAll({&late}, Options(GetParam(), Port())));
    ASSERT_TRUE(RunUntilReally([&] { return On(late, *car) && On(late, *car)->name.Get() == "late"; }, 5));
    const Ref<Racer> copy = On(late, *car);
    // Set in the before-spawn step and untouched since, so the newcomer needs the values from the
    // spawn as well as the later changes.
    EXPECT_EQ(copy->lives.Get(), 5);
    ASSERT_TRUE(
        RunUntilReally([&] { return glm::distance(copy->GetTransform().Position(), Vector3(7, 0, 7)) < 1e-3f; }, 5));
}

TEST_P(BothModes, SharesTheRoomsSettingsAndClock) {
    StartPeers();
    int changes = 0;
    // Alone, the host watches its own changes, so the same notices are expected of the peer that
    // makes them.
    Session& watcher = Shared() ? *guest : *host;
    watcher.RoomChanged.Add(&watcher, [&] { ++changes; });
    host->SetRoomProperties({{"mode", "Race"}, {"level", "7"}});
    host->SetVisible(false);
    // Two changes, two notices: they must not be merged into one, and waiting for the second also
    // makes sure that both settings have arrived.
    ASSERT_TRUE(RunUntilReally([&] { return changes == 2; }, 5));
    EXPECT_EQ(watcher.RoomProperties().at("level"), "7");
    EXPECT_FALSE(watcher.IsVisible());
    // Hiding the room must leave its being open alone.
    EXPECT_TRUE(watcher.IsOpen());
    RunSeconds(0.5f);
    EXPECT_GT(host->SimulationTime(), 0.);
    if (Shared()) {
        guest->SetRoomProperties({});
        EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u) << "only the master changes the room";
        // The clocks run on separate peers, so they are compared with a tolerance of 0.05 and not
        // for equality.
        EXPECT_NEAR(guest->SimulationTime(), host->SimulationTime(), 0.05);
    }
}

TEST_P(BothModes, ShutsDownWithItsReasonAndTakesTheObjects) {
    StartPeers();
    const Ref<SessionObject> car = SpawnRacer(*host);
    std::optional<ShutdownReason> reason;
    host->ShutDown.Add(host, [&](ShutdownReason why) { reason = why; });
    host->Shutdown(ShutdownReason::Ok);
    // The reason is there as soon as Shutdown returns, while the objects are checked one frame
    // later.
    EXPECT_EQ(reason, ShutdownReason::Ok);
    RunFrames(1);
    EXPECT_FALSE(car);
    EXPECT_FALSE(host->IsRunning());
}

// The generator names the cases by mode, as in Session/BothModes.SomeTest/Shared, where gtest
// would otherwise number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Session, BothModes, ::testing::Values(SessionMode::Single, SessionMode::Shared),
                         [](const auto& info) { return info.param == SessionMode::Single ? "Single" : "Shared"; });

TEST_F(SessionTest, ReportsFailuresByCallback) {
    RelayThread relay;
    Session& small = MakePeer();
    SessionOptions smallRoom = Options(SessionMode::Shared, relay.port, "small");
    // The room holds one player and its maker is that player, so the next to join finds it full.
    smallRoom.maxPlayers = 1;
    Session& closing = MakePeer();
    ASSERT_TRUE(StartAll({&small}, smallRoom));
    ASSERT_TRUE(StartAll({&closing}, Options(SessionMode::Shared, relay.port, "closed")));
    closing.SetOpen(false);
    // The closing has to reach the relay before anyone tries to join, or the case for a closed
    // room would get in.
    RunSeconds(0.2f);

    // Names the same room as `closing` but asks for another mode. It is kept out of the table
    // because the room must be open again when it is tried.
    SessionOptions otherMode = Options(SessionMode::Shared, relay.port, "closed");
    otherMode.properties["mode"] = "FindRegion";
    // Nothing is expected to answer on port 1. The short limit makes the attempt give up well
    // within the five seconds that the loop waits.
    SessionOptions noRelay = Options(SessionMode::Shared, 1);
    noRelay.connectTimeout = 0.5f;
    SessionOptions noRegion = Options(SessionMode::Shared, relay.port);
    noRegion.region = "mars";
    const struct {
        SessionOptions options;
        ShutdownReason reason;
    } cases[] = {
        {Options(SessionMode::Shared, relay.port, "small"), ShutdownReason::GameIsFull},
        {Options(SessionMode::Shared, relay.port, "closed"), ShutdownReason::GameClosed},
        {Options(SessionMode::Shared, relay.port, ""), ShutdownReason::Error},
        {noRelay, ShutdownReason::ConnectionTimeout},
        {noRegion, ShutdownReason::ConnectionRefused},
    };
    closing.SetOpen(true);
    closing.SetOpen(false);
    for (const auto& c : cases) {
        // A fresh peer for each case, so that no failure carries over into the next.
        Session& peer = MakePeer();
        std::optional<ShutdownReason> failed;
        peer.ConnectFailed.Add(&peer, [&](ShutdownReason reason, std::string) { failed = reason; });
        peer.Start(c.options);
        // As with the notices of a successful start, the handler must not run inside Start.
        EXPECT_FALSE(failed) << "failures come on a later frame";
        EXPECT_TRUE(RunUntilReally([&] { return failed.has_value(); }, 5));
        EXPECT_EQ(failed, c.reason) << c.options.room;
        EXPECT_FALSE(peer.IsRunning());
    }
    // A room keeps the mode it was made with.
    closing.SetOpen(true);
    Session& peer = MakePeer();
    std::optional<ShutdownReason> failed;
    peer.ConnectFailed.Add(&peer, [&](ShutdownReason reason, std::string) { failed = reason; });
    // The reopening needs time to reach the relay; a room still closed would refuse the peer for
    // that reason and hide the one tested here.
    RunSeconds(0.2f);
    peer.Start(otherMode);
    EXPECT_TRUE(RunUntilReally([&] { return failed.has_value(); }, 5));
    EXPECT_EQ(failed, ShutdownReason::IncompatibleConfiguration);
}

TEST_F(SessionTest, ShutsDownWhenTheRelayGoes) {
    auto relay = std::make_unique<RelayThread>();
    Session& peer = MakePeer();
    SessionOptions options = Options(SessionMode::Shared, relay->port);
    // With a limit of 3, the wait below ends at 4.5. The transport by itself could need up to 6,
    // so passing shows that the session keeps the limit on its own.
    options.dropTimeout = 3;
    ASSERT_TRUE(StartAll({&peer}, options));
    const Ref<SessionObject> car = peer.Spawn("Net/Racer", {}, {});
    std::optional<ShutdownReason> reason;
    peer.ShutDown.Add(&peer, [&](ShutdownReason why) { reason = why; });
    // The relay goes without a word, as when its machine dies; the transport alone would take up to twice the limit.
    relay.reset();
    ASSERT_TRUE(RunUntilReally([&] { return reason.has_value(); }, options.dropTimeout * 1.5f));
    EXPECT_EQ(reason, ShutdownReason::ConnectionTimeout);
    RunFrames(1);
    EXPECT_FALSE(car);
}

TEST_F(SessionTest, FollowsPosesSmoothlyUnlessToldNotTo) {
    RelayThread relay;
    Session& host = MakePeer("Host");
    Session& guest = MakePeer("Guest");
    ASSERT_TRUE(StartAll({&host, &guest}, Options(SessionMode::Shared, relay.port)));
    // One round with smoothing and one without, each on a car of its own that is despawned at the
    // end of the round.
    for (const bool smooth : {true, false}) {
        const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
        ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(guest, *car)); }, 5));
        const Ref<Racer> copy = On(guest, *car);
        // The setting belongs to the copy that follows, not to the sender. The quiet spell after
        // it lets the copy settle at the origin before the move.
        copy->GetComponent<PoseSync>()->SetInterpolates(smooth);
        (void)RunUntilReally([] { return false; }, 0.3f);
        car->GetTransform().SetPosition({10, 0, 0});
        std::vector<float> seen;
        // The condition doubles as a sampler, noting the position each time it is asked. It ends
        // on exactly 10, so smoothing has to land on the sent pose and not merely come near it.
        ASSERT_TRUE(RunUntilReally(
            [&] {
                seen.push_back(copy->GetTransform().Position().x);
                return seen.back() == 10;
            },
            5));
        // The bounds are strict: 0 and 10 are the two end poses and prove nothing. Some sample in
        // between is required with smoothing and forbidden without it.
        const bool between = std::any_of(seen.begin(), seen.end(), [](float x) { return x > 0 && x < 10; });
        EXPECT_EQ(between, smooth) << (smooth ? "moves through the poses between" : "jumps to each pose");
        host.Despawn(*car);
    }
}

TEST_F(SessionTest, ACopyThatJumpsIsNotPulledBackByThePosesItHeld) {
    RelayThread relay;
    Session& host = MakePeer("Host");
    Session& guest = MakePeer("Guest");
    ASSERT_TRUE(StartAll({&host, &guest}, Options(SessionMode::Shared, relay.port)));
    const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(On(guest, *car)); }, 5));
    const Ref<Racer> copy = On(guest, *car);
    car->GetTransform().SetPosition({10, 0, 0});
    // The copy has to have followed to 10 first, so that it holds poses of the old place that
    // could pull it back.
    ASSERT_TRUE(RunUntilReally([&] { return copy->GetTransform().Position().x == 10; }, 5));

    // The sender announces a jump; its next poses arrive from the new place.
    car->GetTransform().SetPosition({100, 0, 0});
    // Called straight on the copy, so it jumps before the sender's poses from the new place have
    // reached it. That gap is what the test is about.
    copy->GetComponent<PoseSync>()->Teleport({100, 0, 0}, Quaternion(1, 0, 0, 0));
    // Starts at the jump's target and keeps the smallest x seen for half a second. A single frame
    // nearer to 10 lowers it for good, where a check at the end could miss a short slip back.
    float lowest = 100;
    (void)RunUntilReally(
        [&] {
            lowest = std::min(lowest, copy->GetTransform().Position().x);
            return false;
        },
        0.5f);
    EXPECT_EQ(lowest, 100) << "the copy went back toward the pose it held before the jump";
}

TEST_F(SessionTest, TakesTheRegionThatAnswers) {
    RelayThread relay;
    Session& peer = MakePeer();
    SessionOptions options = Options(SessionMode::Shared, relay.port);
    // The region that does not answer is listed first, so simply taking the first entry would
    // fail.
    options.regions = {{"gone", "127.0.0.1", 1}, {"here", "127.0.0.1", relay.port}};
    ASSERT_TRUE(StartAll({&peer}, options));
    EXPECT_EQ(peer.Region(), "here");
    EXPECT_TRUE(RunUntilReally([&] { return peer.Ping() > 0; }, 5)) << "the round trip is measured";
}

TEST_F(SessionTest, TheRelayHoldsEachPeerToItsRate) {
    RelayThread relay(RelayOptions{.messageRate = 50, .messageBurst = 50});
    Session& host = MakePeer("Host");
    Session& guest = MakePeer("Guest");
    ASSERT_TRUE(StartAll({&host, &guest}, Options(SessionMode::Shared, relay.port)));
    const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    // 200 calls at once against a burst of 50 leave about 150 over the limit. The wait asks for
    // 100 dropped, which leaves room for allowance that comes back while the calls are being
    // taken.
    for (int i = 0; i < 200; ++i)
        racer->toOthers(i);
    ASSERT_TRUE(RunUntilReally([&] { return relay.Stats().dropped >= 100; }, 5));
    EXPECT_TRUE(log.Contains("over the rate limit"));
    // Later messages pass again, and the guest still hears the host.
    RunSeconds(0.1f);
    (void)RunUntilReally([] { return false; }, 1);
    // The pause before this lets the allowance recover. 1000 lies outside the 0 to 199 sent above,
    // so it cannot be mistaken for a call from the flood.
    racer->toOthers(1000);
    ASSERT_TRUE(RunUntilReally(
        [&] {
            const Ref<Racer> copy = On(guest, *car);
            return copy && !copy->heard.empty() && copy->heard.back().value == 1000;
        },
        5));
}

TEST_F(SessionTest, TheRelayPacksWhatAMemberGetsWithinATickOfItsFirstPoseIntoOneDatagram) {
    // Three speakers send six poses out of step, each 0.8 of a tick after the one before. Every member's first held
    // pose opens a tick of its own, so the poses come in pairs, three datagrams; ticks shared by every member would
    // hold one pose each. None waits longer than a tick.
    constexpr double tick = 0.2;
    RelayThread relay(RelayOptions{.tick = tick});
    std::vector<std::unique_ptr<RawPeer>> speakers;
    RawPeer listener(relay.port);
    ASSERT_TRUE(listener.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(listener.Join()));
    for (int i = 0; i < 3; ++i) {
        auto& speaker = speakers.emplace_back(std::make_unique<RawPeer>(relay.port));
        ASSERT_TRUE(speaker->Connect());
        ASSERT_TRUE(Is<wire::Welcome>(speaker->Join()));
        // The object's id holds the speaker's id from bit 20 upward and a number of its own below:
        // speaker 2 names 2 * 1048576 + 1 = 2097153. Speakers choosing ids by themselves thus
        // never pick the same one.
        speaker->Send(
            wire::Spawn{.object = speaker->id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = speaker->id});
    }
    int spawns = 0;
    // The count is raised last in the condition, so other messages leave it alone. With all three
    // spawns in, the listener knows each object that a pose will name.
    ASSERT_TRUE(listener.Await(
        [&](const SessionLink::Arrival& arrival) {
            const auto envelope = wire::Decode(arrival.data);
            return envelope && std::holds_alternative<wire::Spawn>(envelope->message) && ++spawns == 3;
        },
        2));
    // Takes whatever else is already waiting, so that the measured part starts with an empty
    // queue.
    while (listener.link->Poll().kind != SessionLink::Kind::None) {
    }
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    constexpr int poses = 6;
    // -1 marks a pose not heard yet; its place is filled with the time it came.
    std::vector<double> sentAt(poses), heardAt(poses, -1);
    // The listener's count of datagrams as each pose came: poses that came in one datagram share it.
    std::set<std::uint64_t> carriers;
    // Reads the listener for `seconds`, or until every pose came, noting when each came.
    const auto listen = [&](double seconds) {
        (void)listener.Await(
            [&](const SessionLink::Arrival& arrival) {
                const auto envelope = wire::Decode(arrival.data);
                if (envelope && std::holds_alternative<wire::Pose>(envelope->message)) {
                    // Each pose carries its own index in `time`, which tells the listener which
                    // one it is whatever order they come in.
                    heardAt[static_cast<std::size_t>(std::get<wire::Pose>(envelope->message).time)] = since();
                    carriers.insert(listener.link->DatagramsReceived());
                }
                return std::count(heardAt.begin(), heardAt.end(), -1.0) == 0;
            },
            static_cast<float>(seconds));
    };
    // Sends fall at about 0, 0.16, 0.32, 0.48, 0.64 and 0.8 seconds. The first pose opens a tick
    // until 0.2 that takes in the second, the third opens one until 0.52 that takes in the fourth,
    // and the fifth one until 0.84 that takes in the last: three datagrams.
    for (int i = 0; i < poses; ++i) {
        // Listens through the gap instead of sleeping, since a pose read only after the next send
        // would be noted later than it came. A sender running late waits no time at all.
        listen(std::max(0.0, i * 0.8 * tick - since()));
        sentAt[i] = since();
        speakers[i % 3]->Send(wire::Pose{.object = speakers[i % 3]->id << 20 | 1, .time = float(i)}, false);
    }
    listen(2);
    for (int i = 0; i < poses; ++i) {
        ASSERT_GE(heardAt[i], 0) << "pose " << i;
        // The 0.05 on top of the tick covers the trip over loopback and the scheduling of the
        // threads.
        EXPECT_LT(heardAt[i] - sentAt[i], tick + 0.05) << "pose " << i << " waited at most a tick";
    }
    EXPECT_EQ(carriers.size(), 3u);
}

/// Connects both peers, and has them join the one room.
bool JoinBoth(RawPeer& speaker, RawPeer& listener) {
    // Stops at the first step that fails. The speaker is in the room before the listener asks to
    // join.
    return speaker.Connect() && Is<wire::Welcome>(speaker.Join()) && listener.Connect() &&
           Is<wire::Welcome>(listener.Join());
}

TEST_F(SessionTest, TheRelaysOwnDelayCountsEveryMessageItForwardsAndLeavesTheTickOut) {
    // A speaker's poses wait a long tick for the listener; the relay's own delay is the work of the service that
    // sends them, far shorter than the wait.
    constexpr double tick = 0.2;
    RelayThread relay(RelayOptions{.tick = tick});
    RawPeer speaker(relay.port), listener(relay.port);
    ASSERT_TRUE(JoinBoth(speaker, listener));
    speaker.Send(
        wire::Spawn{.object = speaker.id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = speaker.id});
    // The spawn may still be on its way when this is read, so the difference can include it; that
    // is why the count is checked below as a minimum.
    const RelayServer::Stats before = relay.Stats();
    constexpr int poses = 4;
    for (int i = 0; i < poses; ++i)
        speaker.Send(wire::Pose{.object = speaker.id << 20 | 1, .time = float(i)}, false);
    int heard = 0;
    ASSERT_TRUE(listener.Await(
        [&](const SessionLink::Arrival& arrival) {
            const auto envelope = wire::Decode(arrival.data);
            // Counts poses alone and ends the wait at the fourth; the spawn passes by uncounted.
            return envelope && std::holds_alternative<wire::Pose>(envelope->message) && ++heard == poses;
        },
        3));
    const RelayServer::Stats after = relay.Stats();
    EXPECT_GE(after.ownDelayCount - before.ownDelayCount, std::uint64_t{poses});
    EXPECT_GT(after.ownDelayP99, 0);
    EXPECT_LE(after.ownDelayP50, after.ownDelayP99);
    // A quarter of the tick is 0.05 seconds. If the wait for the tick were counted, the poses
    // would bring the figure close to 0.2.
    EXPECT_LT(after.ownDelayP99, tick / 4) << "the tick's wait is not the relay's own delay";
}

TEST_F(SessionTest, TheRelaysOwnDelayCountsWhatWaitedInItsSocketWhileItWasBusy) {
    // A spawn reaches the relay while it is busy elsewhere for a tenth of a second; it leaves as soon as the relay
    // takes it, and what it waited in the socket is the relay's own delay, though the relay did almost no work on it.
    RelayThread relay(RelayOptions{.tick = 0.005});
    RawPeer speaker(relay.port), listener(relay.port);
    ASSERT_TRUE(JoinBoth(speaker, listener));
    {
        // The relay stays held for as long as `busy` lives, so the sleep belongs inside the block;
        // the block's end lets the relay go on.
        const auto busy = relay.Hold();
        speaker.Send(
            wire::Spawn{.object = speaker.id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = speaker.id});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(listener.Await(
        [](const SessionLink::Arrival& arrival) {
            const auto envelope = wire::Decode(arrival.data);
            return envelope && std::holds_alternative<wire::Spawn>(envelope->message);
        },
        3));
    // Besides the spawn, only the welcomes and a notice of the listener's coming went on.
    EXPECT_GE(relay.Stats().ownDelayP99, 0.09);
}

/// This process's threads by id: the name and niceness that the system gives each.
std::map<pid_t, std::pair<std::string, int>> OwnThreads() {
    std::map<pid_t, std::pair<std::string, int>> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(entry.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The name stands in parentheses and may hold spaces and parentheses itself, so its end is
        // the last one in the line. A thread that ended between the listing and the reading gives
        // no text, and is passed over.
        const std::size_t nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        // After the name: state, then fifteen more fields before the niceness.
        std::istringstream fields(text.substr(nameEnd + 2));
        std::string skip;
        // The system numbers these fields from 1, the id and the name being the first two.
        // Skipping sixteen passes fields 3 to 18 and leaves the niceness, field 19, to be read
        // next.
        for (int i = 0; i < 16; ++i)
            fields >> skip;
        int nice = 0;
        fields >> nice;
        // The first opening parenthesis starts the name. In "12 (relay-send) S" the two stand at 3
        // and 14, so 14 - 3 - 1 = 10 characters are taken from position 4.
        const std::size_t nameStart = text.find('(');
        threads[std::stoi(entry.path().filename().string())] = {text.substr(nameStart + 1, nameEnd - nameStart - 1),
                                                                nice};
    }
    return threads;
}

TEST_F(SessionTest, TheRelaysThreadsKeepTheirNicenessWhenTheyAskForShortTurns) {
    // A relay started at a niceness of its operator's choosing asks for short turns on the processor; its serving
    // thread and its sending threads run at that niceness still.
    // Above the test's own, which any thread may take.
    const int niceness = std::min(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) + 3, 19);
    // Taken before the relay starts, so that threads which were there already can be left out
    // below.
    const auto before = OwnThreads();
    std::optional<RelayThread> relay;
    // On Linux niceness belongs to a thread and passes to the threads it starts. Setting it on a
    // short-lived thread that creates the relay gives it to the relay's threads and leaves the
    // test's own as it was.
    std::thread([&] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness), 0);
        relay.emplace();
    }).join();
    // An assertion that fails inside the thread's body ends that body only; the empty relay is
    // what stops the test here.
    ASSERT_TRUE(relay);
    RawPeer peer(relay->port);
    ASSERT_TRUE(peer.Connect());
    ASSERT_TRUE(Is<wire::Welcome>(peer.Join()));
    std::size_t serving = 0;
    for (const auto& [id, thread] : OwnThreads()) {
        if (before.contains(id))
            continue;
        if (thread.first == "relay-send") {
            EXPECT_EQ(thread.second, niceness);
        } else {
            // Other new threads may run at another niceness, so they are not failed one by one.
            // Those at the relay's niceness are counted, and exactly one is expected.
            serving += thread.second == niceness ? 1 : 0;
        }
    }
    EXPECT_EQ(serving, 1u) << "the thread that serves the relay";
}

TEST_F(SessionTest, ARelayOnOneProcessorSendsWhatWaitedWhileItWasBusyItself) {
    // A relay that may use one processor only starts no sending threads, which could only take turns with it; what
    // fell due while it was busy goes on all the same.
    cpu_set_t one;
    CPU_ZERO(&one);
    // The processor that the test is running on at this moment is certainly one it may use, which
    // a fixed number might not be.
    CPU_SET(sched_getcpu(), &one);
    std::optional<RelayThread> relay;
    // The affinity is set on a passing thread, and the relay's threads inherit it from there. The
    // test and its peers keep all their processors.
    std::thread([&] {
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        relay.emplace(RelayOptions{.tick = 0.005});
    }).join();
    ASSERT_TRUE(relay);
    // Looks at the whole process, so a sending thread of any relay would fail this.
    for (const auto& [id, thread] : OwnThreads())
        EXPECT_NE(thread.first, "relay-send");
    RawPeer speaker(relay->port), listener(relay->port);
    ASSERT_TRUE(JoinBoth(speaker, listener));
    speaker.Send(
        wire::Spawn{.object = speaker.id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = speaker.id});
    constexpr int poses = 20;
    {
        // Far past their tick by the time the relay takes them, as after the machine took its processor.
        const auto busy = relay->Hold();
        // With a tick of 5 milliseconds and a hold of 30, all twenty poses are overdue when the
        // relay first sees them.
        for (int i = 0; i < poses; ++i)
            speaker.Send(wire::Pose{.object = speaker.id << 20 | 1, .time = float(i)}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Keeps the poses by the number each carries, so one that came twice could not stand in for
    // one that was lost.
    std::set<float> heard;
    EXPECT_TRUE(listener.Await(
        [&](const SessionLink::Arrival& arrival) {
            const auto envelope = wire::Decode(arrival.data);
            if (envelope && std::holds_alternative<wire::Pose>(envelope->message))
                heard.insert(std::get<wire::Pose>(envelope->message).time);
            return heard.size() == poses;
        },
        3));
    EXPECT_EQ(heard.size(), std::size_t{poses});
}

TEST_F(SessionTest, APosesTickCountsFromWhenItReachedTheRelayNotFromTheTakeThatFoundIt) {
    // Two poses reach the relay a tenth of a second apart while it is busy, and it takes them together: each goes on
    // a tick after it came, not both at once.
    constexpr double tick = 0.2;
    RelayThread relay(RelayOptions{.tick = tick});
    RawPeer first(relay.port), second(relay.port);
    for (RawPeer* peer : {&first, &second}) {
        ASSERT_TRUE(peer->Connect());
        ASSERT_TRUE(Is<wire::Welcome>(peer->Join()));
        peer->Send(wire::Spawn{.object = peer->id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = peer->id});
    }
    // Two ticks are enough for the spawns to go out to both peers, and emptying the queues after
    // that keeps them out of the measured part.
    std::this_thread::sleep_for(std::chrono::duration<double>(tick * 2));
    for (RawPeer* peer : {&first, &second})
        while (peer->link->Poll().kind != SessionLink::Kind::None) {
        }
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    {
        // The poses are sent at about 0 and 0.1 seconds and the relay is let go at 0.15. Counted
        // from their arrival they are due at 0.2 and 0.3; counted from the take, both would leave
        // together at about 0.35.
        const auto busy = relay.Hold();
        first.Send(wire::Pose{.object = first.id << 20 | 1}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        second.Send(wire::Pose{.object = second.id << 20 | 1}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // When each heard the other's pose.
    double secondHeard = -1, firstHeard = -1;
    while ((secondHeard < 0 || firstHeard < 0) && since() < 3) {
        // Polls both peers by turns, so that neither one's time is put off by waiting for the
        // other. Just the first pose each hears is noted.
        for (auto [peer, heard] : {std::pair{&first, &firstHeard}, std::pair{&second, &secondHeard}})
            for (auto arrival = peer->link->Poll(); arrival.kind != SessionLink::Kind::None;
                 arrival = peer->link->Poll()) {
                const auto envelope = wire::Decode(arrival.data);
                if (envelope && std::holds_alternative<wire::Pose>(envelope->message) && *heard < 0)
                    *heard = since();
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(secondHeard, 0);
    ASSERT_GE(firstHeard, 0);
    EXPECT_GE(secondHeard, tick * 0.9) << "the first pose waited its tick";
    // The gap should be about 0.1 seconds. Half of that is asked for, which still tells it from
    // poses sent together.
    EXPECT_GE(firstHeard - secondHeard, 0.05) << "the later pose went a tick after it came, not with the earlier";
}

TEST_F(SessionTest, TheRelayTakesWhatArrivedAndSendsATicksDatagramsManyToASystemCall) {
    // Four speakers of a room of eight send a pose each while the relay is busy, and a stranger sends a datagram
    // longer than the transport reads among them. The relay takes them from its socket together, the long one left
    // out, and sends each member its poses in one datagram, all eight datagrams together, a call for each lane. Poses
    // whose ticks run out further apart than the relay's slack leave apart, so the tick is long enough that its slack
    // covers the speakers' sends on a loaded machine.
    constexpr double tick = 0.6;
    RelayThread relay(RelayOptions{.tick = tick});
    std::vector<std::unique_ptr<RawPeer>> members;
    for (int i = 0; i < 8; ++i) {
        auto& member = members.emplace_back(std::make_unique<RawPeer>(relay.port));
        ASSERT_TRUE(member->Connect());
        ASSERT_TRUE(Is<wire::Welcome>(member->Join()));
    }
    constexpr int speakers = 4;
    for (int i = 0; i < speakers; ++i)
        members[i]->Send(wire::Spawn{
            .object = members[i]->id << 20 | 1, .templatePath = "Net/Racer", .stateAuthority = members[i]->id});
    // Nobody is sent its own messages, so each of the four speakers expects 3 and each of the
    // other four members expects 4. This holds for the spawns and for the poses.
    const auto othersSpeaking = [&](std::size_t member) -> std::size_t {
        return member < speakers ? speakers - 1 : speakers;
    };
    // The members must have all the spawns before the counters are read, or that traffic would be
    // mixed into the differences.
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::size_t spawns = 0;
        ASSERT_TRUE(members[i]->Await(
            [&](const SessionLink::Arrival& arrival) {
                const auto envelope = wire::Decode(arrival.data);
                return envelope && std::holds_alternative<wire::Spawn>(envelope->message) &&
                       ++spawns == othersSpeaking(i);
            },
            2));
    }
    // A bare socket that never joins, so what it sends belongs to no member.
    std::optional<UdpSocket> stranger = UdpSocket::Open();
    ASSERT_TRUE(stranger);
    // Another 0.9 seconds for the joining and the spawns to be finished with before the first
    // reading of the counters.
    std::this_thread::sleep_for(std::chrono::duration<double>(tick * 1.5));
    const RelayServer::Stats before = relay.Stats();
    {
        const auto busy = relay.Hold();
        // Sent ahead of the poses, so that the relay meets it at the front of what is waiting and
        // has to get past it to reach them.
        ASSERT_TRUE(stranger->SendTo(SocketAddress::Loopback(relay.port), std::vector<std::uint8_t>(6000, 0x5a)));
        for (int i = 0; i < speakers; ++i)
            members[i]->Send(wire::Pose{.object = members[i]->id << 20 | 1, .time = float(i)}, false);
        // Gives the datagrams time to be in the relay's socket before it is let go, so that one
        // take can find them all.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::set<float> heard;
        (void)members[i]->Await(
            [&](const SessionLink::Arrival& arrival) {
                const auto envelope = wire::Decode(arrival.data);
                if (envelope && std::holds_alternative<wire::Pose>(envelope->message))
                    heard.insert(std::get<wire::Pose>(envelope->message).time);
                return heard.size() == othersSpeaking(i);
            },
            tick + 3);
        EXPECT_EQ(heard.size(), othersSpeaking(i)) << "member " << i;
    }
    const RelayServer::Stats after = relay.Stats();
    // The transport's own keep-alives come and go on their own meanwhile, a datagram a call.
    const std::uint64_t sent = after.datagramsOut - before.datagramsOut;
    // At least one datagram for each of the eight members; the keep-alives make the exact number
    // unknown.
    EXPECT_GE(sent, members.size());
    // Each of the batch's lanes carries its share of the members in a call of its own.
    EXPECT_LE(after.sendCalls - before.sendCalls, sent - members.size() + DatagramBatch::lanes);
    const std::uint64_t received = after.datagramsIn - before.datagramsIn;
    EXPECT_GE(received, std::uint64_t{speakers});
    // The four poses may cost one call together, and each further datagram one more: with six
    // received, at most 6 - 4 + 1 = 3 calls.
    EXPECT_LE(after.receiveCalls - before.receiveCalls, received - speakers + 1);
}
} // namespace
} // namespace engine
