/*
 * Runs several peers of one room inside a single process and checks that what one peer does to a
 * networked player, car, map, pool or wrecking ball reaches the others or is refused. A test
 * starts its peers, spawns through one session, finds the matching copy in another by network id
 * and polls until the expected state arrives. The peers share the process's statics, such as the
 * local player and the main map volume, and their messages land in one log. Waits on traffic use
 * RunUntilReally, while waits on purely local work use RunUntil.
 */
#include "combat/powerups/wrecking_ball_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/session/session_fixture.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/network_transform_sync.h"
#include "multiplayer/networking.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "vehicle/gameplay_value_cache.h"
#include "voxel/objects/destruction/damage_report_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {
namespace {

using engine::Ref;
using engine::Session;
using engine::SessionMode;
using engine::SessionObject;
using engine::Vector3;

/// Peers of one room in this process, talking through a relay on loopback, with the game's networked templates.
class NetworkObjectsTest : public engine::SessionTest {
protected:
    // The templates written in SetUp name game components, so the types are registered before it
    // runs.
    NetworkObjectsTest() { RegisterGameTypes(); }

    void SetUp() override {
        SessionTest::SetUp();
        WriteContent("Net/Player.template", R"({"components": {"SessionObject": {}, "NetworkPlayer": {}}})");
        WriteContent("Net/Car.template", R"({
            "components": {"SessionObject": {}, "MultiplayerCarControllerVoxel": {}, "NetworkCar": {}},
            "children": [{"name": "Sync", "components": {
                "PoseSync": {"interpolationDelay": 0.05}, "NetworkTransformSync": {"Car": "@"}}}]
        })");
    }
    void TearDown() override {
        EngineTest::TearDown();
        // A static outlives the fixture, so without this the next test would start with this one's
        // local player.
        NetworkPlayer::Local = {};
    }

    /// Joins `count` peers to one room, the first being its master.
    void StartPeers(int count) {
        // Each peer is started before the next is made, so peers[0] is in the room first and
        // becomes the master that the tests count on.
        for (int i = 0; i < count; ++i) {
            peers.push_back(&MakePeer("Peer" + std::to_string(i)));
            ASSERT_TRUE(StartAll({peers.back()}, Options(SessionMode::Shared, relay.port)));
        }
        // Spawning begins after this wait, so the first peer already lists the others when an
        // object is sent out. The lists of the other peers are not checked here.
        ASSERT_TRUE(RunUntilReally([&] { return peers[0]->Players().size() == peers.size(); }, 5));
    }

    // A networked object has one copy per session, and the copies share an id, which is what ties
    // them together here. The result is null until the spawn has reached that peer, or when the
    // copy lacks a T, so callers poll it.
    template <class T>
    static Ref<T> On(Session& peer, const SessionObject& object) {
        const Ref<SessionObject> copy = peer.FindObject(object.Id());
        return copy ? copy->Object().GetComponent<T>() : nullptr;
    }

    Ref<NetworkPlayer> SpawnPlayer(Session& peer) {
        const Ref<SessionObject> object = peer.Spawn("Net/Player", {}, engine::Quaternion(1, 0, 0, 0));
        return object ? object->Object().GetComponent<NetworkPlayer>() : nullptr;
    }

    // The owner is assigned in the callback handed to Spawn, not on the returned object, so a car
    // never leaves this helper without its player. A failed spawn gives null.
    Ref<NetworkCar> SpawnCar(Session& peer, NetworkPlayer& owner, Vector3 at = {}) {
        const Ref<SessionObject> object =
            peer.Spawn("Net/Car", at, engine::Quaternion(1, 0, 0, 0), {},
                       [&](SessionObject& car) { car.Object().GetComponent<NetworkCar>()->SetPlayer(owner); });
        return object ? object->Object().GetComponent<NetworkCar>() : nullptr;
    }

    engine::RelayThread relay;
    std::vector<Session*> peers;
};

