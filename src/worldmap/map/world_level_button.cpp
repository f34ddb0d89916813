/*
 * Paints one level's button from a best result between 0 and 1, and starts that level as a
 * single-player challenge. PrepareVisuals turns the result into text, colour and marks through
 * Tier and ColorButton, and reads the flag that SetInteractable stores, so for a level without
 * progress SetInteractable has to run first. Unlock paints the same progress image, so whichever
 * ran last decides its colour. LoadLevel writes the chosen level and mode into shared state before
 * it hands over to the advert whose callback loads the level.
 */
#include "worldmap/map/world_level_button.h"

#include "ads/policy/interstitial_behaviour.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "match/game_rules_commands.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "match/level_loader.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "tutorial/tutorial_handler.h"
#include "tutorial/tutorial_manager.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_screen.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/progress/world_handler.h"

namespace holdvane::VoxelLevel {

// A bound belongs to the tier above it: 0.25 gives 1 and 0.5 gives 2. Everything from 0.75 up, a
// full 1.0 included, gives 3.
int WorldLevelButton::Tier(float value) {
    if (value < 0.25f)
        return 0;
    if (value < 0.5f)
        return 1;
    if (value < 0.75f)
        return 2;
    return 3;
}

// Leaves the `interactable` flag alone, so Interactable() and the zero-progress colour in
// PrepareVisuals do not follow this call.
void WorldLevelButton::Unlock(bool value) {
    if (progress)
        progress->SetColor(value ? regularColor : lockedColor);
    if (levelBackground)
        levelBackground->SetColor(value ? levelBackgroundUnlockedColor : levelBackgroundLockedColor);
    if (button)
        button->SetInteractable(value);
    if (LevelNameLabel)
        LevelNameLabel->SetColor(value ? engine::Color(1, 1, 1, 1) : engine::Color(0, 0, 0, 1));
}

void WorldLevelButton::SetInteractable(bool value) {
    // Stored even without a `dimGroup`, because PrepareVisuals reads it. The progress colour is
    // not repainted here and follows at the next PrepareVisuals.
    interactable = value;
    if (dimGroup) {
        dimGroup->SetAlpha(value ? 1.f : 0.3f);
        dimGroup->interactable = value;
        dimGroup->blocksRaycasts = value;
    }
}

void WorldLevelButton::ColorButton(engine::Color color) {
    if (progress)
        progress->SetColor(color);
}

void WorldLevelButton::PrepareVisuals(float value) {
    shownProgress = value;
    const int tier = Tier(value);
    // Rounded for display only: 0.249 reads 25 here, while Tier sees the exact value and still
    // gives 0.
    if (percent)
        percent->SetTextDirectly(std::to_string(engine::RoundToInt(static_cast<double>(value) * 100.0)));
    // A result of exactly zero has no progress colour, so the image tells instead whether the
    // button can be pressed.
    if (value != 0)
        ColorButton(LevelConfig::GetProgressColor(value));
    else
        ColorButton(interactable ? regularColor : lockedColor);
    // A tier of n fills the first n marks: 0.6 is tier 2, so entries 0 and 1 get the sprite and
    // entry 2 is not touched. A shorter `visuals` list is allowed.
    for (int i = 0; i < 3 && i < static_cast<int>(visuals.size()); ++i)
        if (visuals[static_cast<std::size_t>(i)] && i < tier)
            visuals[static_cast<std::size_t>(i)]->SetSprite(collected);
    if (visuals.size() > 3 && visuals[3]) {
        std::shared_ptr<engine::Sprite> mark = collected;
        if (value < 1) {
            // The crate is looked up by `GroupName`, while LoadLevel launches by `levelGroup`; the
            // two have to agree for the crate to belong to the level played. Without settings the
            // image keeps the sprite it has.
            const ChallengesSettings* settings = WorldHandler::GetGroupSettings(GroupName);
            mark = settings ? EndScreen::GetCrateClosedVisuals(settings->levelGroup.defaultCrate) : nullptr;
        }
        if (mark)
            visuals[3]->SetSprite(mark);
    }
    // The badge is the label's parent object, so the number and its backing disappear together at
    // zero.
    if (percent)
        if (const auto badge = percent->GetTransform().Parent())
            badge->Object().SetActive(value > 0);
}

// Acts on the current group as WorldHandler knows it; neither group name of this button is passed
// on.
void WorldLevelButton::UnlockCurrentGroup() {
    engine::LogInfo("Unlocked");
    WorldHandler::UnlockCurrentGroup();
}

void WorldLevelButton::PauseDrop() {
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* pause = ui->GetWindow("Pause"))
            pause->Drop([] {});
    WorldFrame::Hide();
}

