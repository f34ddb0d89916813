/*
 * Runs the in-match status strip and prices the car reset. Both parts set themselves up again on
 * each LevelLoaded: the panel shows or hides its timer and progress, and the button picks a price
 * for the game mode. Each car's reset count then selects the multiplier for its next reset.
 * ResetButton::Refresh shows the result on the button and tells the panel, through its instance,
 * whether to show the penalty object.
 */
#include "hud/frame/game_status_panel.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "worldmap/progress/level_config.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr float LayoutTime = 0.5f; ///< s the strip's layout stays on after a change

bool ObjectivesBased() {
    const auto monitor = GameplayMonitor::Instance();
    return monitor && monitor->ObjectivesBasedGame();
}

} // namespace

// Past the end of the list the last multiplier goes on applying: with {0, 1, 2}, index 5 gives 2.
// The empty case must leave first, because size() - 1 would wrap round to a huge index.
std::int32_t ResetCost::multiplier(std::size_t index) const {
    if (cost.empty())
        return 0;
    return cost[std::min(index, cost.size() - 1)];
}

void ResetCost::Describe(engine::TypeBuilder<ResetCost>& type) {
    type.Field("gameMode", &ResetCost::gameMode);
    type.Field("collection", &ResetCost::collection);
    type.Field("baseValue", &ResetCost::baseValue);
    type.Field("cost", &ResetCost::cost);
}

void ResetButtonConfig::Describe(engine::TypeBuilder<ResetButtonConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("resetValues", &ResetButtonConfig::resetValues);
}

void CollectionSprite::Describe(engine::TypeBuilder<CollectionSprite>& type) {
    type.Field("collectionID", &CollectionSprite::collectionID);
    type.Field("sprite", &CollectionSprite::sprite);
}

// The strip -------------------------------------------------------------------------------------------------------

void GameStatusPanel::OnCreate() {
    instance = this;
}

void GameStatusPanel::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        // Subscribed here and removed in OnDestroy, as the listeners hold a pointer to this panel.
        manager->LevelLoaded.Add(this, &GameStatusPanel::ResetStatus);
        manager->LevelLoaded.Add(this, &GameStatusPanel::AssignValuesForGameType);
        manager->LevelLoaded.Add(this, [this] {
            if (pauseButton)
                pauseButton->SetInteractable(true);
        });
        // The pause button stays off from the end of a match until the next level has loaded.
        manager->GameFinished.Add(this, [this] {
            if (pauseButton)
                pauseButton->SetInteractable(false);
        });
    }
    if (ResetCar) {
        // The reset button is hidden until the tutorial is completed and while it is being
        // replayed. That changes the strip's contents, hence the new layout.
        ResetCar->SetActive(TutorialHandler::TutorialCompleted() && !TutorialHandler::ReplayTutorial);
        ReLayout();
    }
}

void GameStatusPanel::OnDestroy() {
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->GameFinished.RemoveAll(this);
    }
    // Cleared only if it still points here, so a panel destroyed late does not wipe out its
    // successor's entry.
    if (instance.Get() == this)
        instance = {};
}

// Layout components run just long enough to settle a change, so code that shows or hides part of
// the strip calls this afterwards.
void GameStatusPanel::ReLayout() {
    if (layoutGroup)
        layoutGroup->SetEnabled(true);
    if (sizeFitter)
        sizeFitter->SetEnabled(true);
    // Drops the earlier countdown so that the latest change gets its full time. After changes at 0
    // s and 0.3 s the layout goes off at 0.8 s, not at 0.5 s.
    StopRoutine("DisableLayoutGroup");
    StartRoutine(DisableLayoutGroup());
}

engine::Routine GameStatusPanel::DisableLayoutGroup() {
    co_await engine::Seconds(LayoutTime);
    if (layoutGroup)
        layoutGroup->SetEnabled(false);
    if (sizeFitter)
        sizeFitter->SetEnabled(false);
}

void GameStatusPanel::SetColors() {
    if (timerLabel)
        timerLabel->SetColor(engine::Color::white);
}

void GameStatusPanel::ResetStatus() {
    SetColors();
    if (gameProgress)
        gameProgress->SetColor(engine::Color::white);
    const bool objectives = ObjectivesBased();
    if (progressParent)
        progressParent->SetActive(objectives);
    const auto monitor = GameplayMonitor::Instance();
    // 0 when the game has no objectives or no monitor.
    maxPoints = objectives && monitor ? static_cast<float>(monitor->GetObjectivesMaxPoints()) : 0.f;
    const auto manager = GameManager::Instance();
    // A time limit of 0 means an untimed match, which shows no timer.
    if (timerParent)
        timerParent->SetActive(manager && manager->TimeLimit != 0);
    // Comes after both parents have been switched, so the layout settles on the final set.
    ReLayout();
}

void GameStatusPanel::AssignValuesForGameType() {
    // Leaves the icon alone when a monitor says the game has no objectives; with no monitor at all
    // it goes on and sets it.
    if (GameplayMonitor::Instance() && !ObjectivesBased())
        return;
    // The manager is checked first, so the mode is not asked for without one.
    const bool daily = GameRulesManager::Instance() && GameRules::GetGameModeType() == GameModeType::DailyChallenge;
    if (percentIcon)
        percentIcon->SetSprite(SpriteHandler::GetSprite(daily ? "ObjectivesScore_daily" : "ObjectivesScore"));
}