TEST_F(NetworkObjectsTest, ARemoteCarFollowsItsOwnersPoseSmoothly) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    ASSERT_TRUE(car);
    Ref<NetworkCar> copy;
    // The assignment inside the condition is intended: each poll looks the copy up again, and the
    // loop ends with the found car kept in `copy`. The same form is used throughout these tests.
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(copy = On<NetworkCar>(*peers[1], *car->NetworkObject())); }, 5));
    EXPECT_TRUE(car->IsLocal());
    EXPECT_FALSE(copy->IsLocal());
    // The car can exist on the second peer before its link to the player resolves, so this is a
    // wait of its own.
    ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(copy->Player()); }, 5)) << "the copy knows its owner";
    // An activated car's follower runs on both sides: it feeds the pose where the car is simulated, and pulls the
    // copy toward it elsewhere.
    car->SyncFollower()->ForceActive();
    copy->SyncFollower()->ForceActive();
    ASSERT_TRUE(copy->SyncFollower()->Enabled());

    const Vector3 target(10, 0, 0);
    car->GetTransform().SetPosition(target);
    engine::Transform& shown = copy->GetTransform();
    // The first movement is awaited before measuring, so the time the pose needs to travel over
    // the relay does not count towards the frames below.
    ASSERT_TRUE(RunUntilReally([&] { return shown.Position().x > 0.01f; }, 5)) << "the copy never starts to move";
    float remaining = target.x - shown.Position().x;
    int frames = 0;
    // Each frame is held between two bounds. The distance left may not grow by more than 0.0001,
    // and may not shrink by more than followShare of itself plus 0.001. If the share were 0.2, a
    // distance of 10 could fall to 7.999 in one frame but no lower. The limit of 600 frames ends
    // the loop if the copy stalls.
    while (remaining > 0.05f && frames < 600) {
        RunFrames(1);
        // The relay runs on its own thread, so the frames leave it some real time to deliver
        // poses.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const float now = target.x - shown.Position().x;
        ASSERT_LE(now, remaining + 1e-4f) << "the copy moves back at frame " << frames;
        ASSERT_GE(now, remaining * (1 - NetworkTransformSync::followShare) - 1e-3f)
            << "the copy jumps at frame " << frames;
        remaining = now;
        ++frames;
    }
    EXPECT_LE(remaining, 0.05f) << "the copy did not arrive in 600 frames";
    // A copy that snapped to the target would meet the distance check at once; the frame count
    // rules that out.
    EXPECT_GT(frames, 10) << "the way is spread over many frames";
    EXPECT_NEAR(shown.Position().y, 0, 1e-3f);
}

TEST_F(NetworkObjectsTest, ACarsValuesWaitForItsSetUpAndThenFollowWhereTheCarIsSimulated) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    ASSERT_TRUE(car);
    Ref<NetworkCar> copy;
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(copy = On<NetworkCar>(*peers[1], *car->NetworkObject())); }, 5));
    const Ref<GameplayValueCache> values = car->GetComponent<GameplayValueCache>();
    const Ref<GameplayValueCache> copyValues = copy->GetComponent<GameplayValueCache>();
    ASSERT_TRUE(values && copyValues) << "every car gets its values when it is made";
    // Before Init the component is disabled and IsLocal holds true on both peers, even on the copy
    // that the network moves. The flag therefore says nothing about a car until Init has run.
    EXPECT_FALSE(values->Enabled()) << "nothing is read of a car that is not set up";
    EXPECT_TRUE(copyValues->IsLocal) << "until then a car counts as simulated here";

    // Both sides get the same call and one frame, so the difference in IsLocal afterwards comes
    // from which peer simulates the car.
    values->Init(*car->MultiplayerCarControllerVoxel);
    copyValues->Init(*copy->MultiplayerCarControllerVoxel);
    RunFrames(1);
    EXPECT_TRUE(values->Enabled());
    EXPECT_TRUE(values->IsLocal);
    EXPECT_FALSE(copyValues->IsLocal) << "the other peer's copy is moved by the network";
}

