/*
 * Covers the feature flags read from the configuration: lookup by ID, the rules applied at start,
 * components that react to a flag, a restart of the services and the hold on banners. The fixture
 * leaves SetUp() empty so that a test can choose its flags first; Start() writes them as content
 * and then brings up the engine and the services. Flags, services and config cache are static,
 * which is why tear-down clears them by hand.
 */
#include "ads/policy/banner_behaviour.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/properties/property_state_tracker.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "progression/live/features.h"
#include "support/engine_test.h"

namespace holdvane {

class Lamp : public engine::Component {
public:
    std::vector<bool> lit;
    void Light(bool on) { lit.push_back(on); }
    static void Describe(engine::TypeBuilder<Lamp>& type) {
        type.Base<engine::Component>();
        type.Command("Light", &Lamp::Light);
    }
};

namespace {

class FeaturesTest : public engine::EngineTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        Features::Reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    void Start(std::string_view predefined) {
        RegisterGameTypes();
        // Doubled braces are fmt's escape for single ones. The flags go in as an argument, which
        // fmt does not parse again, so their braces stay single.
        const std::string config = fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "battleGame_FeatureSet": {{"Predefined": [{}]}}}})",
                                               predefined);
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
    }
};

TEST_F(FeaturesTest, BindsTheNamedFlagsAndAppliesTheStartRules) {
    Start(R"({"ID": "Store", "DefaultValue": false}, {"ID": "Store", "DefaultValue": true},
             {"ID": "Leaderboards", "DefaultValue": true}, {"ID": "LowMemory", "DefaultValue": true},
             {"ID": "UIBlur", "DefaultValue": true})");
    ASSERT_TRUE(Features::Store());
    EXPECT_TRUE(Features::Store()->Enabled()) << "the later of two entries";
    // Both flags are configured true; the start rules turn them off, and PrintStates() below shows
    // the changed values.
    EXPECT_FALSE(Features::State(Features::LeaderboardsID));
    EXPECT_FALSE(Features::State(Features::UIBlurID));
    EXPECT_FALSE(Features::Demo());
    EXPECT_FALSE(Features::State("Nothing"));
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_THAT(errors, ::testing::Contains("Feature not found: Nothing, returning null"));
    EXPECT_THAT(errors, ::testing::Contains("Feature not found: Demo, returning null"));

    Features::PrintStates();
    // Taking the errors above emptied the list, so this holds the printed states alone. The
    // overridden first Store entry is still listed, in the order of the configuration.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Store >> False", "Store >> True", "Leaderboards >> False", "LowMemory >> True",
                                       "UIBlur >> False"));
}

TEST_F(FeaturesTest, FeatureEventsFollowTheirFlag) {
    Start(R"({"ID": "Store", "DefaultValue": false})");
    engine::TypeRegistry::Add<Lamp>();
    engine::SceneObject& object = engine::SceneObject::Create("Watcher");
    Lamp& lamp = object.AddComponent<Lamp>();
    object.AddComponent<FeatureEvent>([&](FeatureEvent& event) {
        event.Feature = "Store";
        event.State = false; // lit while the store is off
        Velmoran::Events::EventAction action;
        action.classType = "Lamp";
        action.classMethod = "Light";
        action.parameterType = Velmoran::Events::ParameterType::EventDefined;
        action.actionComponent = &lamp;
        event.Event.actions.push_back(action);
    });
    // The first frame lets the event report the flag as it stands: the store is off, equal to
    // State, so Light(true). Forcing it on breaks the match and gives Light(false), and neither
    // value is repeated.
    RunFrames(1);
    Features::Store()->SetForceOn(true);
    EXPECT_EQ(lamp.lit, (std::vector<bool>{true, false}));
}

TEST_F(FeaturesTest, ServicesThatStartAgainReadTheFlagsOfTheirOwnConfiguration) {
    Start(R"({"ID": "Store", "DefaultValue": false})");
    EXPECT_FALSE(Features::State(Features::StoreID));
    const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
        "battleGame_FeatureSet": {"Predefined": [{"ID": "Store", "DefaultValue": true}]}})";
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    // New content alone is not enough: the cached configuration is dropped and the services are
    // taken down before they are set up again. Features::Reset() is not called, so the flags have
    // to notice by themselves that their services have changed.
    Velmoran::Config::ConfigTools::ResetConfigCache();
    Velmoran::Core::Reset();
    StartEngine(); // which reads the content again
    Velmoran::Core::Setup();
    std::optional<bool> started;
    Velmoran::Core::Initialize([&](bool success) { started = success; });
    // Waits for the callback to be called, not for success, so a failed start ends the wait as
    // well.
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
    EXPECT_TRUE(Features::State(Features::StoreID));
    log.Take(engine::LogLevel::Error);
}

TEST_F(FeaturesTest, BannersAreHeldBackWhileTheBannerFeatureIsOffAndOnlyEachChangeMovesTheLock) {
    Start(R"({"ID": "ADS/Banner", "DefaultValue": false})");
    const Velmoran::Semaphore& lock = BannerBehaviour::DisplayRestrictions();
    const std::int32_t before = lock.Value();
    EXPECT_TRUE(Features::LockBanners());
    EXPECT_EQ(lock.Value(), before + 1);
    // The repeated true is the telling case: the hold was given back at the first one, and a
    // second release would take the lock to one below where it began.
    for (const auto& [on, locked] : std::vector<std::pair<bool, bool>>{{true, false}, {true, false}, {false, true}}) {
        Features::ADS_Banner()->SetForceOn(on);
        EXPECT_EQ(Features::LockBanners(), locked) << on;
        EXPECT_EQ(lock.Value(), before + (locked ? 1 : 0)) << on;
    }
    Features::Reset();
    EXPECT_EQ(lock.Value(), before) << "a rebuild gives the hold back";
}

TEST_F(FeaturesTest, TheShippedConfigurationHasEveryNamedFlag) {
    RegisterGameTypes();
    // Nothing is written beforehand, so the configuration that ships with the game is read;
    // changing one of the defaults checked below means changing it here too.
    EngineTest::SetUp();
    Velmoran::Core::Setup();
    for (std::string_view id : Features::NamedIDs())
        EXPECT_TRUE(Features::Get(id)) << id;
    EXPECT_FALSE(Features::State(Features::QORVXID));
    EXPECT_FALSE(Features::State(Features::ValidateConnectionID));
    EXPECT_FALSE(Features::State(Features::ADS_InterstitialID));
    EXPECT_TRUE(Features::State(Features::ADS_VideoID));
    EXPECT_TRUE(Features::State(Features::ADS_VideoRewardForFreeID));
}

} // namespace
} // namespace holdvane
