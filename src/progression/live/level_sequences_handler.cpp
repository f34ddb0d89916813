/*
 * Leads the player through configured sequences of levels, the tutorial among them. At start
 * LevelSequencesHandler binds the stored progress and picks the tutorial, the launch sequence or
 * nothing, leaving the pick in activeSequence and playTutorial; no level is loaded yet.
 * LevelSequenceSettings::LoadNext does that, one step per call, and reports the step back to the
 * handler, which keeps it for the next start. A watch on the chosen level can mark the sequence as
 * abandoned, and ClearTrigger acts on that mark.
 */
#include "progression/live/level_sequences_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/event_system.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_commands.h"
#include "framework/util/smart_property.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/input/player_entities.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {

/// Owns the watch on the chosen level, which all sequences share.
engine::Tracked& WatchOwner() {
    // Belonging to no single sequence, it lets ClearTrigger remove the handlers whichever sequence
    // armed them.
    static engine::Tracked owner;
    return owner;
}

std::shared_ptr<SmartProperty<bool>> BindFlag(std::string_view key) {
    return Core::Data ? Core::Data->GetProperty<bool>(std::string(key), false, Core::Data->CloudOrDefaultContainer())
                      : nullptr;
}

} // namespace

// One sequence.

bool LevelSequenceSettings::IsAtLastStep() const {
    // The cast comes before the subtraction: an empty list gives -1 rather than a huge unsigned
    // number, and so counts as finished even at stage -1.
    return !IsEndless && CurrentStage >= static_cast<std::int32_t>(levels.size()) - 1;
}

void LevelSequenceSettings::AdvanceStage() {
    LevelSequencesHandler* handler = LevelSequencesHandler::Instance();
    // Stores the stage being left, not the one entered. Leaving stage 0 stores 0 and plays level
    // 1; a tutorial restarted then resumes at stage 0, and the next LoadNext plays level 1 again.
    if (handler)
        handler->SetStepIndex(CurrentStage);
    const auto count = static_cast<std::int32_t>(levels.size());
    if (count == 0)
        return;
    // With three levels, stage 2 leads to 3 % 3 = 0 when endless. The initial -1 leads to 0 either
    // way.
    std::int32_t next = CurrentStage + 1;
    next = IsEndless ? ((next % count) + count) % count : std::clamp(next, 0, count - 1);
    CurrentStage = next;
    levels[static_cast<std::size_t>(next)].Use();
}

bool LevelSequenceSettings::LoadNext(bool supportAbort) {
    // At the end the stored step goes one past the last: with three levels, stage 2 stores 3. A
    // restart at 3 still lands here, and the size check keeps the number from growing.
    if (IsAtLastStep()) {
        if (LevelSequencesHandler* handler = LevelSequencesHandler::Instance();
            handler && CurrentStage < static_cast<std::int32_t>(levels.size()))
            handler->SetStepIndex(CurrentStage + 1);
        Log::Error("IsAtLastStep");
        if (!MainAfter)
            return false;
        Log::Error("MainAfter");
        // No member is read from here on, since letting the active sequence go may drop a
        // reference to this very object.
        LevelSequencesHandler::SetActiveSequence(nullptr);
        States::StateCommands::SwitchState("menu");
        return true;
    }
    AdvanceStage();
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    // Cleared after AdvanceStage, so that a level change made by the step itself does not count as
    // an abort, even when the watch is still armed from an earlier load.
    abortExecution = false;
    if (supportAbort)
        ArmWatch();
    LevelLoader::LoadLevel();
    if (const auto manager = GameRulesManager::Instance(); manager && manager->CurrentRules) {
        GameRules::SetGameModeType(GameModeType::Challenge);
        manager->CurrentRules->UpdateGameModeBasedOnLevelGroup(true);
    }
    return true;
}

void LevelSequenceSettings::ArmWatch() {
    // Armed at most once, so that a second load does not stack a second handler.
    if (abortExecutionTriggered)
        return;
    abortExecutionTriggered = true;
    // Captures nothing, as the flag is shared by the sequences. The handler only leaves a mark;
    // the sequence goes on until ClearTrigger looks at it.
    const auto fire = [](const std::string&) { abortExecution = true; };
    GameplaySettings::LevelGroup.ValueChanged.Add(&WatchOwner(), fire);
    GameplaySettings::LevelName.ValueChanged.Add(&WatchOwner(), fire);
}

void LevelSequenceSettings::ClearTrigger() {
    if (!abortExecutionTriggered)
        return;
    abortExecutionTriggered = false;
    GameplaySettings::LevelGroup.ValueChanged.RemoveAll(&WatchOwner());
    GameplaySettings::LevelName.ValueChanged.RemoveAll(&WatchOwner());
    // A level chosen by other means since the last load ends the sequence here: nothing stays
    // active and playTutorial is off. Without such a change only the watch is removed.
    if (abortExecution) {
        abortExecution = false;
        LevelSequencesHandler::SetActiveSequence(nullptr);
        LevelSequencesHandler::playTutorial = false;
    }
}