TEST_F(NetworkObjectsTest, ACarHiddenOrShownByItsOwnerIsHiddenOrShownOnEveryPeer) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    ASSERT_TRUE(car);
    Ref<NetworkCar> copy;
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(copy = On<NetworkCar>(*peers[1], *car->NetworkObject())); }, 5));
    const auto controller = car->Object().GetComponent<MultiplayerCarControllerVoxel>();
    ASSERT_TRUE(controller);
    engine::SceneObject& shown = copy->Object();
    ASSERT_TRUE(shown.ActiveSelf());

    // On the owner's side the change is visible as soon as the call returns, with no frame run in
    // between. The other peer learns of it over the network and has to be waited for.
    controller->SetActive(false);
    EXPECT_FALSE(car->Object().ActiveSelf());
    ASSERT_TRUE(RunUntilReally([&] { return !shown.ActiveSelf(); }, 5)) << "the other peer still shows the car";
    // The networked component on the copy must follow the object's state too, and come back with
    // it below.
    EXPECT_FALSE(copy->Enabled());
    controller->SetActive(true);
    EXPECT_TRUE(car->Object().ActiveSelf());
    ASSERT_TRUE(RunUntilReally([&] { return shown.ActiveSelf(); }, 5)) << "the other peer still hides the car";
    EXPECT_TRUE(copy->Enabled());
}

TEST_F(NetworkObjectsTest, ACarInCheapModeStopsSendingAfterOneSecondAtRestAndStartsAgainWhenItMoves) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    const Ref<NetworkTransformSync> follower = car->SyncFollower();
    follower->ForceActive();
    follower->SetCheapMode();
    // The two runs add up to 1.1 s at rest: at 0.9 s the car is still within its first second, and
    // 0.2 s later it is past it.
    RunSeconds(0.9f);
    EXPECT_TRUE(follower->Replicating()) << "still within its first second at rest";
    RunSeconds(0.2f);
    EXPECT_FALSE(follower->Replicating());
    // The car is now 0.05 from where it rested, under the threshold of 0.1, so sending stays off.
    car->GetTransform().SetPosition(Vector3(0, 0, 0.05f));
    RunFrames(1);
    EXPECT_FALSE(follower->Replicating()) << "a move under 0.1 counts as rest";
    // This is 0.2 from the resting place and 0.15 from the last position. Either distance is over
    // 0.1, so sending resumes within one frame.
    car->GetTransform().SetPosition(Vector3(0, 0, 0.2f));
    RunFrames(1);
    EXPECT_TRUE(follower->Replicating());
}

/// Voxel volumes to destroy, with the collector that does it.
class NetworkDamageTest : public NetworkObjectsTest {
protected:
    // The collector is built after the base set-up and gets its palette inside the AddComponent
    // callback.
    void SetUp() override {
        NetworkObjectsTest::SetUp();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
    }

    // Builds a cube of size * size * size voxels, each set to 1; for 16 that is 4096. It is marked
    // as a map because the tests install it as the main map volume. Two volumes of one size start
    // out equal, which the comparisons depend on.
    Volume& SolidVolume(int size) {
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = size;
        settings.isMap = true;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        for (const Ref<Chunk>& chunk : volume.Chunks())
            chunk->Initiate();
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    volume.SetValueClean(x, y, z, 1);
        return volume;
    }

    // Flattens the grid with z running fastest, so voxel (x, y, z) sits at x * size * size + y *
    // size + z; in a volume of 16, (1, 2, 3) is entry 291. The x size is used for all three axes,
    // so this fits cubes only.
    static std::vector<bool> Voxels(const Volume& volume) {
        std::vector<bool> solid;
        const int size = volume.Config().xSize;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    solid.push_back(volume.IsEnabled(x, y, z));
        return solid;
    }

    // Destruction goes through the collector's queue. Voxels read before the queue is empty could
    // still show the state from before a hit.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
    }
};

