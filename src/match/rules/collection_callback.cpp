/*
 * Counts the collects that the match's ledger announces and turns them into progress, a result and
 * a display text. The constructor settles the owner, the indicator and the comparison before it
 * may start the watcher, since starting relies on all three. From then on a ledger event passes
 * its scope's filter, goes to Count and on to ReportAndTest, which reports the progress and may
 * complete the watcher. CollectionComparerData stands apart: it asks the ledger anew for each
 * comparison and keeps no count.
 */
#include "match/rules/collection_callback.h"

#include "combat/collectibles/gameplay_collectibles_config.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/localization/localization_config_node.h"
#include "match/collections_manager.h"
#include "match/rules/collectibles_handler.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "ui/controls/label.h"
#include "voxel/objects/attachments/attachment_data.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

namespace {

int LocalCarID() {
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    return car ? car->myID : -1;
}

std::string ActiveLanguage() {
    if (!Velmoran::Core::Localization)
        return {};
    const auto* language = Velmoran::Core::Localization->ActiveLanguage();
    return language ? language->Name() : std::string();
}

} // namespace

// Null settings are replaced by defaults, so the other methods can use data without a test. The
// owner is read once, here, and is not refreshed by a later Start.
CollectionCallback::CollectionCallback(std::shared_ptr<CollectionCallbackData> settings,
                                       engine::Ref<engine::Transform> parent)
    : data(settings ? std::move(settings) : std::make_shared<CollectionCallbackData>()) {
    switch (data->callbackScope) {
    case CallbackScope::Car: ownerID = LocalCarID(); break;
    case CallbackScope::Player:
    case CallbackScope::Team: ownerID = MultiplayerInitVoxel::GetLocalPlayersEntityID(); break;
    case CallbackScope::Global: ownerID = -1; break;
    }
    // The indicator subscribes before Start, so that it hears the State and Progress raised there.
    if (parent)
        PlaceIndicator(*parent);
    // Has to precede Start: ReportAndTest calls the comparer at once, and it is null until here.
    comparer = Velmoran::CompareOperators::FromType(data->compareType);
    if (data->autoStart)
        Start();
}

CollectionCallback::~CollectionCallback() {
    Detach();
}

void CollectionCallback::PlaceIndicator(engine::Transform& parent) {
    indicator = data->progressIndicator.GetInstanceCopy();
    if (!indicator)
        return;
    engine::Transform& transform = indicator->GetTransform();
    transform.SetParent(parent, engine::Keep::LocalPose);
    if (data->indicatorPoint) {
        transform.SetLocalPosition(data->indicatorPoint->position.ToVector3());
        transform.SetLocalEulerAngles(data->indicatorPoint->rotation.ToVector3());
    }
    for (const engine::Ref<engine::Component>& component :
         indicator->GetComponentsInChildren<engine::Component>(engine::Inactive::Include)) {
        auto* reaction = dynamic_cast<IStateAndProgress*>(component.Get());
        if (!reaction)
            continue;
        // The handlers go with the component, so a destroyed indicator detaches itself.
        Progress.RemoveAll(component.Get());
        State.RemoveAll(component.Get());
        Progress.Add(component.Get(), [reaction](float value) { reaction->OnProgress(value); });
        State.Add(component.Get(), [reaction](bool value) { reaction->StateChanged(value); });
        reaction->StateChanged(false);
        reaction->OnProgress(progress);
    }
}

// Running.

void CollectionCallback::Start() {
    if (state != GameplayObjectiveState::Idle)
        return;
    state = GameplayObjectiveState::InProgress;
    manager = CollectionsManager::Instance();
    // The ledger is read on the first start alone. With 12 already in the ledger and an amount of
    // 20, a Global watcher in the Total context opens at 12 of 20, a Local one at 0 of 20. Later
    // starts go on from the sum the watcher holds.
    if (firstStart) {
        firstStart = false;
        if (data->collectionScope == CollectionScope::Global && manager) {
            const std::string& key = data->collectionID;
            switch (data->callbackScope) {
            case CallbackScope::Car: accumulatedVal = manager->GetCarCollectionCount(ownerID, key); break;
            case CallbackScope::Player: accumulatedVal = manager->GetEntityCollectionCount(ownerID, key); break;
            case CallbackScope::Team: accumulatedVal = manager->GetTeamCollectionCount(ownerID, key); break;
            case CallbackScope::Global: accumulatedVal = manager->GetTotalCollectionCount(key); break;
            }
        }
    } else if (data->collectionScope == CollectionScope::Local && data->resetOnRestart) {
        singleCount = 0;
        accumulatedVal = 0;
    }
    try {
        // Raised before Attach and the first test, so listeners hear of the start before the
        // progress or completion that follows from it.
        State.Raise(true);
    } catch (const std::exception& error) {
        // A listener's fault must not stop the watcher.
        engine::LogInfo("A watcher's start listener failed: {}", error.what());
    }
    Attach();
    // Tests without waiting for a collect, because the ledger's count may already meet the goal,
    // and a sum of 0 meets an amount of 0 under GreaterEqual.
    ReportAndTest();
}

