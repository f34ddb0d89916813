#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/canvas/text.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "engine/scene/scene.h"
#include "framework/config/config.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "store/store_service.h"
#include "ui/pools/predefined_windows.h"

#include <gmock/gmock.h>

#include <map>

namespace holdvane {
namespace {

using ::testing::HasSubstr;

/// A match whose files cannot be read, started as the menu's battle button starts one.
class LoadFailureHostileTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }

    /// A player who has taken today's reward has the menu to itself once it has come in; otherwise the match is
    /// asked for at once, while the menu and its reward are still on their way in.
    void ReachMenu(bool settled = true) {
        if (!settled) {
            LaunchGame();
            ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
            return;
        }
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu" && MenuState::MenuLoaded(); }, 30))
            << "still in " << ActiveKey();
        RunSeconds(1);
    }

    /// What the player owns and has played: every currency and store item (the cars among them), and the counts of
    /// matches and progress.
    static std::map<std::string, std::string> Belongings() {
        std::map<std::string, std::string> owned;
        const auto& store = *Velmoran::Core::Store;
        if (const auto catalogue = Velmoran::Core::Config->GetConfigNode<StoreConfigNode>(StoreConfigNode::ConfigKey))
            for (const Velmoran::Currency& currency : catalogue->currencies)
                owned["currency " + currency.id] = std::to_string(store.GetCurrencyCount(currency.id));
        for (const Velmoran::StoreItem& item : store.GetAllItems())
            owned["item " + item.itemID] =
                fmt::format("{} {}", store.IsItemPurchased(item.itemID),
                            store.IsItemConsumable(item.itemID) ? store.GetConsumableCount(item.itemID) : 0);
        // The counts are read where the game keeps them, so that the reading does not pin them elsewhere.
        auto& data = *Velmoran::Core::Data;
        const auto cloud = data.CloudOrDefaultContainer();
        for (const char* key : {"TotalLevelsPlayed", "CurrentLeagueScore", "Achievements_Progress_battles"})
            owned[key] = std::to_string(data.GetProperty<std::int32_t>(key, 0, cloud)->Value());
        owned["experience"] = std::to_string(data.GetProperty<float>("experience", 0.f, cloud)->Value());
        return owned;
    }

    /// The message dialog that shows `title`; null while none does.
    static Velmoran::UI::MessageDialog* ShownDialog(std::string_view title) {
        for (const auto& dialog : engine::Scenes::FindComponents<Velmoran::UI::MessageDialog>())
            if (dialog && dialog->IsVisible() && dialog->title && dialog->title->GetText() == title)
                return dialog.Get();
        return nullptr;
    }

    /// Starts a battle on that level, and waits until the menu is back with the notice of `title`, which the player
    /// then closes.
    void PlayAndComeBack(const std::string& group, const std::string& level, std::string_view title,
                         bool byTheLevelLoader = true, const std::string& said = "went back to the menu") {
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplaySettings::LevelGroup.SetValue(group);
        GameplaySettings::LevelName.SetValue(level);
        if (byTheLevelLoader)
            LevelLoader::LoadLevel();
        else
            Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 20)) << "still in " << ActiveKey();
        Velmoran::UI::MessageDialog* dialog = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                dialog = ActiveKey() == "menu" && MenuState::MenuLoaded() ? ShownDialog(title) : nullptr;
                return dialog != nullptr;
            },
            60))
            << level << ": no notice in the menu; the game is in " << ActiveKey();
        EXPECT_THAT(dialog->message->GetText(), HasSubstr(said));
        // The menu stands behind it, as after any match.
        auto* loading = dynamic_cast<Velmoran::UI::Window*>(Velmoran::UI::PredefinedWindowsFinder().LoadingWindow());
        ASSERT_TRUE(loading);
        EXPECT_TRUE(RunUntil([&] { return loading->IsHidden(); }, 5)) << "the loading screen stays over the menu";
        EXPECT_FALSE(GameManager::Instance()) << "the match is still there";
        EXPECT_FALSE(LevelLoader::IsLevelLoading());
        dialog->Press(0);
        RunSeconds(1);
        EXPECT_FALSE(ShownDialog(title));
    }
};