TEST_F(NetworkDamageTest, APeersMapDamageIsDroppedWhenNotFiniteAndCutToTheGridOtherwise) {
    StartPeers(2);
    const Ref<NetworkPlayer> sender = SpawnPlayer(*peers[0]);
    Ref<NetworkPlayer> receiver;
    ASSERT_TRUE(RunUntilReally(
        [&] { return static_cast<bool>(receiver = On<NetworkPlayer>(*peers[1], *sender->NetworkObject())); }, 5));
    // Both peers live in this process, so the map that the receiver repeats the damage on is shared; a twin volume
    // shows what the sender destroyed at home with the same call.
    Volume& map = SolidVolume(16);
    Volume& twin = SolidVolume(16);
    VoxelCollector::SetMainMapVolume(Ref<Volume>(&map));
    const std::vector<bool> whole = Voxels(map);

    // One bad coordinate is enough to drop a call. The two calls differ in the coordinate, in NaN
    // against infinity, and in the method used, so both entry points are covered.
    sender->RpcMapDamage(Vector3(NAN, 8, 8), 4);
    sender->RpcMapDamageBC(Vector3(8, INFINITY, 8), 4);
    // The receiver drops both calls as they arrive, before their bodies see them.
    std::size_t dropped = 0;
    ASSERT_TRUE(RunUntilReally(
        [&] {
            // Take hands over the lines logged since the last call, so the count is kept outside
            // the lambda and grows from poll to poll.
            for (const std::string& line : log.Take(engine::LogLevel::Error))
                dropped += line.find("is not a finite number") != std::string::npos ? 1 : 0;
            return dropped == 2;
        },
        5));
    // Had a dropped call queued some destruction after all, it would be carried out here and show
    // in the comparison.
    Settle();
    EXPECT_EQ(Voxels(map), whole) << "a centre that is not finite destroys nothing";

    struct Case {
        Vector3 center;
        std::int16_t size;
    };
    // Over an edge, far outside, larger than the whole volume, and the size 0 of a slow bump, which still takes a
    // voxel out of a map.
    for (const Case& c : {Case{{-2, 15, 8}, 8}, Case{{400, 8, 8}, 6}, Case{{8, 30, 8}, 40}, Case{{3, 3, 3}, 0}}) {
        // Neither volume is restored between cases, so the damage adds up in both and each
        // comparison also covers the cases before it. The sender's call goes over the network to
        // the map, while the twin is hit directly with the same centre and size.
        sender->RpcMapDamage(c.center, c.size);
        General::CollapseSphere(-1, twin, c.center, c.size, false, false, VolumeDamageReport::None, false);
        // The condition below also holds before the call has arrived if a case changes no voxel,
        // so the call is first given real time to get there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(RunUntilReally(
            [&] { return VoxelCollector::GetQueuedActionsCount() == 0 && Voxels(map) == Voxels(twin); }, 5))
            << "the receiver destroys other voxels than the sender for the centre (" << c.center.x << ", " << c.center.y
            << ", " << c.center.z << ") and size " << c.size;
    }
    // Guards against a run in which nothing was destroyed in either volume and every comparison
    // was trivially equal.
    EXPECT_NE(Voxels(map), whole);

    // A ball larger than anything in the game would wipe out the arena at once: a forgery, ignored.
    Volume& untouched = SolidVolume(16);
    // A fresh volume takes over as the main map, so `whole`, recorded from one of the same size
    // and filling, can be compared with it again.
    VoxelCollector::SetMainMapVolume(Ref<Volume>(&untouched));
    log.Take(engine::LogLevel::Error);
    // 32767 is the largest value the 16-bit size can carry.
    sender->RpcMapDamage(Vector3(8, 8, 8), 32767);
    ASSERT_TRUE(RunUntilReally([&] { return log.Contains("beyond the game's largest"); }, 5));
    Settle();
    EXPECT_EQ(Voxels(untouched), whole);
    log.Take(engine::LogLevel::Error);
}