void CollectionCallback::Stop() {
    // Completed and Failed are kept, along with the counts, since CompleteWith also comes through
    // here after deciding.
    if (state == GameplayObjectiveState::Idle || state == GameplayObjectiveState::InProgress) {
        state = GameplayObjectiveState::Idle;
        if (data->collectionScope == CollectionScope::Local && data->resetOnExit) {
            singleCount = 0;
            accumulatedVal = 0;
            ReportProgress(0);
        }
    }
    State.Raise(false);
    Detach();
}

void CollectionCallback::Resolve() {
    if (state != GameplayObjectiveState::InProgress)
        return;
    // With Fail configured, reaching the goal loses, so being resolved before that yields Success;
    // with Success configured it is the reverse.
    CompleteWith(data->compareResult == CompareResultType::Fail ? CompareResultType::Success : CompareResultType::Fail);
}

void CollectionCallback::Attach() {
    if (!manager)
        return;
    // Dropping the old handlers first leaves one per watcher; with two, a collect of 5 would count
    // as 10.
    Detach();
    switch (data->callbackScope) {
    case CallbackScope::Car:
        manager->CarCollected.Add(
            this, [this](const std::string& key, CarCollection& table, int amount) { OnCar(key, table, amount); });
        break;
    case CallbackScope::Player:
        manager->EntityCollected.Add(
            this, [this](const std::string& key, PlayerEntity* entity, int amount) { OnEntity(key, entity, amount); });
        break;
    case CallbackScope::Team:
    case CallbackScope::Global:
        manager->TeamCollected.Add(
            this, [this](const std::string& key, TeamEntity* team, int amount) { OnTeam(key, team, amount); });
        break;
    }
}

void CollectionCallback::Detach() {
    if (!manager)
        return;
    manager->CarCollected.RemoveAll(this);
    manager->EntityCollected.RemoveAll(this);
    manager->TeamCollected.RemoveAll(this);
}

void CollectionCallback::OnCar(const std::string& key, CarCollection& table, int amount) {
    // The local car is looked up again for a collect of the watched key instead of using ownerID,
    // so the count follows a change of car.
    if (key == data->collectionID && table.carID == LocalCarID())
        Count(amount);
}

void CollectionCallback::OnEntity(const std::string& key, PlayerEntity* entity, int amount) {
    if (key == data->collectionID && entity && entity->EntityID == ownerID)
        Count(amount);
}

void CollectionCallback::OnTeam(const std::string& key, TeamEntity* team, int amount) {
    if (key != data->collectionID)
        return;
    if (data->callbackScope == CallbackScope::Global || (team && team->TeamID == ownerID))
        Count(amount);
}

// Total adds the collect to the sum. Single asks whether this one collect meets the amount: with
// an amount of 10 and GreaterEqual, a collect of 7 changes at most highestSingle, while a collect
// of 12 raises singleCount by one, whatever its surplus.
void CollectionCallback::Count(int value) {
    if (data->collectionContext == CollectionContext::Total) {
        accumulatedVal += value;
        highestSingle = std::max(highestSingle, value);
    } else if (!comparer(static_cast<float>(value), static_cast<float>(data->amount))) {
        // A collect that misses the mark leaves the progress alone, but the ninth text parameter
        // shows the highest single collect, so a new highest has to refresh the text.
        if (value > highestSingle) {
            highestSingle = value;
            OnDisplayTextChanged();
        }
        return;
    } else {
        ++singleCount;
        highestSingle = std::max(highestSingle, value);
    }
    ReportAndTest();
}