void LevelSequenceSettings::Describe(engine::TypeBuilder<LevelSequenceSettings>& type) {
    type.Field("ID", &LevelSequenceSettings::ID);
    type.Field("levels", &LevelSequenceSettings::levels);
    type.Field("IsEndless", &LevelSequenceSettings::IsEndless);
    type.Field("MainAfter", &LevelSequenceSettings::MainAfter);
    type.Field("CurrentStage", &LevelSequenceSettings::CurrentStage);
}

// The configuration.

std::shared_ptr<LevelSequenceSettings> LevelSequencesConfigNode::GetSequence(std::string_view id) const {
    // The first entry with the id wins. The caller shares the configuration's own object, so a
    // CurrentStage set on it stays there for the next one to ask.
    for (const auto& sequence : sequenceList)
        if (sequence && sequence->ID == id)
            return sequence;
    return nullptr;
}

std::vector<std::string> LevelSequencesConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const auto& sequence : sequenceList)
        if (sequence)
            ids.push_back(sequence->ID);
    return ids;
}

std::vector<std::string> LevelSequenceSelectorAttribute::Elements() const {
    // Asked before the configuration is up, it gives an empty list and looks again on the next
    // call.
    if (!config && Core::Config)
        config = Core::Config->GetConfigNode<LevelSequencesConfigNode>(LevelSequencesConfigNode::ConfigKey);
    return config ? config->GetAllIDs() : std::vector<std::string>{};
}

void LevelSequencesConfigNode::Describe(engine::TypeBuilder<LevelSequencesConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("OnLaunchSequence", &LevelSequencesConfigNode::OnLaunchSequence).With(LevelSequenceSelectorAttribute{});
    type.Field("TutorialSequence", &LevelSequencesConfigNode::TutorialSequence).With(LevelSequenceSelectorAttribute{});
    type.Field("TutorialV2Sequence", &LevelSequencesConfigNode::TutorialV2Sequence)
        .With(LevelSequenceSelectorAttribute{});
    type.Field("sequenceList", &LevelSequencesConfigNode::sequenceList);
}

// The module.

LevelSequencesHandler::~LevelSequencesHandler() {
    // A module dropped without being stopped must not be reached through a stale pointer.
    if (instance == this)
        instance = nullptr;
}

void LevelSequencesHandler::Describe(engine::TypeBuilder<LevelSequencesHandler>& type) {
    type.Base<DelayedCoreModule>();
    // The game-mode check must see a new player's tutorial as not done, so it runs first: this module marks it done
    // at the first start when no tutorial is configured.
    type.Attribute(InitializeAfterServices{{"OstivStore.StoreService", "Velmoran.Data.DataService",
                                            "RandomizedItemDataBase", "LootHandler", "Holdvane.GameModeProgression"}});
    type.Command("CompletedTutorialV2", &LevelSequencesHandler::CompletedTutorialV2);
    type.Command("RepeatTutorial", &LevelSequencesHandler::RepeatTutorial);
}

std::string LevelSequencesHandler::TutorialId() {
    // An empty id means no tutorial; Initialize and RepeatTutorial both test for it.
    if (!config)
        return {};
    return Features::State(Features::TutorialV2ID) ? config->TutorialV2Sequence : config->TutorialSequence;
}

std::string LevelSequencesHandler::TutorialVariant() {
    return instance && instance->tutorialVariant ? instance->tutorialVariant->Value() : std::string();
}

void LevelSequencesHandler::Initialize() {
    if (DelayInit())
        return;
    instance = this;
    BindProperties();
    config = Core::Config ? Core::Config->GetConfigNode<LevelSequencesConfigNode>(LevelSequencesConfigNode::ConfigKey)
                          : nullptr;
    const std::string tutorialId = TutorialId();
    Log::Error("TUTORIAL: " + tutorialId);
    const bool tutorialDone = gamePlayTutorialCompleted && gamePlayTutorialCompleted->Value();
    if (!RemoteParametersUtility::TutorialEnabled() || tutorialDone || tutorialId.empty()) {
        ChooseWithoutTutorial();
        SetIsInitialized(true);
        return;
    }
    // The variant is chosen once and saved. A player who began with TutorialSequence stays on it
    // when the TutorialV2 flag is turned on later, because the sequence is looked up by the stored
    // value and not by tutorialId.
    if (tutorialVariant && tutorialVariant->Value().empty()) {
        tutorialVariant->SetValue(tutorialId);
        Core::Data->SaveProperty(std::string(TutorialVariantKey));
        Log::Error("Selected tutorial variant: " + tutorialId);
    }
    const std::string variant = tutorialVariant ? tutorialVariant->Value() : tutorialId;
    std::shared_ptr<LevelSequenceSettings> sequence = config ? config->GetSequence(variant) : nullptr;
    if (!sequence) {
        // A stored variant from an older configuration, or an id with no entry: playing on as if there were no
        // tutorial beats a start that cannot go on.
        Log::Error("The tutorial sequence " + variant + " is not configured; going on without the tutorial");
        ChooseWithoutTutorial();
        SetIsInitialized(true);
        return;
    }
    // Resumes after the last stage left. A new player has -1, one before the first level, so the
    // first LoadNext plays index 0.
    sequence->CurrentStage = StepIndex();
    SetActiveSequence(std::move(sequence));
    playTutorial = true;
    SetIsInitialized(true);
}