// Two calls, each refused in two places, make 4 drops. The sender's body logs a warning with "not
// finite", and the arrival check logs an error with "is not a finite number". Neither text
// contains the other, and the levels are read separately, so no line is counted twice.
TEST_F(NetworkDamageTest, ACarDamageCallWithValuesThatAreNotFiniteIsDroppedOnEveryPeer) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    Ref<NetworkCar> copy;
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(copy = On<NetworkCar>(*peers[1], *car->NetworkObject())); }, 5));
    // Sent from the copy's peer to every peer: the sender's body drops both calls, and the car's owner drops them
    // as they arrive.
    copy->ApplyDamageToCar(Vector3(1, NAN, 1), 3, 7, Vector3(0));
    copy->ApplyDamageToCar(Vector3(1, 1, 1), 3, 7, Vector3(INFINITY, 0, 0));
    std::size_t dropped = 0;
    EXPECT_TRUE(RunUntilReally(
        [&] {
            for (const std::string& line : log.Take(engine::LogLevel::Warning))
                dropped += line.find("not finite") != std::string::npos ? 1 : 0;
            for (const std::string& line : log.Take(engine::LogLevel::Error))
                dropped += line.find("is not a finite number") != std::string::npos ? 1 : 0;
            return dropped == 4;
        },
        5))
        << dropped << " of 4 drops";
}

TEST_F(NetworkObjectsTest, AHitThatEveryPeerReportsCountsOnceOnEachPeersScores) {
    StartPeers(2);
    auto& host = engine::SceneObject::Create("Match");
    const Ref<GameManager> match = host.AddComponent<GameManager>();
    const Ref<CollectionsManager> ledger = host.AddComponent<CollectionsManager>();
    // The state is set to Playing after the level has loaded, and both come before the hit that is
    // to be scored.
    ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    match->SetState(GameState::Playing);
    // The two cars of the hit, victim 3 and attacker 4, are plain scene objects without a session.
    // The report finds its way to them through these ids, so both id fields are set.
    for (const int id : {3, 4})
        engine::SceneObject::Create(fmt::format("Car {}", id))
            .AddComponent<MultiplayerCarControllerVoxel>([id](MultiplayerCarControllerVoxel& car) {
                car.myID = id;
                car.entityID = id;
            })
            .SetIsAlive(true);
    VolumeConfig settings;
    settings.xSize = settings.ySize = settings.zSize = 4;
    Volume& body = Volume::Setup(settings, {}, {}, false, false);
    // Marks the volume as the body of car 3, which makes that car the one that takes the damage.
    body.Data()->viewID = 3;
    // The wait below makes sure that the second peer has its copy of this player before anything
    // is sent on.
    NetworkPlayer::Local = SpawnPlayer(*peers[0]);
    ASSERT_TRUE(NetworkPlayer::Local);
    ASSERT_TRUE(RunUntilReally(
        [&] { return static_cast<bool>(On<NetworkPlayer>(*peers[1], *NetworkPlayer::Local->NetworkObject())); }, 5));

    // Car 4 hits car 3. Every peer knocks the voxels off its own copy and reports the hit; this one reports it here.
    auto report = std::make_shared<CarDamageReportOperation>();
    report->SetVolume(body.Data());
    report->SetID(4);
    report->damageValue = 30;
    report->currentHP = 0.5f;
    report->Perform();
    // A count that is sent on comes back from the other peer into this process's ledger; one sent after the hit
    // shows that everything the hit sent has arrived.
    ledger->NewCollect(4, Vector3(0), "MegaSlam", 1, true, false);
    // One count is added here and one comes back from the other peer, which makes 2.
    ASSERT_TRUE(RunUntilReally([&] { return ledger->GetCarCollectionCount(4, "MegaSlam") == 2; }, 5));
    RunFrames(2);
    // The hit itself has to stay at 30. Had it been sent on like the count above, the other peer's
    // report would have come back into the same ledger and the totals would read 60.
    EXPECT_EQ(ledger->GetCarCollectionCount(4, "DamageDealt"), 30);
    EXPECT_EQ(ledger->GetCarCollectionCount(4, "DMScore"), 30);
    EXPECT_EQ(ledger->GetCarCollectionCount(4, "MapDamage"), 30);
    EXPECT_EQ(ledger->GetCarCollectionCount(3, "DamageTaken"), 30);
}

