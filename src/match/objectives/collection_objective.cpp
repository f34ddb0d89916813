/*
 * Runs an objective whose outcome depends on a set of collection watchers. Init obtains the
 * watchers, from a scripted object's trigger or from the objective's own data, and listens to
 * each; Start then puts the objective in progress and collects goals already reached. From there
 * the watchers drive it through their events: progress is recomputed from the whole set, and
 * completions are counted until enough have come or one fails. Removal, which the end of the game
 * also triggers, settles an objective that is still open.
 */
#include "match/objectives/collection_objective.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/triggers/collection_callback_trigger.h"
#include "match/game_manager.h"
#include "match/rules/collection_callback.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <functional>

namespace holdvane {

const std::vector<std::shared_ptr<CollectionCallbackData>>& CollectionObjective::CallBackData() const {
    // The result is a reference, so the empty list must outlive the call; one static list serves
    // every objective without data.
    static const std::vector<std::shared_ptr<CollectionCallbackData>> none;
    return callbackData ? *callbackData : none;
}

void CollectionObjective::SetCallBackData(std::vector<std::shared_ptr<CollectionCallbackData>> data) {
    callbackData = std::move(data);
}

void CollectionObjective::Init() {
    GameplayObjective::Init();
    // The flag keeps a repeated Init from subscribing a second time; Remove clears it again.
    if (const auto manager = GameManager::Instance(); manager && !listeningToFinish) {
        manager->GameFinished.Add(this, &CollectionObjective::OnGameFinished);
        listeningToFinish = true;
    }
    completedCount = 0;
    // The level's own script may hold the watchers; the objective's data serves when it holds none.
    if (OverrideData && callbacks.empty() && TakeTriggerCallbacks())
        return;
    // Watchers that are already there, from SetCallbacks or an earlier Init, are kept and not
    // listened to again.
    if (!callbacks.empty() || !callbackData)
        return;
    for (const auto& data : *callbackData) {
        if (!data)
            continue;
        auto callback = std::make_shared<CollectionCallback>(data, engine::Ref<engine::Transform>());
        Listen(*callback);
        callbacks.push_back(std::move(callback));
    }
}

// Every failed lookup returns before the objective is touched, so Init can still fall back on its
// own data.
bool CollectionObjective::TakeTriggerCallbacks() {
    const auto object = CustomObject::FindCustomSpawn(ObjectID);
    if (!object)
        return false;
    const auto trigger = std::find_if(object->customTriggers.begin(), object->customTriggers.end(),
                                      [&](const auto& each) { return each && each->idKey == TriggerID; });
    if (trigger == object->customTriggers.end())
        return false;
    const auto* collection = dynamic_cast<const CollectionCallbackTrigger*>(trigger->get());
    if (!collection || !collection->callbackEntries)
        return false;
    std::vector<std::shared_ptr<CollectionCallbackData>> data;
    std::vector<std::shared_ptr<CollectionCallback>> live;
    for (const auto& entry : *collection->callbackEntries) {
        if (!entry || !entry->callbackData)
            continue;
        // The watcher stays with the entry, so the trigger and the objective hear the same one.
        if (!entry->callbackInstance)
            entry->callbackInstance = std::make_shared<CollectionCallback>(
                entry->callbackData, engine::Ref<engine::Transform>(&object->GetTransform()));
        data.push_back(entry->callbackData);
        live.push_back(entry->callbackInstance);
    }
    if (live.empty())
        return false;
    // The trigger's data replaces the objective's own, so that Start adjusts the data these
    // watchers were made from.
    callbackData = std::move(data);
    SetCallbacks(std::move(live));
    return true;
}

void CollectionObjective::SetCallbacks(std::vector<std::shared_ptr<CollectionCallback>> list) {
    callbacks = std::move(list);
    for (const auto& callback : callbacks)
        if (callback)
            Listen(*callback);
}

void CollectionObjective::Listen(CollectionCallback& callback) {
    // The reported value is dropped because progress depends on all the watchers and is recomputed
    // as a whole.
    callback.Progress.Add(this, [this](float) { OnProgress(); });
    callback.DisplayTextChanged.Add(this, &CollectionObjective::OnDisplayTextUpdated);
    callback.ListenComplete(this, [this](CompareResultType result) { OnCompleted(result); });
}

void CollectionObjective::Start() {
    if (callbackData) {
        // The data is shared, so with watchers taken from a trigger this writes to the trigger's
        // entries as well.
        for (const auto& data : *callbackData)
            if (data)
                data->isEndless = isEndless;
        // The first goal decides for the whole objective: if reaching it means failure, the
        // progress value is flipped.
        ProgressValueFlipped = !callbackData->empty() && callbackData->front() &&
                               callbackData->front()->compareResult == CompareResultType::Fail;
    }
    UpdateStatus(GameplayObjectiveState::InProgress);
    OnProgress();
    GameplayObjective::Start();
    // A watcher that found its goal reached as it started reports it now that the objective is in progress.
    for (const auto& callback : callbacks)
        if (callback)
            callback->DeliverPendingCompletion();
}

void CollectionObjective::OnProgress() {
    // At least 1, which also keeps the division below from dividing by zero.
    const int required = std::max(completedRequired, 1);
    float total = 0;
    if (static_cast<int>(callbacks.size()) == required) {
        for (const auto& callback : callbacks)
            total += std::max(callback->GetProgress(), 0.f) / static_cast<float>(callbacks.size());
    } else {
        // Only the most advanced watchers count. With 0.2, 0.9 and 0.5 and two required, the
        // result is (0.9 + 0.5) / 2 = 0.7. With fewer watchers than required the divisor stays: a
        // single 0.6 out of three gives 0.2.
        scratch.clear();
        for (const auto& callback : callbacks)
            scratch.push_back(std::max(callback->GetProgress(), 0.f));
        std::ranges::sort(scratch, std::greater<>());
        for (int i = 0; i < required && i < static_cast<int>(scratch.size()); ++i)
            total += scratch[static_cast<std::size_t>(i)];
        total /= static_cast<float>(required);
    }
    totalProgress = total;
    UpdateProgress(total);
}

void CollectionObjective::OnCompleted(CompareResultType result) {
    // One failure decides the objective at once, however many watchers have already succeeded.
    if (result == CompareResultType::Fail) {
        UpdateStatus(GameplayObjectiveState::Failed);
        return;
    }
    ++completedCount;
    // Equality makes this fire once; completions beyond the required number leave the status
    // alone.
    if (completedCount == completedRequired)
        UpdateStatus(GameplayObjectiveState::Completed);
}

bool CollectionObjective::AreCallbacksResolvable() const {
    // Watchers whose goal means failure do not hold the objective back, as they may run to the end
    // without being reached.
    return std::ranges::none_of(callbacks, [](const auto& callback) {
        return callback && callback->GetState() == GameplayObjectiveState::InProgress &&
               callback->GetData()->compareResult == CompareResultType::Success;
    });
}

void CollectionObjective::Resolve() {
    if (state != GameplayObjectiveState::InProgress)
        return;
    for (const auto& callback : callbacks)
        if (callback)
            callback->Resolve();
    // A watcher may report its result while it is resolved and so settle the objective through
    // OnCompleted; that outcome must not be overwritten below.
    if (state != GameplayObjectiveState::InProgress)
        return;
    if (PartialProgressReward) {
        UpdateStatus(GetProgress() > 0 ? GameplayObjectiveState::Completed : GameplayObjectiveState::Failed);
        return;
    }
    int open = 0;
    for (const auto& callback : callbacks) {
        const GameplayObjectiveState s = callback ? callback->GetState() : GameplayObjectiveState::Idle;
        open += callback && (s == GameplayObjectiveState::Idle || s == GameplayObjectiveState::InProgress) &&
                callback->GetData()->compareResult == CompareResultType::Success;
    }
    // The number of watchers that may stay unfinished. With three watchers and two required it is
    // 1: one open goal still completes the objective, two fail it.
    const int allowed = static_cast<int>(callbacks.size()) - completedRequired;
    UpdateStatus(open > allowed ? GameplayObjectiveState::Failed : GameplayObjectiveState::Completed);
}

void CollectionObjective::Remove() {
    KilLTimer();
    if (listeningToFinish && GameManager::Exists())
        GameManager::Instance()->GameFinished.Remove(this, &CollectionObjective::OnGameFinished);
    listeningToFinish = false;
    // An objective that has already been won or lost keeps its result, since Resolve acts only on
    // one in progress.
    Resolve();
}

void CollectionObjective::GetDisplayTitle(Velmoran::UI::Label& label) {
    // Only the first watcher supplies the title, even when several are required.
    if (!callbacks.empty() && callbacks.front())
        callbacks.front()->GetDisplayText(label);
    else
        GameplayObjective::GetDisplayTitle(label);
}

void CollectionObjective::Describe(engine::TypeBuilder<CollectionObjective>& type) {
    type.Name("Holdvane.CollectionObjective");
    type.Base<GameplayObjective>();
    type.Field("callbackData", &CollectionObjective::callbackData)
        .Field("completedRequired", &CollectionObjective::completedRequired)
        .Field("OverrideData", &CollectionObjective::OverrideData)
        .Field("ObjectID", &CollectionObjective::ObjectID)
        .Field("TriggerID", &CollectionObjective::TriggerID);
}

} // namespace holdvane
