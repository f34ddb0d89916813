#pragma once

#include "app/states/gameplay_state.h"
#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/math/date_time.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/gameplay_settings.h"
#include "match/level_data.h"
#include "match/level_loader.h"
#include "services/remoteconfig/firebase_remote_config.h"
#include "support/engine_test.h"

#include <string>

namespace holdvane {

/// The game as the player launches it (`LaunchGame`), on the shipped configuration and content; each test starts
/// from a framework and a start-up that never ran.
class LaunchedGameTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Velmoran::Core::Reset();
        // The remote configuration is made once per process, as on a device; each test is a new launch.
        FirebaseRemoteConfigWrapper::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
        EngineTest::TearDown();
    }
    /// Starts the game as `LaunchGame` does, for a player who has taken today's daily reward already: a new player's
    /// first day opens the menu under that day's reward, which takes the input and hands out a crate.
    void LaunchGameAfterTodaysReward() {
        LaunchGame();
        ASSERT_TRUE(Velmoran::Core::Data);
        Velmoran::Core::Data
            ->GetProperty<engine::DateTime>("LastWelcomeRewardDateClaimed", engine::DateTime{},
                                            Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(engine::DateTime::Now());
    }
    /// Chooses a level of the arenas that places nothing, written into the test's content, for a match whose arena
    /// does not matter: the match scene and the player's car alone. A match whose level cannot be read goes back to
    /// the menu.
    void UseEmptyLevel() {
        const engine::Bytes bytes = Velmoran::BinarySerializer::Serialize(LevelData{});
        WriteContent("Levels/Single_DeathMatch/Empty.data",
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
        GameplaySettings::LevelName.SetValue("Empty");
    }
    /// The identifier of the active app state; "none" before there is one.
    std::string ActiveKey() const {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        return states && states->Active() ? states->Active()->Identifier : "none";
    }
};

/// A launched game that goes into a match: the mode and the states' own memory are a fresh launch's again after it.
class LaunchedMatchTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
    /// Launches the game and waits for its menu.
    void LaunchToMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    }
    /// From the menu, loads the shipped deathmatch arena "level10" and waits for its start lights.
    void StartBattle() {
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
        GameplaySettings::LevelName.SetValue("level10");
        LevelLoader::LoadLevel();
        ASSERT_TRUE(RunUntil(AtStartLights, 60));
    }
    /// Whether a match stands at its start lights.
    static constexpr auto AtStartLights = [] {
        const auto match = GameManager::Instance();
        return match && match->State() == GameState::StartLights;
    };
    /// Launches the game and loads the shipped first free-drive level from the menu, with its match HUD.
    void StartFreeDriveLevel() {
        ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
        GameRules::SetGameModeType(GameModeType::FreeDrive);
        GameplayCommands::UseLevel("Freedrive/level01");
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->IsLevelLoaded(); }, 40));
    }
};

} // namespace holdvane