void WorldLevelButton::LoadLevel() {
    // Checked before anything else, so a failed check leaves the tutorial, the map and the chosen
    // level as this method found them.
    if (!MultiplayerInitVoxel::ValidateConnectionWithAutoUnload())
        return;
    // A replayed tutorial ends with the challenge chosen on the map: its steps are taken back.
    if (TutorialHandler::ReplayTutorial && TutorialManager::Instance)
        TutorialManager::Instance->ResetTutorial();
    World::Hide();
    WorldFrame::IsChallenge = true;
    PauseDrop();
    // Level and mode must be stored before the advert is tried: its callback captures nothing and
    // passes no level to the loader.
    LevelGroupAndName(levelGroup, levelName).Use();
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    GameRulesCommands::SetGameModeTypeToChallenges();
    // The group is remembered by its index, which needs both settings for the group and a live
    // level manager; otherwise the last group stays as it was.
    if (WorldHandler::GetGroupSettings(levelGroup) && LevelManager::Instance)
        WorldHandler::LastGroup(LevelManager::Instance->GetLevelGroupIndex(levelGroup));
    ExponeaImplementation::ExponeaInGameTracker::LevelChangedByPlayerMidGame();
    // The interstitial's end, or its absence, loads the level, once.
    InterstitialBehaviour::TryPlayInterstitial([](bool) { LevelLoader::LoadLevel(); });
}

void WorldLevelButton::Describe(engine::TypeBuilder<WorldLevelButton>& type) {
    type.Name("VoxelLevel.WorldLevelButton");
    type.Base<engine::Component>();
    type.Field("dimGroup", &WorldLevelButton::dimGroup);
    type.Field("LevelNameLabel", &WorldLevelButton::LevelNameLabel);
    type.Field("progress", &WorldLevelButton::progress);
    type.Field("percent", &WorldLevelButton::percent);
    type.Field("button", &WorldLevelButton::button);
    type.Field("levelGroup", &WorldLevelButton::levelGroup);
    type.Field("levelName", &WorldLevelButton::levelName);
    type.Field("collected", &WorldLevelButton::collected);
    type.Field("regularColor", &WorldLevelButton::regularColor);
    type.Field("lockedColor", &WorldLevelButton::lockedColor);
    type.Field("levelBackground", &WorldLevelButton::levelBackground);
    type.Field("levelBackgroundUnlockedColor", &WorldLevelButton::levelBackgroundUnlockedColor);
    type.Field("levelBackgroundLockedColor", &WorldLevelButton::levelBackgroundLockedColor);
    type.Field("visuals", &WorldLevelButton::visuals);
    type.Field("GroupName", &WorldLevelButton::GroupName);
    type.Command("LoadLevel", &WorldLevelButton::LoadLevel);
    type.Command("Show", &WorldLevelButton::Show);
    type.Command("UnlockCurrentGroup", &WorldLevelButton::UnlockCurrentGroup);
    type.Command("PauseDrop", &WorldLevelButton::PauseDrop);
    type.Command("Shown", &WorldLevelButton::Shown);
}

} // namespace holdvane::VoxelLevel
