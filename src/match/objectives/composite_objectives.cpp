/*
 * Builds three composite objectives out of simpler ones by listening to their events and folding
 * the results into their own state and progress. News travels upwards: a stage owns a collection
 * of goals and repeats its status and progress, the sequence reacts by closing that stage and
 * opening the next, and the timed objective counts completed and failed dependencies in the same
 * way. Init prepares the parts and Start sets the state to InProgress, without which status and
 * progress reports from below are ignored. Listeners are detached before a part is removed, so
 * that its teardown cannot be counted as a result.
 */
#include "match/objectives/composite_objectives.h"

#include "app/widgets/util.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/value_randomizer.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/rules/collection_callback.h"
#include "match/rules/gameplay_monitor.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace holdvane {

// --- Time limit ------------------------------------------------------------------------------------------------------

void TimeLimitObjective::Init() {
    // The fraction of a second is dropped, so 60.9 becomes 60 and 0.5 becomes 0, which means no
    // timer. The copy has to come before the base Init, which picks a clock only when TimeLimit is
    // above zero.
    TimeLimit = static_cast<int>(timeLimit);
    GameplayObjective::Init();
    // The flag keeps a repeated Init from adding the handler to GameFinished a second time; Remove
    // clears it again.
    if (const auto manager = GameManager::Instance(); manager && !listeningToFinish) {
        manager->GameFinished.Add(this, &TimeLimitObjective::OnGameFinished);
        listeningToFinish = true;
    }
    completedDependancies = 0;
    // Dependencies handed over through SetSuccessDependancies take precedence over the id list.
    // Otherwise the ids are looked up in the container, so the objectives they name must already
    // be in it.
    if (dependenciesSet || !container)
        return;
    SetSuccessDependancies(container->FindObjectives(successDependanciesList));
}

// Takes the list over, subscribes to each entry that is not null and works out how many failures
// can be spared. A null entry still counts towards the size of the list.
void TimeLimitObjective::SetSuccessDependancies(std::vector<std::shared_ptr<GameplayObjective>> list) {
    successDependancies = std::move(list);
    dependenciesSet = true;
    for (const auto& dependency : successDependancies)
        if (dependency)
            Listen(*dependency);
    // With 3 dependencies and 2 required, one may fail and the second failure loses the objective.
    // If the list is shorter than the requirement the result is negative, and the first failure
    // already loses.
    allowedFails = static_cast<int>(successDependancies.size()) - dependanciesRequired;
}

void TimeLimitObjective::Listen(GameplayObjective& dependency) {
    dependency.StatusUpdated.Add(this, &TimeLimitObjective::DependancyUpdated);
    dependency.ProgressUpdated.Add(this, &TimeLimitObjective::OnProgress);
}

void TimeLimitObjective::Unlisten(GameplayObjective& dependency) {
    dependency.StatusUpdated.Remove(this, &TimeLimitObjective::DependancyUpdated);
    dependency.ProgressUpdated.Remove(this, &TimeLimitObjective::OnProgress);
}

void TimeLimitObjective::Start() {
    GameplayObjective::Start();
    for (const auto& dependency : successDependancies)
        if (dependency)
            dependency->Start();
    UpdateStatus(GameplayObjectiveState::InProgress);
}

// Progress is the mean of the best `required` dependency rewards, so extra dependencies that lag
// behind do not pull it down. The sender is ignored and everything is read afresh, with null
// entries counting as 0.
void TimeLimitObjective::OnProgress(GameplayObjective&) {
    const int required = std::max(dependanciesRequired, 1);
    scratch.clear();
    for (const auto& dependency : successDependancies)
        scratch.push_back(dependency ? dependency->GetProgressReward() : 0.f);
    float total = 0;
    // When each dependency is needed there is nothing to choose between, and the plain mean saves
    // the sort.
    if (static_cast<int>(scratch.size()) == required) {
        for (const float value : scratch)
            total += value / static_cast<float>(required);
    } else {
        // With 2 required and rewards 1, 0.2 and 0.6, the sorted list starts 1, 0.6 and gives (1 +
        // 0.6) / 2 = 0.8. When fewer entries than required exist the loop stops early but the
        // divisor stays, so a missing one weighs as zero.
        std::ranges::sort(scratch, std::greater<>());
        for (int i = 0; i < required && i < static_cast<int>(scratch.size()); ++i)
            total += scratch[static_cast<std::size_t>(i)];
        total /= static_cast<float>(required);
    }
    UpdateProgress(total);
}

