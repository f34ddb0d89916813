/*
 * Checks the game's session facade from launch to disconnect, first with a single-mode session and
 * then with two or more peers on a relay. The fixtures build on one another: the base writes the
 * templates and starts the facade, and the derived ones add a shared room, hand-listed players or
 * relay settings. Much of the state involved is static, such as the bot count, the gameplay type
 * and the local player, so TearDown puts it back. Tests without a session cover the score tracking
 * and the reading of room properties.
 */
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/session/raw_peer.h"
#include "engine/session/session_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "game_types.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_tracking.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "multiplayer/session_launcher.h"
#include "multiplayer/session_manager.h"

namespace holdvane {
namespace {

using engine::LogLevel;
using engine::Ref;
using engine::SessionMode;
using engine::SessionObject;
using ::testing::ElementsAre;

// These two constants hold template content. Networking has constants of the same names which hold
// the template paths.
constexpr const char* SessionTemplate = R"({"components": {"SessionObject": {}, "SessionManager": {}}})";
constexpr const char* PlayerTemplate = R"({"components": {"SessionObject": {}, "NetworkPlayer": {}}})";

class SessionFacadeTest : public engine::SessionTest {
protected:
    SessionFacadeTest() { RegisterGameTypes(); }

    void SetUp() override {
        SessionTest::SetUp();
        // The tests spawn by Networking::SessionTemplate and Networking::PlayerTemplate, so the
        // files have to lie at the paths those constants name.
        WriteContent("Prefabs/Multiplayer/Session.template", SessionTemplate);
        WriteContent("Prefabs/Multiplayer/Player.template", PlayerTemplate);
    }
    void TearDown() override {
        // The facade goes first, while the engine still runs. The statics are reset after the
        // engine's teardown, so nothing that happens during it can leave a value behind for the
        // next test.
        networking.reset();
        EngineTest::TearDown();
        NetworkPlayer::Local = {};
        SessionManager::BotsCount = 0;
        SessionManager::BotsSpawned = false;
        GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    }

    /// The facade as the module start leaves it.
    void StartFacade() {
        Velmoran::DelayedCoreModule::InitializeNow();
        networking = std::make_shared<Networking>();
        networking->Initialize();
    }

    // Serves both directions: with true it waits for a session to appear, with false for it to
    // vanish. The result is false when five seconds pass first.
    bool RunUntilSession(bool present) {
        return RunUntil([&] { return static_cast<bool>(SessionManager::Instance()) == present; }, 5);
    }

    std::shared_ptr<Networking> networking;
    engine::Tracked listener;
};

TEST_F(SessionFacadeTest, ASingleLaunchIsItsOwnMasterWithTheSessionAndOnePlayerObject) {
    StartFacade();
    int connected = 0;
    // Subscribed before the launch, because the event is raised while the launch runs.
    Networking::PlayerConnectedEvent.Add(&listener, [&](NetworkPlayer&) { ++connected; });
    Networking::InitSingle();
    ASSERT_TRUE(RunUntilSession(true));
    RunFrames(2);

    engine::Session* session = SessionManager::Instance()->GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->RoomName(), "single");
    EXPECT_EQ(session->RoomProperties().at("mode"), "Race");
    EXPECT_EQ(session->RoomProperties().at("version"), "1");
    EXPECT_TRUE(Networking::IsMaster());
    // A single launch counts as offline-or-single and as connected at the same time, so neither
    // answer implies the opposite of the other.
    EXPECT_TRUE(Networking::OfflineOrSingle());
    EXPECT_TRUE(Networking::IsConnected());
    EXPECT_EQ(Networking::connectionState(), ConnectionStatus::InRoom);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Networking::PlayerCount(), 1);
    ASSERT_TRUE(NetworkPlayer::Local);
    EXPECT_EQ(NetworkPlayer::Local->NetworkObject()->InputAuthority(), session->LocalPlayer());
    // The networked objects live on the launcher, which stays across scene loads.
    EXPECT_EQ(SessionManager::Instance()->GetTransform().Parent().Get(), &session->GetTransform());
}

