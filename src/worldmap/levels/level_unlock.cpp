/*
 * Runs the popups around level progress: unlocking a level, skipping one, announcing a finished
 * scenery and announcing a new car. The unlock and skip controllers share one path: a button
 * starts a rewarded video or a store purchase, the answer comes back through a callback, and a
 * routine started with RunOnHost writes the unlock to the score records and hides the window by
 * name. Those routines copy what they need before their first wait. The unlock may then go on to
 * load the level, at once or when the app next reaches the menu or a match. The two modals only
 * fill their labels and pictures before they show.
 */
#include "worldmap/levels/level_unlock.h"

#include "ads/policy/video_behaviour.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_loader.h"
#include "progression/records/level_score_data_manager.h"
#include "store/store_service_interface.h"
#include "store/video_ad_window.h"
#include "ui/controls/label.h"
#include "worldmap/levels/level_list_flow.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace holdvane {

using Scoring::LevelScoreDataManager;
using Scoring::LevelState;
using VideoResult = Velmoran::Advertisements::VideoPlaybackResult;
using Velmoran::Core;

namespace {

std::string_view ResultName(VideoResult result) {
    switch (result) {
    case VideoResult::Finished: return "Finished";
    case VideoResult::Failed: return "Failed";
    case VideoResult::Canceled: return "Canceled";
    }
    // Reached by a value outside the three named results, since the switch has no default.
    return "Unknown";
}

void LogVideo(VideoResult result) {
    Velmoran::Log::Info(fmt::format("Skip level video '{}'", ResultName(result)));
}

// States in which a level load may start. No state at all counts as neither, so a caller goes on
// waiting.
bool AppInMenuOrMatch(const Velmoran::States::State* state) {
    return state && (state->Key() == "menu" || state->Key() == LevelLoader::GameplayStateName);
}

/// The window's video button should find a video ready: the watcher asks for one each time the window shows.
void AddVideoWatcher(engine::Component& owner, const std::string& videoAdKey) {
    owner.Object().AddComponent<VideoAdWindow>([&](VideoAdWindow& watcher) { watcher.videoAdKey = videoAdKey; });
}

/// The engine's host runs the routine on while the window that started it is hidden, as it is once a purchase that
/// the player may have closed the window over is answered; without a host the component runs it itself.
void RunOnHost(engine::Component& owner, engine::Routine routine) {
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(std::move(routine));
    else
        owner.StartRoutine(std::move(routine));
}

// Takes a name rather than a window, so that a routine can still call it after its controller is
// gone. A name that finds no window does nothing.
void HideWindow(const std::string& name) {
    if (Core::UI && Core::UI->GetWindow(name))
        Core::UI->HideWindow(name);
}

} // namespace

// Unlocking.

void UnlockLevel::OnCreate() {
    Instance = this;
    AddVideoWatcher(*this, videoAdKey);
}

// The level and the flag are stored before the window shows, because Unlock reads them from here
// once the video or the purchase is answered.
void UnlockLevel::OpenMenu(int level, bool autoLoad) {
    levelID = level;
    autoLoadAfterUnlock = autoLoad;
    if (missionName)
        missionName->SetParameter(0, std::to_string(level));
    if (Core::UI && Core::UI->GetWindow(menuName))
        Core::UI->ShowWindow(menuName);
}

void UnlockLevel::UnlockLevelWithAd() {
    ChangeInAppHAndlersAttachment(true);
    // The video is answered later, when this component may have been destroyed. The callback
    // checks the reference instead of using a bare this.
    const engine::Ref<UnlockLevel> self(this);
    VideoBehaviour::ShowWithFailInfo(videoAdKey, [self](const std::string&, VideoResult result) {
        if (self)
            self->OnVideoResult(result);
    });
}

// The empty purchase id makes Unlock open the one level in levelID and not the whole set. Any
// other outcome is only logged, and the window stays open for another try.
void UnlockLevel::OnVideoResult(VideoResult result) {
    LogVideo(result);
    if (result == VideoResult::Finished)
        RunOnHost(*this, Unlock(engine::Ref<UnlockLevel>(this), {}));
}

void UnlockLevel::UnlockAllLevelsWithInapp() {
    // The handlers go on before the store is asked, so that an answer given at once is not missed.
    ChangeInAppHAndlersAttachment(true);
    if (Core::Store)
        Core::Store->TryItemPurchaseForRealMoney(unlockAllLevelsStoreItem);
}