void LevelSequencesHandler::ChooseWithoutTutorial() {
    // With no launch sequence the player goes straight on: both tutorials are marked as done, also
    // when remote parameters turned the tutorial off, and navigation events are switched on if the
    // player entities are there.
    if (!config || config->OnLaunchSequence.empty()) {
        if (menuTutorialCompleted)
            menuTutorialCompleted->SetValue(true);
        if (gamePlayTutorialCompleted)
            gamePlayTutorialCompleted->SetValue(true);
        if (const engine::Ref<PlayerEntities> players = PlayerEntities::Instance())
            if (const engine::Ref<engine::EventSystem> events = players->EventSystem())
                events->sendNavigationEvents = true;
        return;
    }
    SetActiveSequence(config->GetSequence(config->OnLaunchSequence));
    // Raised for a launch sequence too, so the flag alone does not tell that the tutorial is being
    // played.
    playTutorial = true;
}

void LevelSequencesHandler::Deinitialize() {
    LevelSequenceSettings::ClearTrigger();
    SetActiveSequence(nullptr);
    playTutorial = false;
    config.reset();
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

void LevelSequencesHandler::BindProperties() {
    gamePlayTutorialCompleted = BindFlag(GameplayTutorialCompletedKey);
    menuTutorialCompleted = BindFlag(MenuTutorialCompletedKey);
    if (!Core::Data)
        return;
    stepIndex =
        Core::Data->GetProperty<std::int32_t>(std::string(StepIndexKey), -1, Core::Data->CloudOrDefaultContainer());
    tutorialVariant = Core::Data->GetProperty<std::string>(std::string(TutorialVariantKey), std::string(),
                                                           Core::Data->CloudOrDefaultContainer());
}

void LevelSequencesHandler::SetActiveSequence(std::shared_ptr<LevelSequenceSettings> sequence) {
    activeSequence = std::move(sequence);
    Log::Error(activeSequence ? "###### ACTIVE SEQUENCE SET " + activeSequence->ID : "###### ACTIVE SEQUENCE NULL");
}

bool LevelSequencesHandler::MenuTutorialCompleted() const {
    return menuTutorialCompleted && menuTutorialCompleted->Value();
}

std::int32_t LevelSequencesHandler::StepIndex() const {
    return stepIndex ? stepIndex->Value() : -1;
}

void LevelSequencesHandler::SetStepIndex(std::int32_t index) {
    if (stepIndex)
        stepIndex->SetValue(index);
}

void LevelSequencesHandler::CompletedTutorialV2() {
    // Bound here rather than taken from the members, so the command does not depend on
    // BindProperties having run.
    const auto gameplay = BindFlag(GameplayTutorialCompletedKey);
    const auto menu = BindFlag(MenuTutorialCompletedKey);
    if (!Features::State(Features::TutorialV2ID) || !gameplay || !menu)
        return;
    gameplay->SetValue(true);
    // The menu flag guards the reward: the first call pays and sets it, and a second one finds it
    // set and pays nothing.
    if (!menu->Value()) {
        VoxelLevel::WorldHandler::AddChallengesCurrency(SkippedTutorialReward);
        menu->SetValue(true);
    }
}

void LevelSequencesHandler::RepeatTutorial() {
    const std::string id = TutorialId();
    if (!config || id.empty())
        return;
    std::shared_ptr<LevelSequenceSettings> sequence = config->GetSequence(id);
    if (!sequence) {
        Log::Error("The tutorial sequence " + id + " is not configured");
        return;
    }
    // One before the first level, so LoadNext starts at index 0 and also puts the stored step back
    // to -1. The id is the one in force now, not the stored variant, and passing false arms no
    // watch.
    sequence->CurrentStage = -1;
    SetActiveSequence(sequence);
    sequence->LoadNext(false);
}

} // namespace holdvane