TEST_F(NetworkObjectsTest, ACopySpawnedByAnotherPeerJoinsThePoolOfTheSpawnManagerItNames) {
    // templateName carries the same name that is passed to GetSpawnManager below. This is how an
    // arriving copy finds the manager whose pool it belongs to.
    WriteContent("Net/Crate.template",
                 R"({"components": {"SessionObject": {}, "PoolObject": {"templateName": "Net/Crate"}}})");
    StartPeers(2);
    Ref<SpawnManager> manager;
    ASSERT_TRUE(SpawnManager::GetSpawnManager(manager, "Net/Crate", {}, 0));
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(manager->GetPoolContainer()); }, 5));
    const Ref<PoolContainer> pool = manager->GetPoolContainer();
    // Spawned straight through the session and not taken from the pool, so the copy on the other
    // peer has to join the pool by itself.
    const Ref<SessionObject> spawned = peers[0]->Spawn("Net/Crate", {}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(spawned);
    Ref<PoolObject> copy;
    ASSERT_TRUE(RunUntilReally(
        [&] {
            copy = On<PoolObject>(*peers[1], *spawned);
            return copy && copy->GetPoolContainer();
        },
        5));
    EXPECT_EQ(copy->GetPoolContainer().Get(), pool.Get());
    EXPECT_TRUE(copy->multiplayerSynced);
    EXPECT_EQ(copy->myView.Get(), peers[1]->FindObject(spawned->Id()).Get());
    EXPECT_EQ(copy->ObjectIndex(), NetworkIndex(*spawned)) << "the same index as on the peer that spawned it";
    // Joining does not make the copy free: it counts as in use until it is recycled, which raises
    // the free count by exactly one.
    const int free = pool->FreeCount();
    copy->PoolRecycle();
    EXPECT_EQ(pool->FreeCount(), free + 1) << "it goes back into the pool it joined";
    EXPECT_FALSE(copy->Object().ActiveSelf());

    // An object of the same kind that is not networked belongs to nobody.
    auto& loose = engine::SceneObject::Create("Loose").AddComponent<PoolObject>();
    RunFrames(2);
    EXPECT_FALSE(loose.GetPoolContainer());
    EXPECT_FALSE(loose.multiplayerSynced);
}

TEST_F(NetworkObjectsTest, OnlyTheNewHolderOfAPlayerAsksForItsCars) {
    // Three peers are needed: the owner that leaves is not the master, and the watcher is a peer
    // that must not ask for the cars.
    StartPeers(3);
    Session& master = *peers[0];
    Session& owner = *peers[1];
    Session& watcher = *peers[2];
    const Ref<NetworkPlayer> player = SpawnPlayer(owner);
    const Ref<NetworkCar> car = SpawnCar(owner, *player, {5, 0, 0});
    Ref<NetworkPlayer> onMaster, onWatcher;
    // The car has to be listed under its player on all three peers before the owner goes, since
    // the new holder takes over the cars it finds there.
    ASSERT_TRUE(RunUntilReally(
        [&] {
            onMaster = On<NetworkPlayer>(master, *player->NetworkObject());
            onWatcher = On<NetworkPlayer>(watcher, *player->NetworkObject());
            return onMaster && onWatcher && onMaster->Cars().size() == 1 && onWatcher->Cars().size() == 1 &&
                   player->Cars().size() == 1;
        },
        5))
        << "every peer lists the car under its owner";
    // The relay may have dropped messages before, so the test compares with this figure and not
    // with zero.
    const auto droppedBefore = relay.Stats().dropped;

    int raised = 0;
    // The handlers sit on the two copies that survive, so the expected total is 2: one for the new
    // holder and one for the peer that merely watches.
    for (const Ref<NetworkPlayer>& copy : {onMaster, onWatcher})
        copy->StateAuthorityChanged.Add(copy.Get(), [&] { ++raised; });
    const Ref<NetworkCar> carOnMaster = On<NetworkCar>(master, *car->NetworkObject());
    const Ref<NetworkCar> carOnWatcher = On<NetworkCar>(watcher, *car->NetworkObject());
    // The owner leaves, and the relay hands what it held to the master.
    owner.Shutdown();
    ASSERT_TRUE(RunUntilReally([&] { return raised == 2; }, 5)) << "every peer hears of the change";
    ASSERT_TRUE(RunUntilReally(
        [&] {
            return carOnMaster->HasStateAuthority() &&
                   carOnWatcher->NetworkObject()->StateAuthority() == master.LocalPlayer();
        },
        5))
        << "the new holder takes the car over";
    // Were the others to ask as well, the relay would refuse their requests for a car that someone holds.
    RunSeconds(0.2f);
    ASSERT_TRUE(RunUntilReally([&] { return onWatcher->isDisconnected.Get(); }, 5));
    EXPECT_EQ(relay.Stats().dropped, droppedBefore);
    EXPECT_TRUE(onMaster->isDisconnected.Get()) << "a human whose object changed hands counts as gone";

    log.Take(engine::LogLevel::Error);
}