// Detaching removes each handler this component holds on the two events, so it may be called when
// nothing is attached. Without a store both directions do nothing.
void UnlockLevel::ChangeInAppHAndlersAttachment(bool attach) {
    if (!Core::Store)
        return;
    if (attach) {
        Core::Store->ItemPurchaseSuccess.Add(this, &UnlockLevel::OnPurchaseSuccess);
        Core::Store->ItemPurchaseFail.Add(this, &UnlockLevel::OnPurchaseFailed);
    } else {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->ItemPurchaseFail.RemoveAll(this);
    }
}

void UnlockLevel::OnPurchaseSuccess(const std::string& itemID) {
    // The success event also reports other items. Those leave the handlers attached, so the wait
    // for this window's own item goes on.
    if (itemID != unlockAllLevelsStoreItem)
        return;
    ChangeInAppHAndlersAttachment(false);
    RunOnHost(*this, Unlock(engine::Ref<UnlockLevel>(this), itemID));
}

void UnlockLevel::OnPurchaseFailed(const std::string&) {
    ChangeInAppHAndlersAttachment(false);
}

std::string UnlockLevel::LevelNameToLoad() const {
    const std::string& group = GameplaySettings::VisualLevelGroup.Value();
    const std::vector<std::string>& levels = LevelDataManager::Instance().GetLevelList(group);
    // levelID counts from 1 and the lists from 0. In a group of 10 levels, 10 gives index 9 and is
    // accepted, while 0 gives -1 and 11 gives 10, and both return an empty name.
    const int index = levelID - 1;
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return {};
    // The running match's records, or the stored ones from the menu.
    const engine::Ref<GameManager> manager = GameManager::Instance();
    const auto records =
        manager ? manager->CurrentModeScoreData
                : LevelScoreDataManager::Instance().LoadModeScores(group, GameplaySettings::Difficulty.Value(),
                                                                   GameplaySettings::VehicleType.Value());
    // The records may be fewer than the level names or have gaps. A level without a record is
    // treated as locked.
    if (index >= static_cast<int>(records.size()) || !records[index] ||
        records[index]->LevelState == LevelState::Locked)
        return {};
    return levels[index];
}

// Static, with its arguments by value, so the routine keeps its own copies across the waits and
// does not depend on the component staying alive.
engine::Routine UnlockLevel::Unlock(engine::Ref<UnlockLevel> self, std::string purchaseID) {
    // What the unlock needs is taken now: the window may be gone by the time it runs.
    const bool all = !purchaseID.empty() && purchaseID == self->unlockAllLevelsStoreItem;
    const int level = self->levelID;
    const std::string menu = self->menuName;
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    LevelScoreDataManager& scores = LevelScoreDataManager::Instance();
    // The record call takes an index from 0: a window opened for level 5 unlocks index 4 of the
    // shown group, for the current difficulty and vehicle type.
    if (all)
        scores.UnlockAllLevels();
    else
        scores.UnlockLevel(GameplaySettings::VisualLevelGroup.Value(), GameplaySettings::Difficulty.Value(),
                           GameplaySettings::VehicleType.Value(), level - 1);
    HideWindow(menu);
    co_await engine::NextFrame();
    // The unlock is already stored here. If the component went away in the meantime, only the
    // automatic load is dropped.
    if (!self || !self->autoLoadAfterUnlock)
        co_return;
    // Must come before LevelNameToLoad, which reads the running match's records. With the old ones
    // the level would still count as locked and the name would come back empty.
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->ReloadCurrentLevelsData();
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    GameplaySettings::LevelName.SetValue(self->LevelNameToLoad());
    const auto states = Velmoran::States::StateService::Current();
    // Without a state service there is no change to wait for, so the level loads at once, as it
    // does in the menu or a match.
    if (!states || AppInMenuOrMatch(states->CurrentState())) {
        LevelListFlow::LoadLevel();
        co_return;
    }
    // The flag keeps a second unlock during the wait from adding a second listener, which would
    // load the level twice.
    if (!self->waitingForState) {
        self->waitingForState = true;
        states->ActiveStateChanged.Add(self.Get(), &UnlockLevel::OnStateChanged);
    }
}

