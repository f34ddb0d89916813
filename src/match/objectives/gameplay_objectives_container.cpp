/*
 * Carries an objective through its life and keeps a level's objectives in a container that loads,
 * stores and registers them. Enabling the container turns stored bytes into objectives and hands
 * them to the GameplayMonitor; disabling it writes them back, and destroying it unregisters them.
 * Within an objective, Start launches a per-frame routine when there is a time limit, while
 * UpdateStatus and UpdateProgress are the two gates through which changes reach triggers, counters
 * and listeners. State is set before anyone is told, and progress is accepted only while the
 * objective is InProgress.
 */
#include "match/objectives/gameplay_objectives_container.h"

#include "combat/bots/ai_spawner.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "foundation/util/progress_over_time.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "hud/objectives/objectives_panel.h"
#include "level/scripting/custom_remote_trigger.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/objectives/collection_objective.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <array>

namespace holdvane {

namespace {

// Without a GameManager the match time reads 0, so durations measured from it are 0 as well.
float MatchElapsed() {
    const auto manager = GameManager::Instance();
    return manager ? manager->ElapsedTime : 0.f;
}

/// Counts one for the local car, everywhere.
void CountStatus(const char* key) {
    // Where no CollectionsManager exists the event goes uncounted, without an error.
    if (const auto ledger = CollectionsManager::Instance())
        ledger->NewCollect(MultiplayerInitVoxel::GetLocalCarViewID(), engine::Vector3(0), key, 1, true, false);
}

} // namespace

// --- Objective ---------------------------------------------------------------------------------------------------

float GameplayObjective::GetProgress() const {
    return ProgressValueFlipped ? 1 - progress : progress;
}

// With PartialProgressReward the reward follows the progress. Otherwise it is all or nothing: 0
// when failed, 1 when completed, and until then 0, or 1 for a flipped objective, which counts as
// fulfilled until it fails.
float GameplayObjective::GetProgressReward() const {
    if (PartialProgressReward)
        return GetProgress();
    switch (state) {
    case GameplayObjectiveState::Failed: return 0;
    case GameplayObjectiveState::Completed: return 1;
    default: return ProgressValueFlipped ? 1.f : 0.f;
    }
}

// A maximum of 33 at a reward share of 0.4 gives 13.2, rounded to 13.
int GameplayObjective::GetProgressRewardAmount() const {
    return static_cast<int>(engine::Round(GetProgressReward() * static_cast<float>(GetMaxRewardValue())));
}

// Negative values become 0 in either mode. A value of 1.4 is cut to 1 when clampProgress is set
// and kept otherwise, so progress may then exceed 1.
void GameplayObjective::SetProgress(float value) {
    progress = clampProgress ? std::clamp(value, 0.f, 1.f) : std::max(value, 0.f);
}

// Moves in a straight line from minTimeMultiplier at minTime to maxTimeMultiplier at maxTime, and
// stays level outside that span. With times 60 and 180 and multipliers 2 and 1, a run of 120 s
// gives t = 0.5 and a factor of 1.5.
float GameplayObjective::GetTimeMultiplier() const {
    if (!MeasureCompletionTime)
        return 1;
    // While the objective runs, the factor follows the clock; afterwards it stays at the recorded
    // completionTime.
    const float taken = state == GameplayObjectiveState::InProgress ? MatchElapsed() - startTime : completionTime;
    // Equal bounds would divide by zero, so they yield minTimeMultiplier whatever time was taken.
    const float t = minTime == maxTime ? 0.f : std::clamp((taken - minTime) / (maxTime - minTime), 0.f, 1.f);
    return minTimeMultiplier + t * (maxTimeMultiplier - minTimeMultiplier);
}

// The reward changes with time when completion time is measured: an amount of 100 at a factor of
// 1.5 gives 150.
int GameplayObjective::GetMaxRewardValue() const {
    return static_cast<int>(engine::Round(GetTimeMultiplier() * static_cast<float>(rewardAmount)));
}

// The clock is chosen once, for objectives with a time limit: the multiplayer clock in a
// multiplayer match, game time otherwise.
void GameplayObjective::Init() {
    if (TimeLimit > 0)
        timeSource = MultiplayerInitVoxel::UseMultiplayer() ? &Velmoran::TimeSources::Multiplayer
                                                            : &Velmoran::TimeSources::GameTime;
}

// Does nothing without a time limit and leaves the state alone; derived classes call it and then
// set InProgress themselves.
void GameplayObjective::Start() {
    if (TimeLimit < 1)
        return;
    // Covers a limit that was set after Init, or a Start without Init; the routine calls
    // timeSource without checking it.
    if (!timeSource)
        timeSource = &Velmoran::TimeSources::GameTime;
    startTime = timeSource();
    // Without a GameplayMonitor no routine runs, and the limit does not expire.
    if (const auto referee = GameplayMonitor::Instance())
        timer = referee->StartRoutine(TimingUpdate(weak_from_this()));
}

// Runs once per frame until the limit is reached or the objective is gone. It refreshes the panel
// and reports a falling or rising maximum reward along the way.
engine::Routine GameplayObjective::TimingUpdate(std::weak_ptr<GameplayObjective> self) {
    int remembered = 0;
    bool first = true;
    while (true) {
        // The objective is held only between frames' waits: held across one, the routine kept alive the objective
        // that keeps the routine, and a match left before its time ran out never freed either.
        {
            const auto objective = self.lock();
            if (!objective)
                co_return;
            objective->currentTime = objective->timeSource() - objective->startTime;
            if (first) {
                first = false;
                // Taken on the first pass as the baseline, so MaxRewardValueChanged is raised for
                // later changes and not for the starting value.
                remembered = objective->MeasureCompletionTime ? objective->GetMaxRewardValue() : 0;
            }
            if (objective->currentTime >= static_cast<float>(objective->TimeLimit)) {
                // When time is up, Resolve comes first so that the outcome is settled while the
                // objective's parts are still attached; Remove takes them down.
                objective->Resolve();
                // Cleared before Remove, whose KilLTimer would otherwise stop the very routine
                // that is making the call.
                objective->timer = {};
                objective->Remove();
                co_return;
            }
            if (objective->panel)
                objective->panel->UpdateTime(static_cast<float>(objective->TimeLimit) - objective->currentTime);
            if (objective->MeasureCompletionTime) {
                const int now = objective->GetMaxRewardValue();
                // Compares rounded whole rewards, so listeners hear about a visible change instead
                // of being called on each frame.
                if (now != remembered) {
                    remembered = now;
                    objective->MaxRewardValueChanged.Raise(*objective);
                }
            }
        }
        co_await engine::NextFrame();
    }
}

// Can be called repeatedly, since an empty handle is skipped. When the GameplayMonitor no longer
// exists, the handle is dropped without a Stop.
void GameplayObjective::KilLTimer() {
    if (timer && GameplayMonitor::Exists())
        timer.Stop();
    timer = {};
}

void GameplayObjective::Remove() {
    KilLTimer();
}

// The trigger is rebuilt from its stored form on the first call and kept for later ones. If
// rebuilding yields nothing, this call does nothing and the next one tries again.
void ObjectiveStateTrigger::Fire() {
    if (!trigger) {
        CustomRemoteTriggerSerializable stored;
        stored.dataSerialized = triggerSerialized;
        trigger = stored.GetDeserialized();
    }
    if (trigger)
        trigger->Trigger(true);
}

// Several triggers may name the same state, and each of them fires, in list order.
void GameplayObjective::CallTriggers(GameplayObjectiveState entered) {
    if (!stateTriggers)
        return;
    for (const auto& trigger : *stateTriggers)
        if (trigger && trigger->triggerState == entered)
            trigger->Fire();
}

// The single path for state changes. Setting the current state again does nothing, which keeps
// triggers, counters and listeners from running twice for one change.
void GameplayObjective::UpdateStatus(GameplayObjectiveState newState) {
    if (newState == state)
        return;
    // Stored before the triggers run, so code they reach reads the new state, and a nested call
    // with the same state returns at once.
    state = newState;
    CallTriggers(newState);
    if (newState == GameplayObjectiveState::Failed || newState == GameplayObjectiveState::Completed) {
        // A finished objective must not run into its time limit afterwards and be resolved a
        // second time.
        KilLTimer();
        // Recorded before StatusUpdated is raised, because listeners may ask for the reward, which
        // depends on completionTime once the objective has ended.
        if (MeasureCompletionTime)
            completionTime = MatchElapsed() - startTime;
        CountStatus(newState == GameplayObjectiveState::Failed ? "ObjectivesFailed" : "ObjectivesCompleted");
    } else if (newState == GameplayObjectiveState::InProgress) {
        MaxRewardValueChanged.Raise(*this);
        if (MeasureCompletionTime)
            startTime = MatchElapsed();
        CountStatus("ObjectivesStarted");
    }
    StatusUpdated.Raise(*this);
}

// Outside InProgress the value is frozen, so a final figure has to be sent before the state
// changes to Completed or Failed. An unchanged value raises no event.
void GameplayObjective::UpdateProgress(float value) {
    if (state != GameplayObjectiveState::InProgress || value == progress)
        return;
    SetProgress(value);
    ProgressUpdated.Raise(*this);
}

// Falls back step by step: a fixed title without an id, the id itself when there is no
// translation, and the unformatted translation when its placeholders do not fit.
std::string GameplayObjective::DisplayTitle() const {
    if (textLocaleID.empty())
        return "Default Title";
    std::string localized =
        Velmoran::Core::Localization ? Velmoran::Core::Localization->GetString(textLocaleID) : std::string();
    if (localized.empty()) {
        engine::LogError("TRANSLATION NOT FOUND for {}", textLocaleID);
        return textLocaleID;
    }
    if (!parameters)
        return localized;
    // Five arguments are always passed. Missing parameters become empty strings and those beyond
    // the fifth are ignored, so a translation may use {0} to {4}.
    std::array<std::string, 5> arguments;
    for (std::size_t i = 0; i < arguments.size() && i < parameters->size(); ++i)
        arguments[i] = Velmoran::TextUtils::Translate((*parameters)[i]);
    try {
        // A translation is only known at run time, so fmt::runtime is needed to skip the
        // compile-time check; a bad placeholder such as {7} then throws and is caught below.
        return fmt::format(fmt::runtime(localized), arguments[0], arguments[1], arguments[2], arguments[3],
                           arguments[4]);
    } catch (const fmt::format_error&) {
        engine::LogError("The title of {} cannot be formatted: {}", idKey, localized);
        return localized;
    }
}

// In a daily challenge the replacement id is written into rewardSprite itself, so later calls find
// it already in place.
std::shared_ptr<engine::Sprite> GameplayObjective::GetRewardSprite() {
    if (GameRules::GetGameModeType() == GameModeType::DailyChallenge && rewardSprite.spriteID == ObjectivesScoreID)
        rewardSprite.spriteID = "ObjectivesScore_daily";
    return rewardSprite.GetSprite();
}

void GameplayObjective::GetDisplayTitle(Velmoran::UI::Label& label) {
    label.SetTextDirectly(DisplayTitle());
}

void Describe(engine::TypeBuilder<GameplayObjectiveState>& type) {
    type.Name("Holdvane.GameplayObjectiveState");
    type.Value("Idle", GameplayObjectiveState::Idle)
        .Value("InProgress", GameplayObjectiveState::InProgress)
        .Value("Completed", GameplayObjectiveState::Completed)
        .Value("Failed", GameplayObjectiveState::Failed);
}

void Describe(engine::TypeBuilder<GameplayObjectiveTypes>& type) {
    type.Name("Holdvane.GameplayObjectiveTypes");
    type.Value("TimeLimit", GameplayObjectiveTypes::TimeLimit)
        .Value("Collections", GameplayObjectiveTypes::Collections)
        .Value("Sequenced", GameplayObjectiveTypes::Sequenced);
}

void ObjectiveStateTrigger::Describe(engine::TypeBuilder<ObjectiveStateTrigger>& type) {
    type.Name("Holdvane.ObjectiveStateTrigger");
    type.Field("triggerState", &ObjectiveStateTrigger::triggerState)
        .Field("triggerSerialized", &ObjectiveStateTrigger::triggerSerialized);
}

// The state is among the registered fields, while progress, startTime and completionTime are not.
void GameplayObjective::Describe(engine::TypeBuilder<GameplayObjective>& type) {
    type.Name("Holdvane.GameplayObjective");
    type.Base<CustomElement>();
    type.Field("isOptional", &GameplayObjective::isOptional)
        .Field("autoSkippable", &GameplayObjective::autoSkippable)
        .Field("rewardID", &GameplayObjective::rewardID)
        .Field("rewardVisual", &GameplayObjective::rewardVisual)
        .Field("rewardAmount", &GameplayObjective::rewardAmount)
        .Field("rewardSprite", &GameplayObjective::rewardSprite)
        .Field("clampProgress", &GameplayObjective::clampProgress)
        .Field("isEndless", &GameplayObjective::isEndless)
        .Field("TimeLimit", &GameplayObjective::TimeLimit)
        .Field("MeasureCompletionTime", &GameplayObjective::MeasureCompletionTime)
        .Field("minTime", &GameplayObjective::minTime)
        .Field("maxTime", &GameplayObjective::maxTime)
        .Field("minTimeMultiplier", &GameplayObjective::minTimeMultiplier)
        .Field("maxTimeMultiplier", &GameplayObjective::maxTimeMultiplier)
        .Field("isDependanced", &GameplayObjective::isDependanced)
        .Field("customRegister", &GameplayObjective::customRegister)
        .Field("state", &GameplayObjective::state)
        .Field("textLocaleID", &GameplayObjective::textLocaleID)
        .Field("parameters", &GameplayObjective::parameters)
        .Field("objectiveListSpacing", &GameplayObjective::objectiveListSpacing)
        .Field("PartialProgressReward", &GameplayObjective::PartialProgressReward)
        .Field("stateTriggers", &GameplayObjective::stateTriggers);
}

// --- Container ---------------------------------------------------------------------------------------------------

void GameplayObjectivesContainer::OnEnable() {
    if (!engine::Scenes::FindComponents<AISpawner>().empty()) {
        // Objectives are not played in levels that spawn bots.
        discarded = true;
        // By now discarded is set, so OnDisable does not write anything back for this object.
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
        return;
    }
    if (!objectivesSerialized.empty())
        Deserialize(objectivesSerialized);
}

void GameplayObjectivesContainer::OnDisable() {
    if (!discarded)
        Serialize();
}

// Unregisters each objective so that the GameplayMonitor is not left with entries from a container
// that is gone. If the monitor has already been destroyed there is nothing to undo.
void GameplayObjectivesContainer::OnDestroy() {
    if (!GameplayMonitor::Exists())
        return;
    const auto referee = GameplayMonitor::Instance();
    for (const auto& objective : objectives)
        if (objective)
            referee->UnregisterObjective(*objective);
}

// Lets each objective prepare its nested data first, then writes the whole list. The result is
// also kept in objectivesSerialized, from which OnEnable loads; if writing fails, the previous
// bytes stay.
std::optional<engine::Bytes> GameplayObjectivesContainer::Serialize() {
    if (objectives.empty())
        return std::nullopt;
    for (const auto& objective : objectives)
        if (objective)
            objective->Serialize();
    auto bytes = Velmoran::ObjectSerializer::SerializeBinary(objectives);
    if (bytes)
        objectivesSerialized = *bytes;
    return bytes;
}

// Replaces the whole list; empty data leaves the current one untouched. Entries that could not be
// restored may be null and stay in place, which is why the loops over objectives test for it.
void GameplayObjectivesContainer::Deserialize(engine::ByteSpan data) {
    if (data.empty())
        return;
    objectives = Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<GameplayObjective>>>(data);
    for (const auto& objective : objectives) {
        if (!objective)
            continue;
        // Set before the objective's own Deserialize, so that the back pointer is already valid
        // there. It is a link within the level and has to be set anew after each load.
        objective->container = this;
        objective->Deserialize();
    }
    if (!discarded)
        RegisterWithReferee();
}

// Without a GameManager there is no match to play in, so the objectives are loaded but not
// registered.
void GameplayObjectivesContainer::RegisterWithReferee() {
    if (!GameManager::Exists())
        return;
    const auto referee = GameplayMonitor::Instance();
    for (const auto& objective : objectives)
        if (objective)
            referee->RegisterNewObjective(objective);
}

// The result follows the order of the container, not of the ids. Unknown ids are passed over
// silently and an id listed twice yields its objective once, so the result can be shorter than the
// request.
std::vector<std::shared_ptr<GameplayObjective>>
GameplayObjectivesContainer::FindObjectives(const std::vector<std::string>& ids) const {
    std::vector<std::shared_ptr<GameplayObjective>> found;
    for (const auto& objective : objectives)
        if (objective && std::ranges::find(ids, objective->idKey) != ids.end())
            found.push_back(objective);
    return found;
}

// Takes the lowest free number: with Collections0 and Collections2 in use, the next is
// Collections1. The search ends because the list is finite.
std::string GameplayObjectivesContainer::GetUnusedName(GameplayObjectiveTypes type) const {
    const std::string name = engine::EnumName(type);
    for (int counter = 0;; ++counter) {
        std::string candidate = name + std::to_string(counter);
        if (std::ranges::none_of(objectives, [&](const auto& o) { return o && o->idKey == candidate; }))
            return candidate;
    }
}

// The number is cast to the enum unchecked, so a value that matches no case falls through the
// switch and gives null.
std::shared_ptr<GameplayObjective> GameplayObjectiveData::GetInstance(int type) {
    switch (static_cast<GameplayObjectiveTypes>(type)) {
    case GameplayObjectiveTypes::TimeLimit: return std::make_shared<TimeLimitObjective>();
    case GameplayObjectiveTypes::Collections: return std::make_shared<CollectionObjective>();
    case GameplayObjectiveTypes::Sequenced: return std::make_shared<SequencedObjective>();
    }
    return nullptr;
}

namespace {

/// The kind of the objective's own class; none for a class that no container is given directly.
std::optional<GameplayObjectiveTypes> KindOf(const GameplayObjective& objective) {
    switch (objective.Kind()) {
    case ObjectiveKind::TimeLimit: return GameplayObjectiveTypes::TimeLimit;
    case ObjectiveKind::Collection: return GameplayObjectiveTypes::Collections;
    case ObjectiveKind::Sequenced: return GameplayObjectiveTypes::Sequenced;
    default: return std::nullopt;
    }
}

} // namespace

std::shared_ptr<GameplayObjective> GameplayObjectivesContainer::AddObjective(GameplayObjectiveTypes type) {
    std::shared_ptr<GameplayObjective> made = GameplayObjectiveData::GetInstance(static_cast<int>(type));
    if (!made)
        return nullptr;
    made->idKey = GetUnusedName(type);
    made->container = this;
    objectives.push_back(made);
    return made;
}

// Remembers the objective itself, not a snapshot, so edits made before pasting show up in the
// copy. An index out of range leaves the clipboard as it was.
void GameplayObjectivesContainer::CopyObjective(int index) {
    if (index >= 0 && index < static_cast<int>(objectives.size()))
        clipboard = objectives[static_cast<std::size_t>(index)];
}

std::shared_ptr<GameplayObjective> GameplayObjectivesContainer::PasteGameplayObjective() {
    if (!clipboard)
        return nullptr;
    // A copy through the stored form, so that nothing of it is shared with the original.
    clipboard->Serialize();
    // Wrapped in a list of one because the stored form is a list of objectives; the result is
    // accepted only if exactly one comes back and it is not null.
    const auto bytes = Velmoran::ObjectSerializer::SerializeBinary(std::vector{clipboard});
    auto copies = bytes
                      ? Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<GameplayObjective>>>(
                            engine::ByteSpan(*bytes))
                      : std::vector<std::shared_ptr<GameplayObjective>>{};
    if (copies.size() != 1 || !copies.front())
        return nullptr;
    std::shared_ptr<GameplayObjective> copy = copies.front();
    copy->container = this;
    copy->Deserialize();
    // The copy needs an id of its own, since FindObjectives matches by id and would otherwise
    // return both. A kind that has no container type keeps the id it came with.
    if (const auto type = KindOf(*copy))
        copy->idKey = GetUnusedName(*type);
    objectives.push_back(copy);
    return copy;
}

// Later objectives move down by one, so an index held from before the call no longer fits. An
// index out of range is ignored.
void GameplayObjectivesContainer::RemoveObjective(int index) {
    if (index >= 0 && index < static_cast<int>(objectives.size()))
        objectives.erase(objectives.begin() + index);
}

void GameplayObjectivesContainer::Describe(engine::TypeBuilder<GameplayObjectivesContainer>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