void GameStatusPanel::UpdateGameProgress(float percent) {
    // Takes a percentage, not a share. Text, colour and fill all use the rounded value and so
    // agree: 62.4 gives "62" and a fill of 0.62. In the default rounding mode a half goes to the
    // even number, so 62.5 also gives 62.
    const int v = static_cast<int>(std::nearbyint(percent));
    const float share = static_cast<float>(v) / 100;
    const engine::Color colour = VoxelLevel::LevelConfig::GetProgressColor(share);
    if (gameProgress) {
        gameProgress->SetTextDirectly(std::to_string(v));
        gameProgress->SetColor(colour);
    }
    if (gameProgressImage) {
        gameProgressImage->SetColor(colour);
        gameProgressImage->SetFillAmount(share);
    }
}

void GameStatusPanel::SetPenalty(int value) {
    // Tests the old value, so it must come before the assignment. Going from 0 to 5 plays the
    // effect, 5 to 8 changes just the label, and 8 to 0 plays it in reverse.
    if (penalty == 0 && penaltyEffect)
        penaltyEffect->Play();
    penalty = value;
    if (value == 0 && penaltyEffect)
        penaltyEffect->PlayReverse();
    if (penaltyLabel)
        penaltyLabel->SetTextDirectly(std::to_string(value));
}

void GameStatusPanel::EnablePenalty(bool show) {
    if (penaltyObj)
        penaltyObj->SetActive(show);
}

void GameStatusPanel::Describe(engine::TypeBuilder<GameStatusPanel>& type) {
    using P = GameStatusPanel;
    type.Base<engine::Component>();
    type.Field("timerParent", &P::timerParent);
    type.Field("progressParent", &P::progressParent);
    type.Field("gameProgress", &P::gameProgress);
    type.Field("gameProgressImage", &P::gameProgressImage);
    type.Field("percentIcon", &P::percentIcon);
    type.Field("timerLabel", &P::timerLabel);
    type.Field("penaltyEffect", &P::penaltyEffect);
    type.Field("penaltyLabel", &P::penaltyLabel);
    type.Field("penaltyObj", &P::penaltyObj);
    type.Field("pauseButton", &P::pauseButton);
    type.Field("layoutGroup", &P::layoutGroup);
    type.Field("sizeFitter", &P::sizeFitter);
    type.Field("ResetCar", &P::ResetCar);
    type.Field("penalty", &P::penalty);
    type.Command("UpdateGameProgress", &P::UpdateGameProgress);
    type.Command("SetPenalty", &P::SetPenalty);
    type.Command("Penalty", &P::Penalty);
    type.Command("EnablePenalty", &P::EnablePenalty);
}

// The reset price -------------------------------------------------------------------------------------------------

std::string ResetButton::Collection() {
    return resetCost ? resetCost->collection : std::string();
}

// Priced by costIndex rather than by a car's own resets; GetCost is the one that goes by car.
int ResetButton::Cost() {
    return resetCost ? resetCost->baseValue * resetCost->multiplier(static_cast<std::size_t>(costIndex)) : 0;
}

int ResetButton::GetCost(int carID) {
    if (!resetCost)
        return 0;
    // Looked up with find so that asking for a price adds no entry. A car without one has made no
    // resets and gets the first multiplier.
    const auto found = resetCount.find(carID);
    const int resets = found == resetCount.end() ? 0 : found->second;
    // With a base of 50 and multipliers {0, 1, 2}, the first reset is free, the second costs 50,
    // and the third and later ones cost 100.
    return resetCost->baseValue * resetCost->multiplier(static_cast<std::size_t>(resets));
}

void ResetButton::IncreaseMultiplierIndex(int carID) {
    // A car's first reset creates its entry at 0 and raises it to 1.
    const int count = ++resetCount[carID];
    // The display is renewed just for the local player's car, and while the count still indexes
    // the list. With three multipliers, counts 1 and 2 refresh; from 3 on the price is the last
    // one already shown.
    if (resetCost && count < static_cast<int>(resetCost->cost.size()) &&
        carID == MultiplayerInitVoxel::GetLocalPlayersEntityID() && instance)
        instance->Refresh(carID);
}

const std::string& ResetButton::ValueText() const {
    // The result is a reference, so the empty text has to outlive the call.
    static const std::string none;
    return valueLabel ? valueLabel->nonLocalizedText : none;
}

// Forgets prices, counts and the current button. Until a button starts and sets instance again, a
// counted reset refreshes no display.
void ResetButton::ResetForRestart() {
    resetCost.reset();
    costIndex = 0;
    resetCount.clear();
    instance = {};
}

void ResetButton::OnStart() {
    // The configuration is fetched once here, while the price is chosen on each level load. If
    // there is none, AssignData falls back to a free reset.
    if (Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<ResetButtonConfig>(ResetButtonConfig::ConfigKey);
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &ResetButton::AssignData);
    if (const auto button = GetComponent<engine::Button>())
        button->Clicked.Add(this, [this](engine::Button&) { LetGoOfSelection(); });
    instance = this;
}