// Called on each state change while a load is waiting. States other than the menu and the match
// are passed over and the listener stays.
void UnlockLevel::OnStateChanged(Velmoran::States::State*, Velmoran::States::State* current) {
    if (!AppInMenuOrMatch(current))
        return;
    // The listener goes before the load starts, since the load may itself change the state and
    // would otherwise come back here.
    waitingForState = false;
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateChanged.RemoveAll(this);
    LevelListFlow::LoadLevel();
}

void UnlockLevel::OnDestroy() {
    ChangeInAppHAndlersAttachment(false);
    if (waitingForState)
        if (const auto states = Velmoran::States::StateService::Current())
            states->ActiveStateChanged.RemoveAll(this);
    // A newer window may have taken the slot already, so it is cleared only while it still points
    // here.
    if (Instance.Get() == this)
        Instance = {};
}

// waitingForState is not registered: it belongs to a wait in progress and is no setting.
void UnlockLevel::Describe(engine::TypeBuilder<UnlockLevel>& type) {
    type.Name("Holdvane.UI.UnlockLevel");
    type.Base<engine::Component>();
    type.Field("missionName", &UnlockLevel::missionName)
        .Field("menuName", &UnlockLevel::menuName)
        .Field("unlockAllLevelsStoreItem", &UnlockLevel::unlockAllLevelsStoreItem)
        .Field("videoAdKey", &UnlockLevel::videoAdKey)
        .Field("levelID", &UnlockLevel::levelID)
        .Field("autoLoadAfterUnlock", &UnlockLevel::autoLoadAfterUnlock);
    type.Command("UnlockLevelWithAd", &UnlockLevel::UnlockLevelWithAd)
        .Command("UnlockAllLevelsWithInapp", &UnlockLevel::UnlockAllLevelsWithInapp);
}

// Skipping.

void SkipLevel::OnCreate() {
    AddVideoWatcher(*this, videoAdKey);
}

void SkipLevel::HandleSkipWithAd() {
    ChangeInAppHAndlersAttachment(true);
    const engine::Ref<SkipLevel> self(this);
    VideoBehaviour::Show(videoAdKey, [self](const std::string&, VideoResult result) {
        if (self)
            self->OnVideoResult(result);
    });
}

// Unlike the unlock window, this one closes when the video was not finished. A finished video
// hands over the configured item name as if it had been bought, which lets it pass the id check in
// Skip.
void SkipLevel::OnVideoResult(VideoResult result) {
    LogVideo(result);
    if (result != VideoResult::Finished) {
        HideMenu();
        return;
    }
    // The video pays for the skip: the player's bought skip items stay.
    RunOnHost(*this, Skip(engine::Ref<SkipLevel>(this), skipLevelItemName, false));
}

void SkipLevel::HandleSkipWithIAP() {
    ChangeInAppHAndlersAttachment(true);
    if (Core::Store)
        Core::Store->TryItemPurchaseForRealMoney(skipLevelItemName);
}

void SkipLevel::ChangeInAppHAndlersAttachment(bool attach) {
    if (!Core::Store)
        return;
    if (attach) {
        Core::Store->ItemPurchaseSuccess.Add(this, &SkipLevel::OnPurchaseSuccess);
        Core::Store->ItemPurchaseFail.Add(this, &SkipLevel::OnPurchaseFailed);
    } else {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->ItemPurchaseFail.RemoveAll(this);
    }
}

// The id is not compared here: Skip does that and ends without an unlock when it is another item.
void SkipLevel::OnPurchaseSuccess(const std::string& itemID) {
    ChangeInAppHAndlersAttachment(false);
    RunOnHost(*this, Skip(engine::Ref<SkipLevel>(this), itemID, true));
}

void SkipLevel::OnPurchaseFailed(const std::string&) {
    ChangeInAppHAndlersAttachment(false);
}

engine::Routine SkipLevel::Skip(engine::Ref<SkipLevel> self, std::string itemID, bool consumeItem) {
    // What the skip needs is taken now: the window may be gone by the time it runs.
    const std::string item = self->skipLevelItemName;
    const std::string menu = self->menuName;
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // Ends before anything is changed, so the window also stays open.
    if (itemID != item)
        co_return;
    const engine::Ref<GameManager> manager = GameManager::Instance();
    // LevelIndex counts from 0, as the record call does. While index 4 is played, index 5 is
    // unlocked; with no match running, -1 + 1 gives 0, the first level.
    const int next = (manager ? manager->LevelIndex : -1) + 1;
    LevelScoreDataManager::Instance().UnlockLevel(GameplaySettings::VisualLevelGroup.Value(),
                                                  GameplaySettings::Difficulty.Value(),
                                                  GameplaySettings::VehicleType.Value(), next);
    // The match holds its own copy of the records, which has to be read again to show the new
    // unlock.
    if (manager)
        manager->ReloadCurrentLevelsData();
    // The item is used up only after the unlock has been made, and only when it was bought.
    if (consumeItem && Core::Store)
        Core::Store->ConsumeItem(item, 1);
    HideWindow(menu);
}