TEST_F(NetworkObjectsTest, APowerUpCallForACarOfAnotherPlayerOrNoCarAtAllIsIgnoredWithALogLine) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *owner);
    const Ref<NetworkPlayer> other = SpawnPlayer(*peers[1]);
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(On<NetworkPlayer>(*peers[0], *other->NetworkObject())); }, 5));
    // The id is read after registration, and the calls below name the car by it.
    MultiplayerInitVoxel::RegisterCar(*car->MultiplayerCarControllerVoxel);
    const int carID = car->MultiplayerCarControllerVoxel->myID;
    log.Take(engine::LogLevel::Error);

    // Sent from the other player's own object, so the relay lets it through; the owner's peer refuses it.
    other->RpcPowerUpApply(carID, "Nitro", true);
    // Only one car was registered, so an id 1000 higher belongs to none.
    other->RpcPowerUpUse(carID + 1000, "Nitro", true);
    // The two refusals may turn up in different polls, and each poll sees only new lines, so the
    // flags are gathered with |= and never cleared.
    bool anothers = false, missing = false;
    EXPECT_TRUE(RunUntilReally(
        [&] {
            for (const std::string& line : log.Take(engine::LogLevel::Error)) {
                anothers |= line.find("who does not drive it, was ignored") != std::string::npos;
                missing |= line.find("which is not in the match, was ignored") != std::string::npos;
            }
            return anothers && missing;
        },
        5))
        << anothers << " " << missing;
}

TEST_F(NetworkObjectsTest, APowerUpCallForABotsCarFromTheMasterThatRunsItIsTakenEverywhere) {
    StartPeers(2);
    // The master sends for its bots through its own player's object; the bot's car names the bot's player.
    const Ref<NetworkPlayer> master = SpawnPlayer(*peers[0]);
    const Ref<NetworkPlayer> bot = SpawnPlayer(*peers[0]);
    const Ref<NetworkCar> car = SpawnCar(*peers[0], *bot);
    // The calls travel through the master's own player object, so the second peer needs its copy
    // of that object before they are sent.
    ASSERT_TRUE(
        RunUntilReally([&] { return static_cast<bool>(On<NetworkPlayer>(*peers[1], *master->NetworkObject())); }, 5));
    MultiplayerInitVoxel::RegisterCar(*car->MultiplayerCarControllerVoxel);
    const int carID = car->MultiplayerCarControllerVoxel->myID;
    log.Take(engine::LogLevel::Error);

    master->RpcPowerUpUse(carID, "Nitro", true);
    // A call for no car comes after it on the same ordered channel, and shows when both peers have handled both.
    master->RpcPowerUpUse(carID + 1000, "Nitro", true);
    // Both peers run each call, so the call for the missing car is logged twice, once per peer. At
    // 2 the earlier call has been handled on both as well.
    int handled = 0;
    std::vector<std::string> refused;
    EXPECT_TRUE(RunUntilReally(
        [&] {
            for (const std::string& line : log.Take(engine::LogLevel::Error)) {
                // The order of the tests matters: the line about a missing car also contains "was
                // ignored" and would otherwise land among the refusals, which must stay empty.
                if (line.find("which is not in the match, was ignored") != std::string::npos)
                    ++handled;
                else if (line.find("was ignored") != std::string::npos)
                    refused.push_back(line);
            }
            return handled == 2;
        },
        5));
    EXPECT_THAT(refused, ::testing::IsEmpty());
}