// Counts a dependency's final state once. Reports that arrive while this objective is not
// InProgress are dropped, so nothing changes the outcome after it is decided.
void TimeLimitObjective::DependancyUpdated(GameplayObjective& dependency) {
    if (state != GameplayObjectiveState::InProgress)
        return;
    if (dependency.GetState() == GameplayObjectiveState::Completed) {
        // Detached before counting, so a later status change of the same dependency cannot be
        // counted again.
        Unlisten(dependency);
        completedDependancies += 1;
        engine::LogError("dependency completed {}", completedDependancies);
        if (static_cast<int>(completedDependancies) != dependanciesRequired) {
            // The count is held as a float, so the division keeps its fraction: 1 of 4 gives 0.25.
            UpdateProgress(completedDependancies / static_cast<float>(std::max(dependanciesRequired, 1)));
        } else {
            engine::LogError("timer completed");
            UpdateStatus(GameplayObjectiveState::Completed);
        }
    } else if (dependency.GetState() == GameplayObjectiveState::Failed) {
        ++failedDependancies;
        Unlisten(dependency);
        // Too many failures put the requirement out of reach, so the timer and the remaining
        // dependencies are stopped at once instead of running until the time is up.
        if (failedDependancies > allowedFails) {
            UpdateStatus(GameplayObjectiveState::Failed);
            Remove();
        }
    }
}

// Stops the timer, then detaches from and removes each dependency. It also runs from within
// GameFinished, by way of OnGameFinished, and a second call finds listeningToFinish cleared and
// skips the manager.
void TimeLimitObjective::Remove() {
    KilLTimer();
    // Removing a dependency may report its last state; this objective no longer listens by then.
    const auto dependencies = successDependancies;
    for (const auto& dependency : dependencies) {
        if (!dependency)
            continue;
        Unlisten(*dependency);
        dependency->Remove();
    }
    if (listeningToFinish && GameManager::Exists())
        GameManager::Instance()->GameFinished.Remove(this, &TimeLimitObjective::OnGameFinished);
    listeningToFinish = false;
}

// The ids in successDependanciesList are registered, not the resolved pointers, which is why Init
// has to look the dependencies up again.
void TimeLimitObjective::Describe(engine::TypeBuilder<TimeLimitObjective>& type) {
    type.Name("Holdvane.TimeLimitObjective");
    type.Base<GameplayObjective>();
    type.Field("timeLimit", &TimeLimitObjective::timeLimit)
        .Field("successDependanciesList", &TimeLimitObjective::successDependanciesList)
        .Field("dependanciesRequired", &TimeLimitObjective::dependanciesRequired);
}

// --- Sequence
// ----------------------------------------------------------------------------------------------------------

void Describe(engine::TypeBuilder<ObjectiveSequenceApproach>& type) {
    type.Name("Holdvane.ObjectiveSequenceApproach");
    type.Value("Defined", ObjectiveSequenceApproach::Defined)
        .Value("RandomizedOrder", ObjectiveSequenceApproach::RandomizedOrder)
        .Value("Endless", ObjectiveSequenceApproach::Endless);
}

// Stages are objectives in their own right and the base call does not know of them, so each gets
// the call passed on. The list may still hold nulls here, since they are dropped no earlier than
// Init.
void SequencedObjective::Serialize() {
    GameplayObjective::Serialize();
    if (randomizedObjectives)
        for (const auto& stage : *randomizedObjectives)
            if (stage)
                stage->Serialize();
}

void SequencedObjective::Deserialize() {
    GameplayObjective::Deserialize();
    if (randomizedObjectives)
        for (const auto& stage : *randomizedObjectives)
            if (stage)
                stage->Deserialize();
}