void CollectionCallback::ReportAndTest() {
    if (data->collectionContext == CollectionContext::Total) {
        ReportProgress(static_cast<float>(accumulatedVal) / static_cast<float>(data->amount));
        if (comparer(static_cast<float>(accumulatedVal), static_cast<float>(data->amount)))
            CompleteWith(data->compareResult);
        return;
    }
    // A singleAmount of 0 would divide by zero, so it reads as progress 0; the equality below
    // still holds at 0 == 0 and completes the watcher.
    ReportProgress(data->singleAmount == 0 ? 0.f
                                           : static_cast<float>(singleCount) / static_cast<float>(data->singleAmount));
    if (singleCount == data->singleAmount)
        CompleteWith(data->compareResult);
}

// Compares the raw value with the last limited one. The first report goes out even at 0, because
// progress starts at the lowest float.
void CollectionCallback::ReportProgress(float value) {
    if (value == progress)
        return;
    // 0/0 reads as no progress; a goal of 0 already reached as complete.
    if (std::isnan(value))
        value = 0;
    // Clamping would let a NaN through, so it has to be replaced before this step. A finite
    // watcher at 25 of 20 reports 1, an endless one 1.25.
    const float limited = data->isEndless ? std::max(value, 0.f) : std::clamp(value, 0.f, 1.f);
    progress = limited;
    Progress.Raise(limited);
}

// The state is set before Stop runs, which would otherwise put it back to Idle and might clear the
// counts. An endless watcher takes on the state but stays attached, so it goes on counting and
// reporting.
void CollectionCallback::CompleteWith(CompareResultType result) {
    state = result == CompareResultType::Fail ? GameplayObjectiveState::Failed : GameplayObjectiveState::Completed;
    if (data->isEndless)
        return;
    Stop();
    // Without handlers, as when the constructor starts a watcher whose goal is already met, the
    // result waits in pendingCompletion instead of being raised to nobody.
    if (Complete.HasHandlers())
        Complete.Raise(result);
    else
        pendingCompletion = result;
}

void CollectionCallback::DeliverPendingCompletion() {
    if (!pendingCompletion)
        return;
    const CompareResultType result = *pendingCompletion;
    // Emptied before the raise, so a handler that calls back into here finds nothing left to
    // deliver.
    pendingCompletion.reset();
    if (!data->isEndless)
        Complete.Raise(result);
}

// Display.

const std::string& CollectionCallback::DisplayName() {
    const std::string language = ActiveLanguage();
    // The name is cached in the shared settings, so a change of language has to empty it first.
    // The returned reference points into that cache and changes with it.
    if (language != updatedForLang) {
        data->displayName.clear();
        updatedForLang = language;
    }
    if (!data->displayName.empty())
        return data->displayName;
    // With localization present, a locale id rules out the kind's name even if the lookup yields
    // an empty string; the key is then the fallback.
    if (!data->collectionLocaleID.empty() && Velmoran::Core::Localization)
        data->displayName = Velmoran::Core::Localization->GetString(data->collectionLocaleID);
    else if (const auto& config = CollectiblesHandler::collectiblesConfig)
        if (const auto kind = config->GetItem(data->collectionID))
            data->displayName = kind->DisplayName();
    if (data->displayName.empty())
        data->displayName = data->collectionID;
    return data->displayName;
}

std::array<std::string, 9> CollectionCallback::Parameters() {
    // Not limited as progress is: 30 of 20 gives 150 here, and the remaining amount further down
    // becomes -10. An amount of 0 skips the division.
    const int percent = data->amount == 0
                            ? 0
                            : engine::RoundToInt(static_cast<double>(static_cast<float>(accumulatedVal) /
                                                                     static_cast<float>(data->amount) * 100.f));
    return {std::to_string(accumulatedVal),
            std::to_string(data->amount),
            std::to_string(percent),
            std::to_string(data->singleAmount),
            std::to_string(singleCount),
            std::to_string(data->amount - accumulatedVal),
            DisplayName(),
            std::to_string(data->singleAmount - singleCount),
            std::to_string(highestSingle)};
}