TEST_F(NetworkObjectsTest, AWreckingBallsHolderTurnsTheOtherPeersCopiesIntoHarmlessDisplaysOfItsCar) {
    WriteContent("Net/Ball.template", R"({
        "components": {"SessionObject": {}, "WreckingBallController": {"myRigidbody": "@Ball:Rigidbody"}},
        "children": [{"name": "Ball", "components": {"Rigidbody": {}, "WreckingBallVoxelCollision": {}}}]
    })");
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // The game mode is static and is kept here to be put back at the end, as is the gameplay type.
    const SessionMode mode = Networking::GameMode();
    Networking::SetGameMode(SessionMode::Shared);
    StartPeers(2);
    const Ref<SessionObject> spawned = peers[0]->Spawn("Net/Ball", {}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(spawned);
    const auto held = spawned->Object().GetComponent<WreckingBallController>();
    held->carViewID = 7;
    Ref<WreckingBallController> copy;
    // EXPECT is used here, and the copy is tested for null below, so that a copy that never turns
    // up does not skip restoring the settings.
    EXPECT_TRUE(RunUntilReally(
        [&] {
            copy = On<WreckingBallController>(*peers[1], *spawned);
            return copy && copy->carViewID == 7;
        },
        5));
    if (copy) {
        // A kinematic body is not moved by forces or collisions, which leaves the display's motion
        // to the code that places it.
        EXPECT_TRUE(copy->myRigidbody->IsKinematic());
        EXPECT_FALSE(copy->GetComponentInChildren<WreckingBallVoxelCollision>()) << "the display deals no damage";
    }
    EXPECT_TRUE(held->GetComponentInChildren<WreckingBallVoxelCollision>()) << "the holder keeps its ball";
    Networking::SetGameMode(mode);
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
}

TEST_F(NetworkObjectsTest, ACarRecordWhoseNamesAreNotPlainIsIgnoredAndTheLastGoodOneStays) {
    StartPeers(2);
    const Ref<NetworkPlayer> owner = SpawnPlayer(*peers[0]);
    Ref<NetworkPlayer> copy;
    ASSERT_TRUE(RunUntilReally(
        [&] { return static_cast<bool>(copy = On<NetworkPlayer>(*peers[1], *owner->NetworkObject())); }, 5));
    NetworkedCarSequence good;
    good.Cars[0] = "StarterCoupe";
    owner->RpcSetSequence(good.Encode());
    // The good record has to arrive first; it is the state that each refused record must leave in
    // place.
    ASSERT_TRUE(RunUntilReally([&] { return copy->Sequence() && copy->Sequence()->Cars[0] == "StarterCoupe"; }, 5));

    // The names become parts of template paths on the receiver.
    for (const char* name : {"../../Scenes/boot", "Vehicles/Van", "Van\\..\\x"}) {
        NetworkedCarSequence bad = good;
        // The bad name goes into slot 1 while slot 0 keeps its good one. Slot 1 still being empty
        // afterwards shows that the record was not taken over in part.
        bad.Cars[1] = name;
        owner->RpcSetSequence(bad.Encode());
        CarGameplaySetup setup;
        setup.CarName = name;
        owner->RpcSetCarSetup(0, setup.Encode());
        std::size_t refused = 0;
        ASSERT_TRUE(RunUntilReally(
            [&] {
                // Each round sends two records with the bad name, a sequence and a car setup, so
                // at least two errors are awaited before the copy is looked at.
                refused += log.Take(engine::LogLevel::Error).size();
                return refused >= 2;
            },
            5))
            << name;
        EXPECT_EQ(copy->Sequence()->Cars[1], "") << name;
    }
}

} // namespace
} // namespace holdvane
