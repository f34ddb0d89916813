/*
 * Shows progress on screen: passed levels of the selected group, passed levels of all configured
 * groups, and whether one vehicle is unlocked. The components subscribe to the gameplay selection
 * in OnCreate and drop their handlers in OnDestroy. The two that count levels also follow the
 * match to its finish, and they read records through LevelScoreDataManager only once the
 * application is initialized. Refresh works out its result anew on each call, so it can be
 * triggered by any event and in any order.
 */
#include "progression/records/mission_counters.h"

#include "app/agents/application_initialization.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "garage/cars/vehicle_info.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "progression/items/items_group.h"
#include "progression/records/level_score_data_manager.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

using Scoring::LevelScoreData;
using Scoring::LevelScoreDataManager;
using Scoring::LevelState;
using Velmoran::Core;

namespace {

/// Refreshes `counter` when the selection changes what it counts; the vehicle's own counter has no vehicle type.
template <class Counter>
void ListenToSelection(Counter& counter) {
    GameplaySettings::LevelGroup.ValueChanged.Add(&counter, &Counter::GameplaySettings_LevelGroup_ValueChanged);
    GameplaySettings::Difficulty.ValueChanged.Add(&counter, &Counter::GameplaySettings_Difficulty_ValueChanged);
    // The requires test lets a counter without this handler compile; the subscription is then left
    // out.
    if constexpr (requires { &Counter::GameplaySettings_VehicleType_ValueChanged; })
        GameplaySettings::VehicleType.ValueChanged.Add(&counter, &Counter::GameplaySettings_VehicleType_ValueChanged);
}

// Handlers are removed by the counter's address, so one routine serves counters that joined only
// some of these events. It has to run before the counter is destroyed, as the static events
// outlive it and would go on calling it.
template <class Counter>
void StopListening(Counter& counter) {
    GameplaySettings::LevelGroup.ValueChanged.RemoveAll(&counter);
    GameplaySettings::Difficulty.ValueChanged.RemoveAll(&counter);
    GameplaySettings::VehicleType.ValueChanged.RemoveAll(&counter);
    GameManager::InstanceInit.RemoveAll(&counter);
    // GameFinished belongs to the manager object, unlike the static events above, so there is
    // something to leave only while a manager exists.
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(&counter);
}

/// Follows the match that runs now, or else the next one to be set up.
template <class Counter>
void FollowMatches(Counter& counter) {
    // A manager that already exists may have raised its init event before this counter came, so
    // the handler is called directly instead of waiting for it.
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        counter.HandleGameManagerInstanceInit(*manager);
    else
        GameManager::InstanceInit.Add(&counter, &Counter::HandleGameManagerInstanceInit);
}

template <class Counter>
void FollowGameFinished(Counter& counter, GameManager& manager) {
    // Removing first keeps a single registration if the same manager is announced again; otherwise
    // one finished match would call the handler twice.
    manager.GameFinished.RemoveAll(&counter);
    manager.GameFinished.Add(&counter, &Counter::HandleGameFinished);
}

} // namespace

// A level counts once it is not locked and has at least one star; null entries are skipped. An
// unlocked record with 0 stars, a gold one with 3 and a null entry give 1.
int PassedLevels(const std::vector<std::shared_ptr<LevelScoreData>>& records) {
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& record) {
        return record && record->LevelState != LevelState::Locked && record->StarCount >= 1;
    }));
}

// The selected group.

namespace {

/// The records are read once the game has started: a store document made before the cars are configured would open
/// no level for any of them.
bool RecordsReady() {
    return ApplicationInitialization::IsInitialized();
}

template <class Counter>
void RefreshWhenReady(Counter& counter) {
    if (RecordsReady()) {
        counter.Refresh();
        return;
    }
    // The handler holds the counter by reference, so OnDestroy must remove it in case the counter
    // goes before initialization ends.
    ApplicationInitialization::InitializedEvent.Add(&counter, [&counter] {
        // Takes itself off the event, so the delayed refresh happens once.
        ApplicationInitialization::InitializedEvent.RemoveAll(&counter);
        counter.Refresh();
    });
}

} // namespace