TEST_F(LoadFailureHostileTest, ALevelFileMissingCutOrDamagedTakesThePlayerBackToTheMenuWithAMessageAndCostsNothing) {
    const auto baked = engine::ReadFile(engine::DefaultContentFolder() / "Levels/Single_DeathMatch/level18.data");
    ASSERT_TRUE(baked && baked->size() > 100);
    WriteContent("Levels/Single_DeathMatch/level18.data",
                 std::string(reinterpret_cast<const char*>(baked->data()), baked->size() / 2));
    WriteContent("Levels/Single_DeathMatch/level10.data", std::string(300, '\x7f'));
    ASSERT_NO_FATAL_FAILURE(ReachMenu());
    const auto before = Belongings();

    // One after another in the same run: the way back holds each time.
    for (const char* level : {"level99", "level18", "level10"}) {
        ASSERT_NO_FATAL_FAILURE(PlayAndComeBack("Single_DeathMatch", level, "The level could not be loaded"));
        const std::string named =
            fmt::format("The level file Levels/Single_DeathMatch/{}.data cannot be played", level);
        EXPECT_TRUE(log.Contains(named)) << level;
    }
    EXPECT_EQ(Belongings(), before);

    // The next match, on a level that can be read, plays.
    GameplaySettings::LevelName.SetValue("level07");
    LevelLoader::LoadLevel();
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto match = GameManager::Instance();
            return match && match->State() == GameState::StartLights;
        },
        60));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

// The match is asked for as soon as the menu is there, and its level fails within frames: the menu comes back while
// the windows of both are still on their way.
TEST_F(LoadFailureHostileTest, ALevelThatFailsAtOnceBringsTheMenuBackWhileItsWindowsStillMove) {
    ASSERT_NO_FATAL_FAILURE(ReachMenu(false));
    ASSERT_NO_FATAL_FAILURE(PlayAndComeBack("Single_DeathMatch", "level99", "The level could not be loaded", false));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LoadFailureHostileTest, APlayerWhoReadsTheGameInSpanishIsToldInSpanish) {
    ASSERT_NO_FATAL_FAILURE(ReachMenu());
    Velmoran::Core::Localization->SetActiveLanguage("spanish");
    ASSERT_NO_FATAL_FAILURE(
        PlayAndComeBack("Single_DeathMatch", "level99", "No se pudo cargar el nivel", true, "el juego volvió al menú"));
    Velmoran::Core::Localization->SetActiveLanguage("english");
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LoadFailureHostileTest, ADamagedMatchSceneTakesThePlayerBackToTheMenuWithAMessageAndCostsNothing) {
    const auto baked = engine::ReadFile(engine::DefaultContentFolder() / "Scenes/game.scene");
    ASSERT_TRUE(baked && baked->size() > 100);
    WriteContent("Scenes/game.scene", std::string(reinterpret_cast<const char*>(baked->data()), baked->size() / 2));
    ASSERT_NO_FATAL_FAILURE(ReachMenu());
    const auto before = Belongings();
    ASSERT_NO_FATAL_FAILURE(PlayAndComeBack("Single_DeathMatch", "level10", "The match could not be loaded"));
    EXPECT_TRUE(log.Contains("Scenes/game.scene: line 1"));
    EXPECT_EQ(Belongings(), before);
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LoadFailureHostileTest, ADamagedBootSceneStopsTheLaunchNamingTheFileAndPlace) {
    const auto baked = engine::ReadFile(engine::DefaultContentFolder() / "Scenes/boot.scene");
    ASSERT_TRUE(baked && baked->size() > 100);
    WriteContent("Scenes/boot.scene", std::string(reinterpret_cast<const char*>(baked->data()), baked->size() / 2));
    try {
        LaunchGame();
        FAIL() << "the game started without its boot scene";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Scenes/boot.scene: line 1, column"));
    }
    EXPECT_FALSE(Velmoran::Core::IsInitialized());
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