// Hands each stage its links to the sequence and, for RandomizedOrder, shuffles the list in place.
// The stages themselves are initialised one by one in Begin, when their turn comes.
void SequencedObjective::Init() {
    GameplayObjective::Init();
    // Nulls go first: the code below and the stage selection dereference entries without a check,
    // and StageCount should count playable stages.
    if (randomizedObjectives)
        std::erase(*randomizedObjectives, nullptr);
    if (!randomizedObjectives || randomizedObjectives->empty()) {
        engine::LogError("Objectives Seqence is empty, initialization stopped.");
        return;
    }
    for (const auto& stage : *randomizedObjectives) {
        stage->parent = this;
        stage->container = container;
        // Stages take over the sequence's own optional flag, which later decides whether a failed
        // stage can be forgiven.
        stage->SetOptional(IsOptional());
    }
    if (sequenceApproach == ObjectiveSequenceApproach::RandomizedOrder) {
        // Each stage draws one key up front and the list is sorted by key. Keys 0.7, 0.2 and 0.5
        // for A, B and C give the order B, C, A. Drawing inside the comparison instead would give
        // the sort an inconsistent order.
        std::vector<std::pair<float, std::shared_ptr<RandomizedObjective>>> keyed;
        for (const auto& stage : *randomizedObjectives)
            keyed.emplace_back(CustomRandom::GameplayFloat(), stage);
        // The projection compares keys alone, never the pointers, and the stable sort leaves
        // stages with equal keys in their listed order.
        std::ranges::stable_sort(keyed, {}, &std::pair<float, std::shared_ptr<RandomizedObjective>>::first);
        randomizedObjectives->clear();
        for (auto& [key, stage] : keyed)
            randomizedObjectives->push_back(std::move(stage));
    }
}

// Sets the sequence to InProgress and opens its first stage. currentSequenceStage begins at -1, so
// the advance in GetNextObjective lands on index 0.
void SequencedObjective::Start() {
    GameplayObjective::Start();
    accumulatedProgress = 0;
    // With 5 stages and 3 required, two failures can be spared; each forgiven one lowers this
    // count.
    allowedFails = StageCount() - sequenceRequired;
    UpdateStatus(GameplayObjectiveState::InProgress);
    // An endless sequence indexes the list without a check of its own, so an absent or empty list
    // must not reach GetNextObjective.
    if (StageCount() == 0)
        return;
    if (GetNextObjective()) {
        currentObjective->StatusUpdated.Add(this, &SequencedObjective::CurrentObjective_StatusUpdated);
        Begin(currentObjective);
    }
}

// Initialises the stage at once, so its goals exist for display, and leaves its Start to a
// routine. Without a GameplayMonitor there is nothing to run that routine and the stage is not
// started. shared_from_this requires the sequence to be owned by a shared_ptr.
void SequencedObjective::Begin(std::shared_ptr<RandomizedObjective> stage) {
    stage->Init();
    if (const auto referee = GameplayMonitor::Instance())
        referee->StartRoutine(BeginStage(std::static_pointer_cast<SequencedObjective>(shared_from_this()), stage));
}

// The pointers are taken by value because a coroutine outlives the call that created it. The
// sequence is held weakly, so a waiting routine does not keep it alive.
engine::Routine SequencedObjective::BeginStage(std::weak_ptr<SequencedObjective> sequence,
                                               std::shared_ptr<RandomizedObjective> stage) {
    engine::Routine frames = Util::WaitForFrames(5);
    co_await frames;
    const auto owner = sequence.lock();
    // The sequence may be gone or may have moved on during the wait; a stage that is no longer
    // current must not start.
    if (owner && owner->currentObjective && owner->currentObjective == stage)
        stage->Start();
}

// StageUpdated reports a move between stages, so entering index 0 raises nothing, and neither does
// stepping past the end. With 3 stages it is raised for 1 and 2; an endless sequence has no upper
// end.
void SequencedObjective::SetStage(int value) {
    currentSequenceStage = value;
    if (value >= 1 && (sequenceApproach == ObjectiveSequenceApproach::Endless || value < StageCount()))
        OnStageUpdated(*this);
}

void SequencedObjective::DebugPrintCurrnetObjectiveGoals(const std::string& title) const {
    if (!title.empty())
        engine::LogInfo("{}", title);
    if (!currentObjective) {
        engine::LogInfo("Current objective is null");
        return;
    }
    engine::LogInfo("### Init objective of type: RandomizedObjective");
    for (const auto& goal : currentObjective->CallBackData())
        if (goal)
            engine::LogInfo("### Objective: {} -> {}", goal->collectionID, goal->amount);
}