TEST_F(SessionFacadeTest, DisconnectionTellsItsListenersInOrderThenEmptiesThePlayersAndALaunchStartsAfresh) {
    StartFacade();
    Networking::InitSingle();
    ASSERT_TRUE(RunUntilSession(true));
    RunFrames(2);
    ASSERT_EQ(Networking::PlayerCount(), 1);

    // All three handlers write into one list, which is what makes the order across different
    // events visible.
    std::vector<std::string> heard;
    Networking::ConnectionStateChangedEvent.Add(
        &listener, [&](ConnectionStatus, ConnectionStatus now) { heard.push_back("status " + engine::EnumName(now)); });
    networking->Disconnected.Add(&listener,
                                 [&](const std::string& reason) { heard.push_back("disconnected " + reason); });
    // Records the number of players at the moment of the event. It still reads 1 there and 0 after
    // the frame, so listeners can look at the players one last time.
    Networking::DisconectedEvent.Add(&listener,
                                     [&] { heard.push_back("players " + std::to_string(Networking::PlayerCount())); });
    // Set so that the check after the disconnect can see it being cleared.
    Networking::SetGivingUpMaster(true);
    Networking::Disconnect();
    RunFrames(1);
    EXPECT_THAT(heard,
                ElementsAre("status NotConnected", "disconnected User terminated network session!", "players 1"));
    EXPECT_EQ(Networking::PlayerCount(), 0) << "the players are reset after every listener";
    EXPECT_FALSE(Networking::GivingUpMaster());
    EXPECT_FALSE(SessionManager::Instance());
    EXPECT_FALSE(engine::Scenes::FindComponent<SessionLauncher>()) << "the launcher goes with its session";
    EXPECT_FALSE(NetworkPlayer::Local);

    // A new launch, with a new list of players: the one before hears nothing more.
    heard.clear();
    Networking::InitSingle();
    EXPECT_EQ(Networking::PlayerCount(), 0);
    ASSERT_TRUE(RunUntilSession(true));
    RunFrames(2);
    EXPECT_EQ(Networking::PlayerCount(), 1);
    // Only status lines appear: the launch passes through the lobby into the room, and neither of
    // the two disconnect handlers is called by it.
    EXPECT_THAT(heard, ElementsAre("status InLobby", "status InRoom"));
}

TEST_F(SessionFacadeTest, LeavingTheLobbyEndsARoomAndIsNothingWithoutOne) {
    StartFacade();
    // Without a session the call must not even start to disconnect, which shows in the missing log
    // line.
    MultiplayerInitVoxel::LeaveLobby();
    EXPECT_FALSE(log.Contains("TryDisconnect")) << "nothing to leave";
    Networking::InitSingle();
    ASSERT_TRUE(RunUntilSession(true));
    RunFrames(2);
    ASSERT_EQ(Networking::connectionState(), ConnectionStatus::InRoom);
    MultiplayerInitVoxel::LeaveLobby();
    EXPECT_TRUE(RunUntilSession(false));
    EXPECT_EQ(Networking::connectionState(), ConnectionStatus::NotConnected);
    log.Take(LogLevel::Error);
}

TEST_F(SessionFacadeTest, TheModeChosenBeforeASessionIsCopiedIntoItsObjectAndReadFromThere) {
    StartFacade();
    // Both values are set while no session exists, so they go into the kept statics and are copied
    // when the session object is made.
    SessionManager::SetGameMode(GameModeType::DeathMatch);
    SessionManager::SetCarSequenceID("DeathMatch");
    Networking::InitSingle();
    ASSERT_TRUE(RunUntilSession(true));
    const Ref<SessionManager> session = SessionManager::Instance();
    EXPECT_EQ(session->NetworkGameMode.Get(), GameModeType::DeathMatch);
    EXPECT_EQ(session->NetworkCarSequenceID.Get(), "DeathMatch");
    // Changes the session's value and not the kept one, so the two now differ: Race in the
    // session, DeathMatch in the static. The two reads that follow show which one is used when.
    session->NetworkGameMode = GameModeType::Race;
    EXPECT_EQ(GameRules::GetGameModeType(), GameModeType::Race) << "the session's value wins while it exists";
    Networking::Disconnect();
    RunFrames(1);
    EXPECT_EQ(GameRules::GetGameModeType(), GameModeType::DeathMatch) << "the kept value is back without one";
}