void MissionCountForCurrentGameMode::HandleGameManagerInstanceInit(GameManager& manager) {
    FollowGameFinished(*this, manager);
}

void MissionCountForCurrentGameMode::OnCreate() {
    ListenToSelection(*this);
    FollowMatches(*this);
    // The pictures are collected before the first refresh, which looks them up by vehicle type.
    // Without a parent the map is never made, and Refresh then leaves pictures alone.
    if (imagesParent) {
        images.emplace();
        for (const engine::Ref<engine::Transform>& child : imagesParent->GetTransform().Children()) {
            const std::string& name = child->Object().Name();
            // The object's name serves as the key and has to be a known vehicle id. If two
            // children share a name, the later one takes the entry.
            if (Velmoran::Items::ItemsGroup<VehicleInfo>::ContainsItem(name))
                (*images)[name] = &child->Object();
            else
                engine::LogWarning("Image \"{}\": VehicleType missing", name);
            // Children with an unknown name are hidden too, and since they are not in the map,
            // Refresh never shows them.
            child->Object().SetActive(false);
        }
    }
    RefreshWhenReady(*this);
}

void MissionCountForCurrentGameMode::Refresh() {
    // A selection change before initialization is dropped here without loss: RefreshWhenReady has
    // a refresh waiting, and that one reads the selection as it is then.
    if (!RecordsReady())
        return;
    levelGroup = GameplaySettings::LevelGroup.Value();
    gameDifficulty = GameplaySettings::Difficulty.Value();
    vehicleType = GameplaySettings::VehicleType.Value();
    modeScores = LevelScoreDataManager::Instance().LoadModeScores(levelGroup, gameDifficulty, vehicleType);
    const int passed = PassedLevels(modeScores);
    // Pictures are switched only when the type changes. The old one is hidden before the current
    // type is overwritten, since that type is the key to find it. A type without a picture leaves
    // none shown.
    if (images && vehicleType != currentVehicleType) {
        if (const auto old = images->find(currentVehicleType); old != images->end())
            SetActive(old->second, false);
        currentVehicleType = vehicleType;
        if (const auto shown = images->find(currentVehicleType); shown != images->end())
            SetActive(shown->second, true);
    }
    // With 3 of 12 levels passed the text is "3/12" followed by the appendix, which is added as it
    // stands.
    if (title)
        title->SetTextDirectly(std::to_string(passed) + "/" + std::to_string(modeScores.size()) +
                               titleAppendixLocaleKey);
}