void SkipLevel::HideMenu() {
    HideWindow(menuName);
}

void SkipLevel::OnDestroy() {
    ChangeInAppHAndlersAttachment(false);
}

void SkipLevel::Describe(engine::TypeBuilder<SkipLevel>& type) {
    type.Name("Holdvane.UI.SkipLevel");
    type.Base<engine::Component>();
    type.Field("menuName", &SkipLevel::menuName)
        .Field("skipLevelItemName", &SkipLevel::skipLevelItemName)
        .Field("videoAdKey", &SkipLevel::videoAdKey);
    type.Command("HandleSkipWithAd", &SkipLevel::HandleSkipWithAd)
        .Command("HandleSkipWithIAP", &SkipLevel::HandleSkipWithIAP);
}

// The completed scenery.

std::string MapCompletedModal::PlaceKey(const std::string& levelGroup) const {
    // "LakeSide_2" is cut to "LakeSide" and gives "inCanada". A name without "_" is compared
    // whole, because substr takes everything when find has no match.
    const std::string name = levelGroup.substr(0, levelGroup.find('_'));
    // The table points at the fields, so names changed through the registered fields are the ones
    // compared. The keys are fixed.
    const std::array<std::pair<const std::string*, std::string_view>, 6> places{{{&drivingLicense, "ofTheTutorial"},
                                                                                 {&trellwick, "inCalifornia"},
                                                                                 {&winterHills, "inAspen"},
                                                                                 {&lakeSide, "inCanada"},
                                                                                 {&lasVegas, "inLasVegas"},
                                                                                 {&newYork, "inNewYork"}}};
    for (const auto& [group, key] : places)
        if (name == *group)
            return std::string(key);
    return {};
}

void MapCompletedModal::OnWillShow() {
    ModalWindow::OnWillShow();
    // Reads the group being played, not the one being browsed. For a group of no known place the
    // label keeps the parameter it had.
    const std::string key = PlaceKey(GameplaySettings::LevelGroup.Value());
    if (!key.empty() && descriptionLabel)
        descriptionLabel->SetParameter(0, TextUtils::GetLocale(key));
}

void MapCompletedModal::Describe(engine::TypeBuilder<MapCompletedModal>& type) {
    type.Name("Holdvane.UI.MapCompletedModal");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("descriptionLabel", &MapCompletedModal::descriptionLabel)
        .Field("drivingLicense", &MapCompletedModal::drivingLicense)
        .Field("trellwick", &MapCompletedModal::trellwick)
        .Field("winterHills", &MapCompletedModal::winterHills)
        .Field("lakeSide", &MapCompletedModal::lakeSide)
        .Field("lasVegas", &MapCompletedModal::lasVegas)
        .Field("newYork", &MapCompletedModal::newYork);
}

// The new car.

void NewCarModal::Show(const std::string& carNameKey, const std::string& vehicleType) {
    if (carName)
        carName->SetText(carNameKey);
    // Exactly the pictures named like the vehicle type are turned on and the rest off. A type
    // without a picture therefore leaves none showing, and no picture of an earlier car remains.
    if (vehicleIconParent)
        for (const engine::Ref<engine::Transform>& child : vehicleIconParent->GetTransform().Children())
            child->Object().SetActive(child->Object().Name() == vehicleType);
    ModalWindow::Show();
}

void NewCarModal::Describe(engine::TypeBuilder<NewCarModal>& type) {
    type.Name("Holdvane.UI.NewCarModal");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("carName", &NewCarModal::carName).Field("vehicleIconParent", &NewCarModal::vehicleIconParent);
    // Show is overloaded here through the using declaration in the class, so the cast picks the
    // version with the two names.
    type.Command("Show",
                 static_cast<void (NewCarModal::*)(const std::string&, const std::string&)>(&NewCarModal::Show));
}

} // namespace holdvane