TEST_F(SessionFacadeTest, TheAllLoadedChecksOfALaunchAreDroppedWhenTheMatchIsLaunchedAgain) {
    StartFacade();
    Networking::InitSingle();
    ASSERT_TRUE(RunUntilSession(true));
    RunFrames(2);
    // Each call takes the error lines out of the log, so the result is the number of failures
    // since the call before. The comparison yields 0 or 1 and is added as such.
    const auto failedChecks = [&] {
        std::size_t count = 0;
        for (const std::string& line : log.Take(LogLevel::Error))
            count += line.find("CheckIfAllPlayersLoadedTheScene FAILED") != std::string::npos;
        return count;
    };
    // The player has not loaded: the check fails now, and would again 2 s later.
    MultiplayerInitVoxel::LoadingState = MultiplayerLoadingState::Loading;
    SessionManager::Instance()->RpcCheckAllLoaded();
    EXPECT_EQ(failedChecks(), 1u);
    // 2.5 s is enough for the repeat at 2 s to run and fail once more.
    RunSeconds(2.5f);
    EXPECT_EQ(failedChecks(), 1u) << "the check 2 s later";

    // Starts a second round of checks. Its immediate failure is read and thrown away by the next
    // line, which leaves only the later ones to be counted.
    SessionManager::Instance()->RpcCheckAllLoaded();
    failedChecks();
    MultiplayerInitVoxel::CancelPendingStart();
    // Goes well past the 2 s of the first repeat, so that a check planned further ahead would show
    // as well.
    RunSeconds(16);
    EXPECT_EQ(failedChecks(), 0u) << "nothing of the earlier launch runs in the next";
    // The loading state is static and is not among the values that TearDown restores.
    MultiplayerInitVoxel::LoadingState = MultiplayerLoadingState::Lobby;
}

/// Two peers of one room through a relay on loopback; the session object is the host's.
class SharedSessionTest : public SessionFacadeTest {
protected:
    // The host joins alone before the guest is made, which makes it the master. It then spawns the
    // session object, once it sees both players, and the guest's copy is awaited so that tests can
    // use either side at once.
    void StartRoom() {
        host = &MakePeer("Host");
        ASSERT_TRUE(StartAll({host}, Options(SessionMode::Shared, relay.port)));
        guest = &MakePeer("Guest");
        ASSERT_TRUE(StartAll({guest}, Options(SessionMode::Shared, relay.port)));
        ASSERT_TRUE(RunUntilReally([&] { return host->Players().size() == 2; }, 5));
        const Ref<SessionObject> object = host->Spawn(Networking::SessionTemplate, {}, engine::Quaternion(1, 0, 0, 0));
        ASSERT_TRUE(object);
        hostCopy = object->Object().GetComponent<SessionManager>();
        ASSERT_TRUE(RunUntilReally([&] { return static_cast<bool>(guestCopy = Copy(*object)); }, 5));
    }
    // Null until the host's spawn has reached the guest, which is why StartRoom polls it.
    Ref<SessionManager> Copy(const SessionObject& object) const {
        const Ref<SessionObject> copy = guest->FindObject(object.Id());
        return copy ? copy->Object().GetComponent<SessionManager>() : nullptr;
    }
    /// Until that many refusals have been logged, here and on the host.
    bool RunUntilRefused(std::size_t count) {
        std::size_t refused = 0;
        const bool done = RunUntilReally(
            [&] {
                for (const std::string& line : log.Take(LogLevel::Error))
                    refused += line.find("who is not the master") != std::string::npos;
                return refused >= count;
            },
            5);
        // The loop ends at `count` or more, but the result is true only for exactly that number.
        // If 4 are asked for and the last poll goes from 3 to 5, the answer is false, so a surplus
        // already logged by then is a failure too.
        return done && refused == count;
    }

    engine::RelayThread relay;
    engine::Session* host = nullptr;
    engine::Session* guest = nullptr;
    Ref<SessionManager> hostCopy;
    Ref<SessionManager> guestCopy;
};