void MissionCountForCurrentGameMode::OnDestroy() {
    StopListening(*this);
    // Removed separately because StopListening does not cover this event. It matters when the
    // counter is destroyed while its first refresh is still waiting.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

void MissionCountForCurrentGameMode::Describe(engine::TypeBuilder<MissionCountForCurrentGameMode>& type) {
    type.Name("Holdvane.MissionCountForCurrentGameMode");
    type.Base<engine::Component>();
    type.Field("title", &MissionCountForCurrentGameMode::title)
        .Field("titleAppendixLocaleKey", &MissionCountForCurrentGameMode::titleAppendixLocaleKey)
        .Field("imagesParent", &MissionCountForCurrentGameMode::imagesParent);
    type.Command("Refresh", &MissionCountForCurrentGameMode::Refresh);
}

// Every group.

void MissionCountForAllGameModes::HandleGameManagerInstanceInit(GameManager& manager) {
    FollowGameFinished(*this, manager);
}

void MissionCountForAllGameModes::OnCreate() {
    ListenToSelection(*this);
    FollowMatches(*this);
    RefreshWhenReady(*this);
}

void MissionCountForAllGameModes::Refresh() {
    if (!RecordsReady())
        return;
    int passed = 0;
    std::size_t total = 0;
    const std::string& difficulty = GameplaySettings::Difficulty.Value();
    // Reading a group has a side effect: LoadModeScores builds and stores a document for a group
    // that has none yet, so a refresh can write data. Groups passed 3/10 and 5/20 add up to 8/30.
    for (const auto& [group, config] : GameConfigDataManager::Instance().Config().ModeConfigs) {
        // A group with a null configuration can pass an empty type, since the type does not affect
        // which records are returned.
        const auto scores = LevelScoreDataManager::Instance().LoadModeScores(
            group, difficulty, config ? config->VehicleType : std::string());
        if (scores.empty())
            continue;
        total += scores.size();
        passed += PassedLevels(scores);
    }
    if (title)
        title->SetTextDirectly(std::to_string(passed) + "/" + std::to_string(total) + titleAppendix);
}

void MissionCountForAllGameModes::OnDestroy() {
    StopListening(*this);
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

void MissionCountForAllGameModes::Describe(engine::TypeBuilder<MissionCountForAllGameModes>& type) {
    type.Name("Holdvane.MissionCountForAllGameModes");
    type.Base<engine::Component>();
    type.Field("title", &MissionCountForAllGameModes::title)
        .Field("titleAppendix", &MissionCountForAllGameModes::titleAppendix);
    type.Command("Refresh", &MissionCountForAllGameModes::Refresh);
}

// One vehicle.

void MissionCountForSpecifiedVehicle::OnCreate() {
    // Matches and application start are not followed here, because the state shown depends on the
    // store and the item key, not on level records.
    ListenToSelection(*this);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &MissionCountForSpecifiedVehicle::Core_Store_ItemPurchaseSuccess);
}

void MissionCountForSpecifiedVehicle::OnStart() {
    // An assigned identifier component takes precedence over the id set in the field.
    if (vehicleTypeID)
        id = vehicleTypeID->ID();
    std::shared_ptr<VehicleInfo> info;
    // Has to come before Refresh, which decides by this key. A vehicle that is not found gets an
    // empty key and so counts as unlocked.
    iap = Velmoran::Items::ItemsGroup<VehicleInfo>::TryGetItem(id, info) ? info->vehicleStoreItemKey : std::string();
    Refresh();
}

// Locked needs all of this at once: a store, a key, an item the store defines, and no purchase of
// it. The store is tested first because the later terms dereference it.
bool MissionCountForSpecifiedVehicle::Unlocked() const {
    return !Core::Store || iap.empty() || !Core::Store->IsItemDefined(iap) || Core::Store->IsItemPurchased(iap);
}

void MissionCountForSpecifiedVehicle::Refresh() {
    const bool unlocked = Unlocked();
    SetActive(unlockedGradient, unlocked);
    SetActive(stateLocked, !unlocked);
    SetActive(stateUnlocked, unlocked);
}

void MissionCountForSpecifiedVehicle::SetGarageVehicle(const std::string& vt) {
    id = vt;
    Refresh();
}

void MissionCountForSpecifiedVehicle::Selection(bool unlocked) {
    // A locked entry is drawn at 60 percent of its height. The scale is set outright rather than
    // multiplied, so repeated calls do not shrink it further.
    if (selection)
        selection->SetLocalScale(unlocked ? engine::Vector3{1, 1, 1} : engine::Vector3{1, 0.6f, 1});
}

void MissionCountForSpecifiedVehicle::OnDestroy() {
    StopListening(*this);
    // The purchase handler was added under this object in OnCreate, and StopListening does not
    // know about the store, so it is removed here.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

void MissionCountForSpecifiedVehicle::Describe(engine::TypeBuilder<MissionCountForSpecifiedVehicle>& type) {
    type.Name("Holdvane.MissionCountForSpecifiedVehicle");
    type.Base<engine::Component>();
    type.Field("stateUnlocked", &MissionCountForSpecifiedVehicle::stateUnlocked)
        .Field("unlockedGradient", &MissionCountForSpecifiedVehicle::unlockedGradient)
        .Field("stateLocked", &MissionCountForSpecifiedVehicle::stateLocked)
        .Field("id", &MissionCountForSpecifiedVehicle::id)
        .Field("iap", &MissionCountForSpecifiedVehicle::iap)
        .Field("vehicleTypeID", &MissionCountForSpecifiedVehicle::vehicleTypeID)
        .Field("selection", &MissionCountForSpecifiedVehicle::selection);
    type.Command("Refresh", &MissionCountForSpecifiedVehicle::Refresh)
        .Command("SetGarageVehicle", &MissionCountForSpecifiedVehicle::SetGarageVehicle)
        .Command("Selection", &MissionCountForSpecifiedVehicle::Selection);
}

} // namespace holdvane