// Detaches progress from the old stage, advances the index, picks the new stage and attaches to
// it. The caller subscribes to StatusUpdated and calls Begin when this returns true.
bool SequencedObjective::GetNextObjective() {
    if (currentObjective)
        currentObjective->ProgressUpdated.Remove(this, &SequencedObjective::Current_ProgressUpdated);
    SetStage(currentSequenceStage + 1);
    // Sent before the state can become Completed further down, since UpdateProgress does nothing
    // once the sequence is no longer InProgress.
    UpdateProgress(accumulatedProgress);
    const int count = StageCount();
    if (sequenceApproach == ObjectiveSequenceApproach::Endless) {
        if (count > 1) {
            int pick = 0;
            // The draw is scaled and truncated: 0.5 with 3 stages gives 1.5 and so index 1, and
            // the minimum catches a draw of exactly 1. It repeats while it hits the stage just
            // played, except for the first stage. With a single stage this would loop for ever,
            // hence the count test above.
            do
                pick = std::min(static_cast<int>(CustomRandom::GameplayFloat() * static_cast<float>(count)), count - 1);
            while (pick == randomizedIndex && currentSequenceStage > 0);
            randomizedIndex = pick;
        }
        currentObjective = (*randomizedObjectives)[static_cast<std::size_t>(std::clamp(randomizedIndex, 0, count - 1))];
    } else if (currentSequenceStage >= count) {
        // Listeners to this status change still see the last stage as current, because the pointer
        // is cleared after it.
        UpdateStatus(GameplayObjectiveState::Completed);
        currentObjective = nullptr;
    } else {
        currentObjective = (*randomizedObjectives)[static_cast<std::size_t>(currentSequenceStage)];
    }
    if (currentObjective) {
        currentObjective->ProgressUpdated.Add(this, &SequencedObjective::Current_ProgressUpdated);
        // Reads the new stage once by hand, so that a starting value other than zero, as a flipped
        // stage can have, is counted from the beginning.
        Current_ProgressUpdated(*currentObjective);
    }
    OnCurrentObjectiveChanged(currentObjective.get());
    return static_cast<bool>(currentObjective);
}

void SequencedObjective::Current_ProgressUpdated(GameplayObjective& stage) {
    UpdateProgress(accumulatedProgress + stage.GetProgressReward());
}

// Callers pass a sum measured in stages, not a fraction. With 4 stages, one completed and the
// current one at 0.5, the argument is 1.5 and the stored progress 0.375.
void SequencedObjective::UpdateProgress(float value) {
    if (state != GameplayObjectiveState::InProgress)
        return;
    // An endless sequence shows the progress per stage played; during the first stage that is the stage's own.
    const float d = sequenceApproach == ObjectiveSequenceApproach::Endless
                        ? static_cast<float>(std::max(currentSequenceStage, 1))
                        : static_cast<float>(std::max(StageCount(), 1));
    GameplayObjective::UpdateProgress(value / d);
}

// Closes a stage that has ended and moves the sequence on. Intermediate states and reports from a
// stage that is no longer current are ignored.
void SequencedObjective::CurrentObjective_StatusUpdated(GameplayObjective& stage) {
    if (!currentObjective || &stage != currentObjective.get())
        return;
    const GameplayObjectiveState s = stage.GetState();
    if (s != GameplayObjectiveState::Completed && s != GameplayObjectiveState::Failed)
        return;
    // This copy keeps the stage alive and reachable while GetNextObjective replaces
    // currentObjective.
    const auto ended = currentObjective;
    ended->StatusUpdated.Remove(this, &SequencedObjective::CurrentObjective_StatusUpdated);
    // A completed stage is worth 1 and a failed one nothing, unless it grants partial progress:
    // one completed stage and one that failed at 0.4 make 1.4.
    if (s == GameplayObjectiveState::Completed)
        accumulatedProgress += 1;
    else if (ended->PartialProgressReward)
        accumulatedProgress += ended->GetProgress();
    ended->Remove();
    if (s == GameplayObjectiveState::Failed) {
        // A failure is forgiven only for an optional stage while some are left to spare. Since
        // Init copies the sequence's flag to its stages, a sequence that is not optional fails
        // with its first failed stage.
        if (allowedFails == 0 || !ended->IsOptional()) {
            UpdateStatus(GameplayObjectiveState::Failed);
            return;
        }
        --allowedFails;
    }
    if (GetNextObjective()) {
        currentObjective->StatusUpdated.Add(this, &SequencedObjective::CurrentObjective_StatusUpdated);
        Begin(currentObjective);
    }
}

void SequencedObjective::Remove() {
    KilLTimer();
    if (currentObjective)
        currentObjective->Remove();
}

// True when no goal of the current stage is both still open and set to CompareResultType::Success.
// A null callback is treated as completed, which also ends the test before its data is read.
bool SequencedObjective::IsResolvable() const {
    if (!currentObjective || !currentObjective->CollectionInstance())
        return false;
    return std::ranges::none_of(currentObjective->CollectionInstance()->CallBacks(), [](const auto& callback) {
        const GameplayObjectiveState s = callback ? callback->GetState() : GameplayObjectiveState::Completed;
        return (s == GameplayObjectiveState::Idle || s == GameplayObjectiveState::InProgress) &&
               callback->GetData()->compareResult == CompareResultType::Success;
    });
}