TEST_F(SharedSessionTest, OnlyTheMastersBotCountAndLaunchAreObeyedAndOnlyWithSoundValues) {
    StartRoom();
    // A peer that is not the master: refused where it runs at once and where it arrives.
    guestCopy->RpcSetBotCount(5, false);
    // Set to a known value, so that the check after the refusals would notice a launch that had
    // switched it to multiplayer.
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    guestCopy->RpcLaunchGameForEveryone("level10", "Single_DeathMatch", 1, 0);
    EXPECT_TRUE(RunUntilRefused(4));
    EXPECT_EQ(SessionManager::BotsCount, 0);
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::Lobby);
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Singleplayer);

    // One value below the range and one above it. The master's own calls are checked as well, and
    // a refused one leaves the count at 0.
    for (const int count : {-1, 9}) {
        hostCopy->RpcSetBotCount(count, false);
        EXPECT_EQ(SessionManager::BotsCount, 0) << count;
    }
    // A level that its group does not list never reaches the level files.
    for (const char* level : {"../../secret", "level99", ""})
        hostCopy->RpcLaunchGameForEveryone(level, "Single_DeathMatch", 1, 0);
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::Lobby);
    log.Take(LogLevel::Error);

    // The host runs its own call at once, so the results are read without running a frame. The
    // same holds for the launch below.
    hostCopy->RpcSetBotCount(7, true);
    EXPECT_EQ(SessionManager::BotsCount, 7);
    EXPECT_TRUE(SessionManager::BotsSpawned);
    hostCopy->RpcLaunchGameForEveryone("level18", "Single_DeathMatch", 42, 0);
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::Loading);
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level18");
    // A peer that missed the lobby's close still plays the launched match as a multiplayer one.
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Multiplayer);
    log.Take(LogLevel::Error);
}

TEST_F(SharedSessionTest, APeerTakesTheRulesTheMasterWroteIntoTheSession) {
    StartRoom();
    // The values differ from those a new GameRules starts with, such as two laps against one and
    // three lives against five. A field that was not carried over would show its default.
    GameRules written;
    written.CarSequenceID = "Race";
    written.SetCarSequenceCount(2);
    written.LivesLimit = 3;
    written.RaceLaps = 2;
    written.ResetPenalty = 7;
    written.DeathThreshold = 0.25f;
    written.DestructibleFloor = true;
    written.FallingKills = false;
    hostCopy->WriteRules(written);
    // Two laps is not the default, so seeing it on the guest's copy marks the arrival of the
    // written rules.
    ASSERT_TRUE(RunUntilReally([&] { return guestCopy->RaceLaps.Get() == 2; }, 5));

    // The guest's own match starts from the defaults: one lap, five lives.
    GameRules read;
    // Fills a rules object that holds only defaults, so what is compared below has come through
    // the session.
    guestCopy->ReadRules(read);
    EXPECT_EQ(read.CarSequenceID, "Race");
    EXPECT_EQ(read.CarSequenceCount(), 2);
    EXPECT_EQ(read.LivesLimit, 3);
    EXPECT_EQ(read.RaceLaps, 2);
    EXPECT_EQ(read.ResetPenalty, 7);
    EXPECT_FLOAT_EQ(read.DeathThreshold, 0.25f);
    EXPECT_TRUE(read.DestructibleFloor);
    EXPECT_FALSE(read.FallingKills);
}

TEST_F(SharedSessionTest, ALatePeerPlaysByTheHoldersRulesAndTheOlderMessagesStayOnTheirDevice) {
    // Chosen before the room exists, so the session object takes it over when it is spawned and
    // carries it to the guest.
    SessionManager::SetGameMode(GameModeType::DeathMatch);
    StartRoom();
    EXPECT_EQ(guestCopy->NetworkGameMode.Get(), GameModeType::DeathMatch);

    std::vector<int> onHost, onGuest;
    hostCopy->onMessageRecived.Add(&listener, [&](int code, const MessageValue&, const MessageValue&,
                                                  const MessageValue&) { onHost.push_back(code); });
    guestCopy->onMessageRecived.Add(&listener, [&](int code, const MessageValue&, const MessageValue&,
                                                   const MessageValue&) { onGuest.push_back(code); });
    // Code 1 goes to the others and code 2 to everyone. Host and guest keep separate lists, and
    // only the host's receives anything, namely its own code 2.
    hostCopy->RpcSendMessageToOthers(1, 0, 0, 0);
    hostCopy->RpcSendMessage(2, 0, 0, 0);
    RunFrames(5);
    EXPECT_THAT(onHost, ElementsAre(2)) << "the master's message to the others reaches no one";
    EXPECT_TRUE(onGuest.empty());
    log.Take(LogLevel::Error);
}