void ResetButton::LetGoOfSelection() {
    // Pressed with the mouse or a finger, the button gives the selection back: kept, it would stay lit while the
    // player drives on with the keys. Pressed with keys or a pad, the selection stays for them to go on from.
    if (!engine::EventSystem::PointerLeads())
        return;
    // Clears the selection only when this button holds it, so another control's selection is left
    // alone.
    if (const auto system = engine::EventSystem::Current(); system && system->CurrentSelected().Get() == &Object())
        system->SetSelected({});
}

void ResetButton::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
    if (const auto button = GetComponent<engine::Button>())
        button->Clicked.RemoveAll(this);
    if (instance.Get() == this)
        instance = {};
}

void ResetButton::AssignData() {
    // Counts start over with each level, so the first reset is again priced by the first
    // multiplier.
    resetCount.clear();
    resetCost.reset();
    costIndex = 0;
    const auto rulesManager = GameRulesManager::Instance();
    // -1 stands for a level that sets no price of its own; 0 is a real value and makes the reset
    // free.
    const int levelCost = rulesManager && rulesManager->CurrentRules ? rulesManager->CurrentRules->ResetBaseCost : -1;
    // The single multiplier 0 makes this price 0 whatever the base value and however many resets.
    const auto fallback = [] {
        auto cost = std::make_shared<ResetCost>();
        cost->collection = "Score";
        cost->cost = {0};
        return cost;
    };
    if (ObjectivesBased()) {
        gameMode = GameModeType::Challenge;
        // An objectives game without a price from its level is free and does not consult the
        // configuration.
        if (levelCost == -1) {
            resetCost = fallback();
            Refresh(-1);
            return;
        }
    } else {
        gameMode = GameRules::GetGameModeType();
    }
    // Points into the configuration's own list, so it serves just for the copy made below.
    const ResetCost* configured = nullptr;
    int matches = 0;
    if (config)
        for (const ResetCost& entry : config->resetValues)
            if (entry.gameMode == gameMode) {
                configured = &entry;
                ++matches;
            }
    // Exactly one entry must match the mode: two entries for the same mode count as none and give
    // the free default.
    if (matches != 1) {
        engine::LogInfo("Cost for current gameMode type not found, creating default.");
        resetCost = fallback();
    } else {
        // The match works on its own copy: a level's price must not stay in the shared configuration.
        resetCost = std::make_shared<ResetCost>(*configured);
        // The level replaces the base value and keeps the mode's multipliers: a level cost of 80
        // with {0, 1, 2} gives 0, 80, 160.
        if (levelCost != -1)
            resetCost->baseValue = levelCost;
    }
    // The counts were just cleared, so -1 finds no entry and shows the price of a first reset.
    Refresh(-1);
}

std::shared_ptr<engine::Sprite> ResetButton::Icon() const {
    // The icon of the collection that the reset takes, where the button has one: a deathmatch reset takes points,
    // whose icon is not the one of a score hunt's score that the scene sets.
    const std::string paid = Collection();
    // The first entry with a matching collection and a sprite wins. Without a match, or without a
    // collection, the button's own sprite is used.
    for (const CollectionSprite& each : collectionSprites)
        if (each.sprite && !paid.empty() && each.collectionID == paid)
            return each.sprite;
    return collection.sprite;
}

void ResetButton::Refresh(int id) {
    // A free reset shows no price: a "-0" under the button reads as a fault.
    const std::shared_ptr<engine::Sprite> icon = Icon();
    // Both an icon and a price above 0 are needed, so a reset that costs something but has no icon
    // shows no price either.
    const bool shown = icon && GetCost(id) > 0;
    if (collectionIco) {
        collectionIco->SetSprite(shown ? icon : nullptr);
        // Switches the icon's parent, so whatever else sits under that object comes and goes with
        // it.
        if (const auto parent = collectionIco->GetTransform().Parent())
            parent->Object().SetActive(shown);
    }
    if (valueLabel)
        valueLabel->SetTextDirectly(shown ? "-" + std::to_string(GetCost(id)) : std::string());
    // Passes on the same flag, so the strip's penalty object and the button's price appear
    // together.
    if (const auto panel = GameStatusPanel::Instance())
        panel->EnablePenalty(shown);
}

void ResetButton::Describe(engine::TypeBuilder<ResetButton>& type) {
    type.Base<engine::Component>();
    type.Field("collectionSprites", &ResetButton::collectionSprites);
    type.Field("collectionIco", &ResetButton::collectionIco);
    type.Field("valueLabel", &ResetButton::valueLabel);
    type.Field("collection", &ResetButton::collection);
    type.Command("Cost", &ResetButton::Cost);
    type.Command("GetCost", &ResetButton::GetCost);
    type.Command("Collection", &ResetButton::Collection);
    type.Command("ValueText", &ResetButton::ValueText);
    type.Command("IncreaseMultiplierIndex", &ResetButton::IncreaseMultiplierIndex);
}

} // namespace holdvane