void SequencedObjective::GetDisplayTitle(Velmoran::UI::Label& label) {
    if (currentObjective && !currentObjective->CallBacks().empty() && currentObjective->CallBacks().front())
        currentObjective->CallBacks().front()->GetDisplayText(label);
    else
        GameplayObjective::GetDisplayTitle(label);
}

void SequencedObjective::Describe(engine::TypeBuilder<SequencedObjective>& type) {
    type.Name("Holdvane.SequencedObjective");
    type.Base<GameplayObjective>();
    type.Field("randomizedObjectives", &SequencedObjective::randomizedObjectives)
        .Field("sequenceApproach", &SequencedObjective::sequenceApproach)
        .Field("sequenceRequired", &SequencedObjective::sequenceRequired);
}

// --- Randomized stage ----------------------------------------------------------------------------------------------

const std::vector<std::shared_ptr<CollectionCallbackData>>& RandomizedObjective::CallBackData() const {
    static const std::vector<std::shared_ptr<CollectionCallbackData>> none;
    return callbackData ? *callbackData : none;
}

void RandomizedObjective::SetCallBackData(std::vector<std::shared_ptr<CollectionCallbackData>> data) {
    callbackData = std::move(data);
}

// Read from the inner collection, not from this object's own stored progress. Before Init it
// counts as 0, or as 1 when flipped.
float RandomizedObjective::GetProgress() const {
    const float inner = collectionObjectiveInstance ? collectionObjectiveInstance->GetProgress() : 0.f;
    return ProgressValueFlipped ? 1 - inner : inner;
}

// The sequence's reward is split evenly by integer division: 100 over 3 stages gives 33 each, and
// the remainder of 1 is not handed out.
int RandomizedObjective::GetMaxRewardValue() const {
    if (parent)
        return parent->GetMaxRewardValue() / std::max(parent->StageCount(), 1);
    return GameplayObjective::GetMaxRewardValue();
}

int RandomizedObjective::GetProgressRewardAmount() const {
    return static_cast<int>(engine::Round(GetProgressReward() * static_cast<float>(GetMaxRewardValue())));
}

// Brings the requirement into range and passes it to the collection. With 3 callbacks, a
// requirement of 0 becomes 1 and one of 5 becomes 3.
void RandomizedObjective::ClampRequired() {
    const int count =
        collectionObjectiveInstance ? static_cast<int>(collectionObjectiveInstance->CallBacks().size()) : 0;
    if (collectionsRequired < 1)
        collectionsRequired = 1;
    else if (collectionsRequired > count)
        collectionsRequired = count;
    collectionObjectiveInstance->completedRequired = collectionsRequired;
}

// Builds a new inner collection on each call, so a stage that an endless sequence picks again
// starts with new goals. Either the collection gets its setup from the override ids, or the
// callbacks are made here with drawn amounts.
void RandomizedObjective::Init() {
    GameplayObjective::Init();
    collectionObjectiveInstance = std::make_shared<CollectionObjective>();
    collectionObjectiveInstance->container = container;
    if (OverrideData) {
        collectionObjectiveInstance->OverrideData = true;
        collectionObjectiveInstance->ObjectID = ObjectID;
        collectionObjectiveInstance->TriggerID = TriggerID;
        collectionObjectiveInstance->callbackData = callbackData;
        collectionObjectiveInstance->Init();
        // The count is taken from the collection's own callbacks. None are handed over in this
        // branch, so it follows the collection's Init; the other branch can clamp right after
        // SetCallbacks.
        ClampRequired();
    } else {
        if (!callbackData || callbackData->empty()) {
            engine::LogError("RandomizedObjective's collectionObjectives is empty, initialization stopped.");
            return;
        }
        std::vector<std::shared_ptr<CollectionCallback>> made;
        for (std::size_t i = 0; i < callbackData->size(); ++i) {
            const auto& data = (*callbackData)[i];
            if (!data)
                continue;
            // Randomizers are matched by position in callbackData, and skipped null entries still
            // use up their position. Where the list is too short or holds null, the amount stays
            // as it is.
            if (collectionAmountRandomizers && i < collectionAmountRandomizers->size() &&
                (*collectionAmountRandomizers)[i])
                data->amount = (*collectionAmountRandomizers)[i]->RandomizeValue(data->amount);
            made.push_back(std::make_shared<CollectionCallback>(data, engine::Ref<engine::Transform>()));
        }
        collectionObjectiveInstance->SetOptional(IsOptional());
        collectionObjectiveInstance->callbackData = callbackData;
        collectionObjectiveInstance->SetCallbacks(std::move(made));
        ClampRequired();
        collectionObjectiveInstance->Init();
    }
    collectionCallbacks = collectionObjectiveInstance->CallBacks();
    callbackData = collectionObjectiveInstance->callbackData;
}