/// The player objects of a single-mode session, listed by hand.
class PlayerManagerTest : public SessionFacadeTest {
protected:
    // Bots and humans are both spawned with the local player as input authority. They can be told
    // apart only by the AI flag, which is set in the spawn callback.
    Ref<NetworkPlayer> Spawn(engine::Session& session, bool bot) {
        const Ref<SessionObject> object =
            session.Spawn(Networking::PlayerTemplate, {}, engine::Quaternion(1, 0, 0, 0), session.LocalPlayer(),
                          [&](SessionObject& spawned) { spawned.Object().GetComponent<NetworkPlayer>()->AI = bot; });
        return object ? object->Object().GetComponent<NetworkPlayer>() : nullptr;
    }
    static std::vector<std::uint32_t> Ids(const std::vector<PlayerManager::PlayerRef>& players) {
        std::vector<std::uint32_t> ids;
        for (const auto& player : players)
            ids.push_back(player->NetworkObject()->Id());
        return ids;
    }
};

TEST_F(PlayerManagerTest, ListsByObjectIdLeavesBotsOutOfTheHumansAndDropsPlayersThatAreGone) {
    engine::Session& session = MakePeer();
    ASSERT_TRUE(StartAll({&session}, Options(SessionMode::Single, 0)));
    const Ref<NetworkPlayer> first = Spawn(session, false);
    const Ref<NetworkPlayer> bot = Spawn(session, true);
    const Ref<NetworkPlayer> last = Spawn(session, false);
    Networking facade;
    PlayerManager players(facade);
    // Added out of order on purpose, to show that the list is sorted by object id and not by
    // arrival.
    for (const auto& player : {last, first, bot})
        players.AddPlayer(*player);
    const std::uint32_t a = first->NetworkObject()->Id(), b = bot->NetworkObject()->Id(),
                        c = last->NetworkObject()->Id();
    EXPECT_THAT(Ids(players.AllPlayers()), ElementsAre(a, b, c));
    EXPECT_THAT(Ids(players.RealPlayers()), ElementsAre(a, c));
    // The full list is first, bot, last, so `last` has index 2. Without the bot it moves up to 1.
    EXPECT_EQ(players.GetIndex(*last, false), 2);
    EXPECT_EQ(players.GetIndex(*last, true), 1);
    EXPECT_EQ(players.GetIndex(*bot, true), 0) << "one not listed counts as the first";
    // All three objects belong to the same peer, so the lookup has several candidates.
    EXPECT_EQ(players.Get(session.LocalPlayer()), last.Get()) << "the last human, never the bot";

    // Clears earlier lines, so that only the removals caused by the despawn are counted.
    log.Take(LogLevel::Info);
    session.Despawn(*first->NetworkObject());
    RunFrames(1);
    // With the first player gone the full list is bot, last, and the index of `last` falls from 2
    // to 1.
    EXPECT_EQ(players.GetIndex(*last, false), 1);
    EXPECT_THAT(Ids(players.RealPlayers()), ElementsAre(c));
    std::size_t removed = 0;
    for (const std::string& line : log.Take(LogLevel::Info))
        removed += line.find("Removed null player") != std::string::npos;
    EXPECT_EQ(removed, 2u) << "once for each list that held it";

    // The local player is set to an object that is still alive, so it can only become null through
    // Reset.
    NetworkPlayer::Local = last;
    players.Reset();
    EXPECT_TRUE(players.AllPlayers().empty());
    EXPECT_TRUE(players.RealPlayers().empty());
    EXPECT_FALSE(NetworkPlayer::Local) << "even while its object lives";
    log.Take(LogLevel::Error);
}