std::optional<std::string> CollectionCallback::DisplayText() {
    const std::string& name = DisplayName();
    if (!data->localeID.empty()) {
        const auto parameters = Parameters();
        std::string pattern;
        if (Velmoran::Core::Localization)
            pattern = Velmoran::Core::Localization->GetString(data->localeID);
        fmt::dynamic_format_arg_store<fmt::format_context> arguments;
        for (const std::string& parameter : parameters)
            arguments.push_back(parameter);
        // The pattern is localized data and may ask for a tenth parameter or carry a stray brace,
        // which fmt reports at run time by throwing.
        try {
            return fmt::vformat(pattern, arguments);
        } catch (const fmt::format_error&) {
            engine::LogError("LOCALE ERROR, couldn't format: {}", data->localeID);
            return std::nullopt;
        }
    }
    const float shown = progress == std::numeric_limits<float>::lowest() ? 0.f : progress;
    if (data->collectionContext == CollectionContext::Total || data->singleAmount == 1) {
        // The count is rebuilt from the limited progress, so a finite watcher at 25 of 20 shows
        // 20/20. Rounding absorbs the float error, as 0.35 * 20 may land just beside 7.
        const int count = engine::RoundToInt(static_cast<double>(shown * static_cast<float>(data->amount)));
        return fmt::format("{} {}/{}", name, count, data->amount);
    }
    // Two of three collects that must reach 50 end in "2/3 -> 50" after the name.
    const int count = engine::RoundToInt(static_cast<double>(shown * static_cast<float>(data->singleAmount)));
    return fmt::format("{} {}/{} -> {}", name, count, data->singleAmount, data->amount);
}

void CollectionCallback::GetDisplayText(Velmoran::UI::Label& label) {
    if (auto text = DisplayText())
        label.SetTextDirectly(std::move(*text));
}

// The stateless rule.

bool CollectionComparerData::Compare(int playerID) const {
    const auto ledger = CollectionsManager::Instance();
    if (!ledger)
        return false;
    const auto compare = Velmoran::CompareOperators::FromType(compareType);
    return compare(static_cast<float>(ledger->GetCarCollection(playerID).Get(collectionID)),
                   static_cast<float>(amount));
}

// Types.

void CollectionCallbackData::Describe(engine::TypeBuilder<CollectionCallbackData>& type) {
    type.Name("Holdvane.CollectionCallbackData");
    // Registered in the struct's declaration order. displayName and isEndless are left out: one is
    // a cache, the other is set at run time.
    type.Field("callbackScope", &CollectionCallbackData::callbackScope);
    type.Field("collectionID", &CollectionCallbackData::collectionID);
    type.Field("localeID", &CollectionCallbackData::localeID);
    type.Field("collectionLocaleID", &CollectionCallbackData::collectionLocaleID);
    type.Field("amount", &CollectionCallbackData::amount);
    type.Field("collectionScope", &CollectionCallbackData::collectionScope);
    type.Field("resetOnRestart", &CollectionCallbackData::resetOnRestart);
    type.Field("resetOnExit", &CollectionCallbackData::resetOnExit);
    type.Field("compareType", &CollectionCallbackData::compareType);
    type.Field("compareResult", &CollectionCallbackData::compareResult);
    type.Field("collectionContext", &CollectionCallbackData::collectionContext);
    type.Field("singleAmount", &CollectionCallbackData::singleAmount);
    type.Field("autoStart", &CollectionCallbackData::autoStart);
    type.Field("progressIndicator", &CollectionCallbackData::progressIndicator);
    type.Field("indicatorPoint", &CollectionCallbackData::indicatorPoint);
}

void CollectionComparerData::Describe(engine::TypeBuilder<CollectionComparerData>& type) {
    type.Name("Holdvane.CollectionComparerData");
    type.Field("collectionID", &CollectionComparerData::collectionID);
    type.Field("amount", &CollectionComparerData::amount);
    type.Field("compareType", &CollectionComparerData::compareType);
}

// An enum cannot hold a static Describe, so free overloads are used, told apart by the builder's
// type.
void Describe(engine::TypeBuilder<CallbackScope>& type) {
    type.Name("Holdvane.CallbackScope");
    type.Value("Car", CallbackScope::Car)
        .Value("Player", CallbackScope::Player)
        .Value("Team", CallbackScope::Team)
        .Value("Global", CallbackScope::Global);
}

void Describe(engine::TypeBuilder<CollectionScope>& type) {
    type.Name("Holdvane.CollectionScope");
    type.Value("Local", CollectionScope::Local).Value("Global", CollectionScope::Global);
}

void Describe(engine::TypeBuilder<CollectionContext>& type) {
    type.Name("Holdvane.CollectionContext");
    type.Value("Total", CollectionContext::Total).Value("Single", CollectionContext::Single);
}

void Describe(engine::TypeBuilder<CompareResultType>& type) {
    type.Name("Holdvane.CompareResultType");
    type.Value("Success", CompareResultType::Success).Value("Fail", CompareResultType::Fail);
}

} // namespace holdvane