// The listeners are attached first so that nothing the collection reports while starting is
// missed.
void RandomizedObjective::Start() {
    GameplayObjective::Start();
    if (!collectionObjectiveInstance) {
        // A stage that could not build its goals counts as not started.
        return;
    }
    // Registered with this object as its owner, because a lambda has no name to remove it by;
    // Remove detaches it through RemoveAll.
    collectionObjectiveInstance->ProgressUpdated.Add(
        this, [this](GameplayObjective& inner) { UpdateProgress(inner.GetProgress()); });
    if (!collectionCallbacks.empty() && collectionCallbacks.front())
        collectionCallbacks.front()->DisplayTextChanged.Add(this, &RandomizedObjective::OnDisplayTextUpdated);
    collectionObjectiveInstance->StatusUpdated.Add(this, &RandomizedObjective::Subobjective_StatusUpdated);
    // Has to come before the collection starts: progress is ignored outside InProgress, and a
    // collection that ended at once would have its result overwritten.
    UpdateStatus(GameplayObjectiveState::InProgress);
    collectionObjectiveInstance->Start();
}

// Repeats the collection's final state as the stage's own, which in turn wakes the sequence
// listening to this stage. It detaches first, as the sequence answers by removing the stage within
// the same call.
void RandomizedObjective::Subobjective_StatusUpdated(GameplayObjective& inner) {
    if (inner.GetState() == GameplayObjectiveState::Completed) {
        inner.StatusUpdated.Remove(this, &RandomizedObjective::Subobjective_StatusUpdated);
        UpdateStatus(GameplayObjectiveState::Completed);
    } else if (inner.GetState() == GameplayObjectiveState::Failed) {
        inner.StatusUpdated.Remove(this, &RandomizedObjective::Subobjective_StatusUpdated);
        UpdateStatus(GameplayObjectiveState::Failed);
    }
}

void RandomizedObjective::Resolve() {
    if (collectionObjectiveInstance)
        collectionObjectiveInstance->Resolve();
}

// Detaches from the collection before stopping its callbacks, so that their last reports do not
// reach this stage. The collection itself is kept, and GetProgress can still read it afterwards.
void RandomizedObjective::Remove() {
    KilLTimer();
    if (!collectionObjectiveInstance)
        return;
    collectionObjectiveInstance->ProgressUpdated.RemoveAll(this);
    collectionObjectiveInstance->StatusUpdated.Remove(this, &RandomizedObjective::Subobjective_StatusUpdated);
    if (!collectionCallbacks.empty() && collectionCallbacks.front())
        collectionCallbacks.front()->DisplayTextChanged.Remove(this, &RandomizedObjective::OnDisplayTextUpdated);
    for (const auto& callback : collectionCallbacks)
        if (callback)
            callback->Stop();
    collectionObjectiveInstance->Remove();
}

// The first goal speaks for the whole stage; without one the objective's own title is shown.
void RandomizedObjective::GetDisplayTitle(Velmoran::UI::Label& label) {
    if (!collectionCallbacks.empty() && collectionCallbacks.front())
        collectionCallbacks.front()->GetDisplayText(label);
    else
        GameplayObjective::GetDisplayTitle(label);
}

void RandomizedObjective::Describe(engine::TypeBuilder<RandomizedObjective>& type) {
    type.Name("Holdvane.RandomizedObjective");
    type.Base<GameplayObjective>();
    type.Field("TimeLimitRandomizer", &RandomizedObjective::TimeLimitRandomizer)
        .Field("callbackData", &RandomizedObjective::callbackData)
        .Field("collectionAmountRandomizers", &RandomizedObjective::collectionAmountRandomizers)
        .Field("OverrideData", &RandomizedObjective::OverrideData)
        .Field("ObjectID", &RandomizedObjective::ObjectID)
        .Field("TriggerID", &RandomizedObjective::TriggerID)
        .Field("collectionsRequired", &RandomizedObjective::collectionsRequired);
}

} // namespace holdvane