TEST(MultiplayerTracking, ReportsCoarseBucketsAndKeepsTheLargestScore) {
    // The bucket function is held as a pointer, so that one table covers all three.
    struct Case {
        int (*bucket)(int);
        int value;
        int reported;
    };
    // Values are rounded towards zero, so 59 becomes 40 and -49 becomes -40, and they stop at an
    // outer limit, as -30000 does at -20000. The smallest int is included because its positive
    // counterpart does not fit an int, so code that simply negated it would overflow.
    const Case cases[] = {
        {&MultiplayerTracking::PlayTimeBucket, 19, 15},
        {&MultiplayerTracking::PlayTimeBucket, 59, 40},
        {&MultiplayerTracking::PlayTimeBucket, 239, 210},
        {&MultiplayerTracking::PlayTimeBucket, 2599, 2400},
        {&MultiplayerTracking::PlayTimeBucket, 8000, 7200},
        {&MultiplayerTracking::CountBucket, 5, 5},
        {&MultiplayerTracking::CountBucket, 7, 6},
        {&MultiplayerTracking::CountBucket, 21, 21},
        {&MultiplayerTracking::CountBucket, 23, 20},
        {&MultiplayerTracking::CountBucket, 60, 50},
        {&MultiplayerTracking::ScoreBucket, -49, -40},
        {&MultiplayerTracking::ScoreBucket, 199, 150},
        {&MultiplayerTracking::ScoreBucket, 4999, 4000},
        {&MultiplayerTracking::ScoreBucket, -30000, -20000},
        {&MultiplayerTracking::ScoreBucket, std::numeric_limits<int>::min(), -20000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket(c.value), c.reported) << c.value;

    MultiplayerTracking tracking;
    // The largest score is judged by its distance from zero: 30 is kept first, -50 replaces it,
    // and 40 does not replace -50.
    for (const int score : {30, -50, 40})
        tracking.SetScore(score);
    EXPECT_EQ(tracking.Score(), -50);
    const auto data = tracking.GetTrackingData();
    // The entries are read by position, so their order is part of what is checked: play time
    // first, the score third and the rented car fourth.
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0].first, "PlayTime");
    EXPECT_EQ(data[2].second, "-50");
    EXPECT_EQ(data[3].second, "-1") << "no rented car";
}

TEST(SessionProps, ReadsEveryFieldByItsNameAndRefusesAMissingOne) {
    SessionProps props;
    props.RoomName = "Room";
    props.PlayerLimit = 6;
    props.PlayMode = PlayMode::Race;
    const auto back = SessionProps::FromProperties(props.Properties());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RoomName, "Room");
    EXPECT_EQ(back->PlayerLimit, 6);
    EXPECT_EQ(back->PlayMode, PlayMode::Race);

    // Created after the successful round trip, so it records the two refusals below and nothing
    // before them.
    engine::LogRecorder log;
    auto properties = props.Properties();
    properties.erase("StartMap");
    EXPECT_FALSE(SessionProps::FromProperties(properties));
    // The properties are built anew, so the missing key of the first case does not hide the number
    // that cannot be read in the second.
    properties = props.Properties();
    properties["PlayerLimit"] = "six";
    EXPECT_FALSE(SessionProps::FromProperties(properties));
    // One error for each refused set: a single bad field is reported once.
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
}

/// A room member that spawns what no player of the game would, through a real launch of the facade.
class HostilePeerTest : public SessionFacadeTest {
protected:
    void SetUp() override {
        SessionFacadeTest::SetUp();
        // Points the launcher at the relay of this test. The list is static, so TearDown empties
        // it again.
        SessionLauncher::SetRelays({{"local", "127.0.0.1", relay.port}});
    }
    void TearDown() override {
        SessionLauncher::SetRelays({});
        SessionFacadeTest::TearDown();
    }

    engine::RelayThread relay;
};

TEST_F(HostilePeerTest, OnePeerCountsAsOnePlayerHoweverManyPlayerObjectsItSpawns) {
    StartFacade();
    Networking::Connect("room");
    ASSERT_TRUE(RunUntilReally([] { return Networking::PlayerCount() == 1; }, 10));
    // This peer sends wire messages directly and has no Session, so it can announce spawns that
    // the game's own code would not make.
    engine::RawPeer hostile(relay.port);
    ASSERT_TRUE(hostile.Connect());
    ASSERT_TRUE(engine::Is<engine::wire::Welcome>(hostile.Join("room")));
    // An object id holds the peer's id above the lowest 20 bits and a running number within them.
    // For peer 2 and number 3 that is 2097152 + 3 = 2097155.
    const auto object = [&](std::uint32_t number) { return hostile.id << 20 | number; };
    for (std::uint32_t number = 1; number <= 100; ++number)
        hostile.Send(engine::wire::Spawn{.object = object(number),
                                         .templatePath = std::string(Networking::PlayerTemplate),
                                         .inputAuthority = hostile.id,
                                         .stateAuthority = hostile.id});
    // Spawns come in order: once the last has been handled, so have all before it.
    ASSERT_TRUE(RunUntilReally([&] { return log.Contains("further refusals are not logged"); }, 10));
    RunFrames(5);
    Networking::StartGame();
    // One player is the launched peer's own and one stands for the other peer, whatever the number
    // of its 100 objects.
    EXPECT_EQ(Networking::RealPlayerCount(), 2);
    EXPECT_EQ(Networking::PlayerCount(), 2);
    log.Take(LogLevel::Error);
}

/// A pooled copy that says it is networked, so that its pool spawns it for every peer.
class SyncedCopy : public PoolObject {
public:
    // The pool takes its own answer from this: the test below finds the pool networked because its
    // copies say they are.
    bool IsMultiplayerSynced() const override { return true; }
    static void Describe(engine::TypeBuilder<SyncedCopy>& type) { type.Base<PoolObject>(); }
};

TEST_F(HostilePeerTest, ANetworkedPoolSpawnsItsCopiesForTheRoomAndKnowsThemByTheirIdentity) {
    // The type exists only in this test, so it is not among the registered game types and is added
    // before a template names it.
    engine::TypeRegistry::Add<SyncedCopy>();
    WriteContent("Net/Shot.template", R"({"name": "Shot", "components": {"SessionObject": {}, "SyncedCopy": {}}})");
    StartFacade();
    Networking::Connect("room");
    ASSERT_TRUE(RunUntilReally([] { return Networking::PlayerCount() == 1; }, 10));
    const Ref<PoolContainer> pool = PoolContainer::CreatePool("Net/Shot", {});
    // Set after the pool is made but before its first frame, which is when the two copies are
    // spawned.
    pool->preWarmCount = 2;
    RunFrames(1);
    ASSERT_TRUE(pool->IsMultiplayerSynced());
    ASSERT_EQ(pool->Count(), 2);
    ASSERT_EQ(pool->FreeCount(), 2);

    // These two calls empty the store, which the checks on a pool without free copies need.
    const Ref<IPoolObject> first = pool->Get();
    const Ref<IPoolObject> second = pool->Get();
    ASSERT_TRUE(first && second);
    const Ref<SessionObject> view = first->PoolSceneObject().GetComponent<SessionObject>();
    ASSERT_TRUE(view && view->IsSpawned());
    EXPECT_EQ(first->ObjectIndex(), NetworkIndex(*view));
    EXPECT_NE(first->ObjectIndex(), second->ObjectIndex());
    EXPECT_EQ(pool->GetWithIndex(second->ObjectIndex()).Get(), second.Get());
    EXPECT_FALSE(first->PoolSceneObject().ActiveSelf()) << "the user places and activates it";
    EXPECT_EQ(first->PoolSceneObject().Name(), "Shot");
    // The second argument allows failure: an empty store then gives null. Without it, the call
    // further down spawns a new copy and the count rises to 3.
    EXPECT_FALSE(pool->Get(nullptr, true)) << "nothing is free, and failing is allowed";

    first->PoolRecycle();
    first->PoolRecycle();
    EXPECT_EQ(pool->FreeCount(), 1) << "recycled twice, stored once";
    // The store held just the recycled copy, so that one is handed out again and no new one is
    // made.
    EXPECT_EQ(pool->Get().Get(), first.Get());
    const Ref<IPoolObject> third = pool->Get();
    ASSERT_TRUE(third) << "an empty store spawns another";
    EXPECT_EQ(pool->Count(), 3);

    // A sum of positive indexes is larger than each of them, so it matches none of the three
    // copies.
    const int unknown = first->ObjectIndex() + second->ObjectIndex() + third->ObjectIndex();
    log.Take(LogLevel::Error); // the launch's own notices
    EXPECT_FALSE(pool->GetWithIndex(unknown));
    const std::vector<std::string> errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0],
                ::testing::HasSubstr("Requested Networking object not found, spawnerID  /Object: Net/Shot / Id " +
                                     std::to_string(unknown) + ", Registered: "));
    // The error lists the registered copies. The full stop after each number keeps an index such
    // as 12 from being found inside 123.
    for (const Ref<IPoolObject>& copy : {first, second, third})
        EXPECT_THAT(errors[0], ::testing::HasSubstr(std::to_string(copy->ObjectIndex()) + ". "));

    // The reference still being set shows that the networked object outlives the pool that handed
    // it out.
    pool->DestroyAll();
    EXPECT_TRUE(first) << "the session's objects stay";
}

} // namespace
} // namespace holdvane
