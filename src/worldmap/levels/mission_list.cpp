/*
 * Drives the way from a scenery to a level: a carousel of sceneries, a button for each, the level
 * window, and the list of mission buttons inside it. Clicking a scenery writes it to the shared
 * gameplay settings, and the level window reloads its list when it is about to show. The list
 * fills each button from the level's score record and the game config. Tapping an open mission
 * stores its name and loads it through LevelListFlow. The settings hold two groups, the one being
 * browsed and the one in play, and closing the level window normally sets the first back to the
 * second.
 */
#include "worldmap/levels/mission_list.h"

#include "app/widgets/speed_unit_settings.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_commands.h"
#include "framework/states/state_service.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/widgets/store_item_displays.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "multiplayer/networking.h"
#include "progression/records/level_score_data_manager.h"
#include "store/currency_menus.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "worldmap/endscreens/show_currency_popup_at_end_screen.h"
#include "worldmap/levels/level_list_flow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace holdvane {

using Scoring::LevelScoreData;
using Scoring::LevelScoreDataManager;
using Scoring::LevelState;
using Velmoran::Core;

namespace {

void SetLabelShown(const engine::Ref<Velmoran::UI::Label>& label, bool shown) {
    if (label)
        label->Object().SetActive(shown);
}

// An empty id, a missing vehicle config and an id the config does not hold all count as unknown.
bool IsKnownVehicle(const std::string& id) {
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    return !id.empty() && vehicles && vehicles->Find(id);
}

TrackLastUnlockedCarAndScenery* Tracker() {
    return TrackLastUnlockedCarAndScenery::Instance();
}

} // namespace

// The scenery carousel.

int ScenerySelectWindow::OpeningElement(const std::vector<std::string>& sceneryList, const std::string& lastScenery) {
    // The position of the last scenery, or 1, the second element, when it is not in the list. With
    // nothing remembered the name is empty, which normally ends in that fallback too.
    const auto found = std::find(sceneryList.begin(), sceneryList.end(), lastScenery);
    return found == sceneryList.end() ? 1 : static_cast<int>(found - sceneryList.begin());
}

void ScenerySelectWindow::Initialize() {
    StandardWindow::Initialize();
    if (list)
        list->SetCurrentElementAndMove(0);
}

void ScenerySelectWindow::OnWillShow() {
    StandardWindow::OnWillShow();
    // Asked anew each time: the module may have been set up again since the window was made.
    const TrackLastUnlockedCarAndScenery* tracker = Tracker();
    if (list)
        list->SetCurrentElementAndMove(OpeningElement(sceneryList, tracker ? tracker->LastScenery() : std::string()));
}

void ScenerySelectWindow::Describe(engine::TypeBuilder<ScenerySelectWindow>& type) {
    type.Name("Holdvane.UI.ScenerySelectWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("list", &ScenerySelectWindow::list).Field("sceneryList", &ScenerySelectWindow::sceneryList);
}

// One scenery.

bool SceneryButton::IsOwned() const {
    // A scenery counts as locked only when the store knows its item and the player has not bought
    // it. Without a store, or for an item the store does not define, it is open.
    return !Core::Store || !Core::Store->IsItemDefined(storeKey) || Core::Store->IsItemPurchased(storeKey);
}

void SceneryButton::OnStart() {
    const auto group = LevelGroups::GetItem(levelGroup);
    // Stops before the handler is added and the objects are switched, so such a button keeps the
    // look it was built with.
    if (!group) {
        Velmoran::Log::Error("Scenery button for \"" + levelGroup + "\", which is no level group");
        return;
    }
    // Has to be set before IsOwned and the labels below, which all look the item up by this key.
    storeKey = group->sceneryStoreKey;
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &SceneryButton::OnPurchaseSuccess);
    ShowOwned(IsOwned());
    // The label shows the item's price in the "Rank" currency, which is a threshold only for items
    // the store defines.
    if (rankLabel && Core::Store && Core::Store->IsItemDefined(storeKey))
        rankLabel->SetTextDirectly(std::to_string(Core::Store->GetItemCurrencyCost(storeKey, "Rank")));
    if (displayIAPCurrencyCost)
        displayIAPCurrencyCost->SetItemID(storeKey);
}

// The rank goes with the locked look, so an owned scenery shows no rank.
void SceneryButton::ShowOwned(bool owned) {
    SetActive(lockedObject, !owned);
    SetActive(unlockedObject, owned);
    SetActive(rank, !owned);
}

void SceneryButton::OnPurchaseSuccess(const std::string& itemID) {
    // Each scenery button hears every purchase the store reports, and only the one whose item was
    // bought changes.
    if (itemID == storeKey)
        ShowOwned(true);
}

void SceneryButton::OnButtonClick() {
    // Both groups are set together, so the level window, which resets the browsed group to the
    // played one when it closes, keeps this choice.
    GameplaySettings::VisualLevelGroup.SetValue(levelGroup);
    GameplaySettings::LevelGroup.SetValue(levelGroup);
    // What is remembered is the store key and not the group name. The carousel looks the
    // remembered value up in its sceneryList when it opens.
    if (TrackLastUnlockedCarAndScenery* tracker = Tracker())
        tracker->SetLastScenery(storeKey);
    // Only the master of a multiplayer room takes the other way: the click picks the room's
    // scenery, so it goes back a screen and writes the group to the room. Single players and other
    // members of a room get the level window.
    if (GameplaySettings::GameplayType.Value() != GameplayType::Multiplayer || !Networking::IsMaster()) {
        if (Core::UI)
            Core::UI->ShowWindow("Levels2");
        return;
    }
    Core::RequestBack();
    Networking::SetRoomProperty("LevelGroup", GameplaySettings::LevelGroup.Value());
}

void SceneryButton::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

void SceneryButton::Describe(engine::TypeBuilder<SceneryButton>& type) {
    type.Name("Holdvane.UI.SceneryButton");
    type.Base<engine::Component>();
    type.Field("levelGroup", &SceneryButton::levelGroup)
        .Field("lockedObject", &SceneryButton::lockedObject)
        .Field("unlockedObject", &SceneryButton::unlockedObject)
        .Field("rank", &SceneryButton::rank)
        .Field("rankLabel", &SceneryButton::rankLabel)
        .Field("displayIAPCurrencyCost", &SceneryButton::displayIAPCurrencyCost);
    type.Command("OnButtonClick", &SceneryButton::OnButtonClick);
}

// The level window.

void ChooseMissionWindow::Initialize() {
    StandardWindow::Initialize();
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &ChooseMissionWindow::OnPurchaseSuccess);
}

void ChooseMissionWindow::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    StandardWindow::OnDestroy();
}

void ChooseMissionWindow::OnPurchaseSuccess(const std::string& itemID) {
    // A hidden window needs nothing here, because OnWillShow turns both buttons on anyway.
    if (itemID == LevelScoreDataManager::UnlockAllItem && (IsVisible() || IsShowing())) {
        SetActive(nextSceneryButton, true);
        SetActive(prevSceneryButton, true);
    }
}

void ChooseMissionWindow::OnWillShow() {
    StandardWindow::OnWillShow();
    SetActive(nextSceneryButton, true);
    SetActive(prevSceneryButton, true);
    const auto states = Velmoran::States::StateService::Current();
    const Velmoran::States::State* state = states ? states->CurrentState() : nullptr;
    // A match on its end screen does not count as being in a match, so the menu's bottom bar shows
    // there, in line with where Back leads.
    const bool inMatch = state && state->Key() == gameplayState && !OverFinishedMatch();
    SetActive(bottomBarGameplay, inMatch);
    SetActive(bottomBarMenu, !inMatch);
    // Comes before the reload, so that the buttons are built after the rules have taken up the
    // level group.
    if (const auto rules = GameRulesManager::Instance(); rules && rules->CurrentRules)
        rules->CurrentRules->UpdateGameModeBasedOnLevelGroup(true);
    if (list)
        list->ReloadList();
}

// True while the gameplay state is still current but the match has reached its end screen. With no
// state or no game manager the answer is false, and Back then simply closes the window.
bool ChooseMissionWindow::OverFinishedMatch() const {
    const auto states = Velmoran::States::StateService::Current();
    const Velmoran::States::State* state = states ? states->CurrentState() : nullptr;
    const engine::Ref<GameManager> manager = GameManager::Instance();
    return state && state->Key() == gameplayState && manager && manager->State() == GameState::EndGameScreen;
}

void ChooseMissionWindow::Back() {
    // The result window made way for this one, so closing it would leave the player in the finished match with no
    // way on: the way back leads out of the match, as the result's menu button does.
    if (OverFinishedMatch()) {
        Networking::Disconnect();
        Velmoran::States::StateCommands::SwitchState("menu");
        return;
    }
    if (Core::UI)
        Core::UI->HideWindow(Key());
}

void ChooseMissionWindow::OnHidden() {
    StandardWindow::OnHidden();
    // Browsing ends with the window, so the browsed group returns to the played one. StepScenery
    // turns this off for a single hide, and the flag is set again below so that the next real
    // close resets the group.
    if (updateGroup)
        GameplaySettings::VisualLevelGroup.SetValue(GameplaySettings::LevelGroup.Value());
    updateGroup = true;
}

void ChooseMissionWindow::StepScenery(bool) {
    // Both buttons reload the list of the same group without handing the picked scenery back.
    updateGroup = false;
    // The window shows again from a callback, by which time it may have been destroyed, so the
    // callback holds a checked reference.
    const engine::Ref<ChooseMissionWindow> self(this);
    HideWithoutTransition(
        [self] {
            if (self)
                self->ShowWithoutTransition();
        },
        {});
}

void ChooseMissionWindow::NextScenery() {
    StepScenery(true);
}

void ChooseMissionWindow::PrevScenery() {
    StepScenery(false);
}

void ChooseMissionWindow::Describe(engine::TypeBuilder<ChooseMissionWindow>& type) {
    type.Name("Holdvane.UI.ChooseMissionWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("nextSceneryButton", &ChooseMissionWindow::nextSceneryButton)
        .Field("prevSceneryButton", &ChooseMissionWindow::prevSceneryButton)
        .Field("bottomBarMenu", &ChooseMissionWindow::bottomBarMenu)
        .Field("bottomBarGameplay", &ChooseMissionWindow::bottomBarGameplay)
        .Field("list", &ChooseMissionWindow::list)
        .Field("gameplayState", &ChooseMissionWindow::gameplayState)
        .Field("updateGroup", &ChooseMissionWindow::updateGroup);
    type.Command("NextScenery", &ChooseMissionWindow::NextScenery)
        .Command("PrevScenery", &ChooseMissionWindow::PrevScenery)
        .Command("Back", &ChooseMissionWindow::Back);
}

// One mission.

int MissionButton::RewardForStars(int reward, int stars) {
    // Three stars leave nothing more to earn. Without this case the formula would still give a
    // quarter of the reward.
    if (stars > 2)
        return 0;
    // Each star already earned takes off a quarter, and the fraction is dropped: a reward of 50
    // gives 50 with no stars, 37 with one (37.5 cut) and 25 with two. A negative count is treated
    // as none, so it cannot raise the reward.
    return static_cast<int>((1 - 0.25 * std::max(stars, 0)) * reward);
}

LevelState MissionButton::State() const {
    return static_cast<LevelState>(state);
}

void MissionButton::SetState(LevelState value) {
    // All state objects go off first, so that at most one shows afterwards, whichever was on
    // before.
    for (const auto& object : stateParent)
        SetActive(object, false);
    state = static_cast<std::int32_t>(value);
    // The state's number is the index into stateParent. A state with no object there is still
    // stored but shows nothing.
    if (state >= 0 && state < static_cast<int>(stateParent.size()))
        SetActive(stateParent[state], true);
    if (value == LevelState::Locked)
        for (const auto& star : stars)
            SetActive(star, false);
}

void MissionButton::SetLevelName(const std::string& value) {
    levelName = value;
    const int id = LevelIdOfName(value);
    // A name that yields no number, marked by a negative id, is shown as it is.
    if (levelNumber)
        levelNumber->SetTextDirectly(id >= 0 ? std::to_string(id) : value);
}

void MissionButton::SetDescriptionKey(const std::string& key) {
    if (!description)
        return;
    // An empty key hides the label, and a later key brings it back. That matters because a button
    // may be filled more than once.
    SetLabelShown(description, !key.empty());
    if (!key.empty())
        description->SetText(key);
}

void MissionButton::SetReward(int value) {
    if (!reward)
        return;
    // The label and the tick take turns: an amount still to be earned shows the figure, while zero
    // or less, as after three stars, shows the tick.
    SetLabelShown(reward, value > 0);
    SetActive(tick, value <= 0);
    if (value > 0)
        reward->SetTextDirectly(TextUtils::IntFormater(static_cast<float>(value)));
}

void MissionButton::SetDistance(float kilometres) {
    if (!distance)
        return;
    // A bare figure says nothing: the distance goes with its unit, the one the player chose for speeds.
    const auto mph = SpeedUnitSettings::Property();
    // Miles are also the choice when the unit setting is not there.
    const bool miles = !mph || mph->Value();
    constexpr float MilesPerKilometre = 0.621371f;
    // The text key carries the unit and the figure goes in as its parameter: 2 km becomes "1.24"
    // with the miles text or "2.00" with the kilometres text.
    distance->SetText(miles ? "mission_distance_mi" : "mission_distance_km",
                      {fmt::format("{:.2f}", miles ? kilometres * MilesPerKilometre : kilometres)});
}

void MissionButton::SetTime(float seconds) {
    if (!levelTime)
        return;
    levelTime->SetTextDirectly(TextUtils::TimeFormater(seconds));
    // A best time of 0 is hidden and not shown as a time of zero. SetScore treats a score of 0 the
    // same way.
    SetLabelShown(levelTime, seconds != 0);
}

void MissionButton::SetScore(int value) {
    // Kept even when the button has no score label.
    score = value;
    if (!levelScore)
        return;
    levelScore->SetTextDirectly(TextUtils::IntFormater(static_cast<float>(value)));
    SetLabelShown(levelScore, value != 0);
}

void MissionButton::SetStarCount(int value) {
    starCount = value;
    RefreshStars();
}

void MissionButton::RefreshStars() {
    // One object stands for one whole count, so they do not add up: with a count of 2 only
    // stars[1] is on. A count of 0, or one above the number of objects, turns all of them off.
    for (std::size_t i = 0; i < stars.size(); ++i)
        SetActive(stars[i], starCount == static_cast<int>(i) + 1);
}

std::string MissionButton::LevelVehicleType() const {
    const GameModeConfig* mode = GameConfigDataManager::Instance().ModeConfig();
    if (!mode)
        return {};
    // The level's own vehicle comes before the mode's. An id the vehicle config does not know is
    // passed over, so the result is either a known vehicle or empty.
    if (const ModeLevelConfig* level = mode->Level(levelName); level && IsKnownVehicle(level->VehicleType))
        return level->VehicleType;
    return IsKnownVehicle(mode->VehicleType) ? mode->VehicleType : std::string();
}

bool MissionButton::NeedsCarNotOwned() const {
    const std::string vehicle = LevelVehicleType();
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    const VehicleInfo* car = vehicles && !vehicle.empty() ? vehicles->Find(vehicle) : nullptr;
    // A level without a known vehicle needs no car, so it is never held shut by this check.
    return car && !car->IsOwned();
}

void MissionButton::OnPointerClick(engine::PointerEventData&) {
    const std::string vehicle = LevelVehicleType();
    // An open mission starts at once. A locked one offers the vehicle it needs, and without a
    // known vehicle the tap does nothing.
    if (State() != LevelState::Locked) {
        LoadLevel();
        return;
    }
    if (vehicle.empty())
        return;
    CurrencyMenus::OpenCommon(vehicle);
}

void MissionButton::LoadLevel() {
    // The name has to be in the settings first, because LoadLevel takes the level from there.
    GameplaySettings::LevelName.SetValue(levelName);
    LevelListFlow::LoadLevel();
}

void MissionButton::ChangeInAppHAndlersAttachment(bool attach) {
    if (!Core::Store)
        return;
    // Both handlers are removed in either case. Attaching twice therefore leaves one of each, and
    // a purchase is answered once.
    Core::Store->ItemPurchaseSuccess.Remove(this, &MissionButton::OnPurchaseSuccess);
    Core::Store->ItemPurchaseFail.Remove(this, &MissionButton::OnPurchaseFailed);
    if (attach) {
        Core::Store->ItemPurchaseSuccess.Add(this, &MissionButton::OnPurchaseSuccess);
        Core::Store->ItemPurchaseFail.Add(this, &MissionButton::OnPurchaseFailed);
    }
}

void MissionButton::OnPurchaseSuccess(const std::string&) {
    Velmoran::Log::Info("In APP: SUCCESS");
    // Detached before the unlock, so that a later purchase of something else does not reach this
    // button.
    ChangeInAppHAndlersAttachment(false);
    LevelScoreDataManager::Instance().UnlockAllLevels();
}

void MissionButton::OnPurchaseFailed(const std::string&) {
    ChangeInAppHAndlersAttachment(false);
    Velmoran::Log::Info("In APP: FAIL");
}

void MissionButton::OnDestroy() {
    ChangeInAppHAndlersAttachment(false);
    CurrencyMenus::SpecificGarageVehicleBought.RemoveAll(this);
    CurrencyMenus::NothingBought.RemoveAll(this);
}

void MissionButton::Describe(engine::TypeBuilder<MissionButton>& type) {
    type.Name("Holdvane.UI.MissionButton");
    type.Base<engine::Component>();
    type.Field("stars", &MissionButton::stars)
        .Field("stateParent", &MissionButton::stateParent)
        .Field("tick", &MissionButton::tick)
        .Field("levelNumber", &MissionButton::levelNumber)
        .Field("levelScore", &MissionButton::levelScore)
        .Field("levelTime", &MissionButton::levelTime)
        .Field("description", &MissionButton::description)
        .Field("distance", &MissionButton::distance)
        .Field("reward", &MissionButton::reward)
        .Field("levelName", &MissionButton::levelName)
        .Field("score", &MissionButton::score)
        .Field("state", &MissionButton::state)
        .Field("starCount", &MissionButton::starCount);
    type.Command("LoadLevel", &MissionButton::LoadLevel);
}

// The mission list.

template <class T>
void BaseLevelList<T>::AddToPool(engine::SceneObject& element) {
    // The typed component is kept next to the pool, so the list can reach the button itself.
    listElements.push_back(element.GetComponent<T>());
}

// AddToPool has its body in this source file, so it is instantiated here for MissionButton. A list
// of another element type needs a line of its own.
template class BaseLevelList<MissionButton>;

void MissionList::OnStart() {
    // The index is worked out before the base start runs, so it is ready should the list set its
    // page there.
    SetCurrentElement();
    LevelListBase::OnStart();
    // The current car and the records can change with a match, so the page is picked again when
    // one finishes or restarts. In the menu there is no manager and nothing to listen to.
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        manager->GameFinished.Add(this, &MissionList::Refresh);
        manager->GameRestart.Add(this, &MissionList::Refresh);
    }
}

void MissionList::OnDestroy() {
    LevelListBase::OnDestroy();
    // The manager may already be gone when the list is destroyed, so it is looked up again and not
    // kept.
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        manager->GameFinished.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
    }
}

void MissionList::SetCurrentElement() {
    const std::vector<std::string>& order = ShowCurrencyPopupAtEndScreen::VehicleTypesOrder();
    // With no order to search, the index keeps its earlier value.
    if (order.empty())
        return;
    const std::string& current = GarageConfigDataManager::Instance().Config().CurrentVehicleType();
    const auto found = std::find(order.begin(), order.end(), current);
    // The page index is the current vehicle's place in the order. A vehicle missing from it gives
    // -1, which SetActiveElement takes as a sign to leave the pager alone.
    currentActiveElement = found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

void MissionList::SetActiveElement() {
    // A vehicle outside the order has no page of its own: the pager stays where it is.
    if (scrollRectSnap && currentActiveElement >= 0)
        scrollRectSnap->SetCurrentElement(currentActiveElement);
}

void MissionList::Refresh() {
    SetCurrentElement();
    SetActiveElement();
}

std::vector<engine::Ref<engine::SceneObject>> MissionList::CreateElementsForList() {
    std::vector<engine::Ref<engine::SceneObject>> shown = LevelListBase::CreateElementsForList();
    if (shown.empty()) {
        Velmoran::Log::Error("No missions found");
        return {};
    }
    // Without page images there is nothing to place, and a page size of zero would divide by zero
    // below.
    if (images.empty() || elementsPerPage <= 0)
        return shown;
    // Rounds up, so a part-filled last page counts: 13 elements with 6 to a page give (13 + 5) / 6
    // = 3 pages.
    const int pages = (PoolSize() + elementsPerPage - 1) / elementsPerPage;
    // The images are placed for all pages or for none. Spare images beyond the page count are left
    // where they are.
    if (pages <= 0 || static_cast<int>(images.size()) < pages)
        return shown;
    for (int i = 0; i < pages; ++i) {
        // Each page's image hangs on that page's first element and moves with it. With 6 to a
        // page, the third image goes to element 12.
        const int first = elementsPerPage * i;
        if (first >= static_cast<int>(listObjects.size()) || !listObjects[first] || !images[i])
            continue;
        images[i]->GetTransform().SetParent(&listObjects[first]->GetTransform(), engine::Keep::LocalPose);
        // The new parent changes what the position is measured from, so it is set back to zero to
        // sit at the element's anchor.
        if (const auto rect = images[i]->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({0, 0});
    }
    return shown;
}

engine::Ref<engine::SceneObject> MissionList::CreateElement(const std::string& name, MissionButton& button,
                                                            const LevelScoreData& record) {
    // The level list plays a level that its record still holds locked, so a padlock here stands only for what keeps a
    // mission shut everywhere: a car that the player does not own, which a tap then offers.
    button.SetLevelName(name);
    // Only a locked record is ever changed. A level whose record is already open stays open even
    // when its car is not owned.
    button.SetState(record.LevelState == LevelState::Locked && !button.NeedsCarNotOwned() ? LevelState::Unlocked
                                                                                          : record.LevelState);
    button.SetScore(record.ScoreBest);
    button.SetStarCount(record.StarCount);
    button.Object().SetName(name);
    button.SetTime(record.TimeBest);

    const GameConfig& config = GameConfigDataManager::Instance().Config();
    const std::string& group = GameplaySettings::LevelGroup.Value();
    std::string text;
    // A missing description falls back to "N/A", while one that is present but empty hides the
    // label. The text variable is used again for the reward and the distance below, each time read
    // only after its own lookup succeeded.
    button.SetDescriptionKey(
        config.TryGetCustomParameter(group, name, std::string(MissionConfigurationParameters::Description), text)
            ? text
            : "N/A");
    int rewardValue = 0;
    // The config holds the full reward, and the button shows what is left of it: 200 with two
    // stars gives 100. With no reward, or one that is no number, the value stays 0 and the button
    // shows the tick.
    if (config.TryGetCustomParameter(group, name, std::string(MissionConfigurationParameters::Reward), text)) {
        if (const auto parsed = engine::ParseInt(text))
            rewardValue = MissionButton::RewardForStars(*parsed, record.StarCount);
    }
    button.SetReward(rewardValue);
    float distanceValue = 0;
    // A distance that cannot be read counts as 0. Unlike the time and the score, it is still
    // shown, as "0.00" with its unit.
    if (config.TryGetCustomParameter(group, name, std::string(MissionConfigurationParameters::Distance), text))
        distanceValue = engine::ParseFloat(text).value_or(0.f);
    button.SetDistance(distanceValue);
    return &button.Object();
}

// The elements and the list's own position are found by these names, and the commands let the
// scene reload the list or move it to the current car's page.
void MissionList::Describe(engine::TypeBuilder<MissionList>& type) {
    type.Name("Holdvane.UI.MissionList");
    type.Base<engine::Component>();
    type.Field("listElement", &MissionList::listElement)
        .Field("pageElement", &MissionList::pageElement)
        .Field("scrollRectSnap", &MissionList::scrollRectSnap)
        .Field("scroll", &MissionList::scroll)
        .Field("elementsPerPage", &MissionList::elementsPerPage)
        .Field("maxElementCount", &MissionList::maxElementCount)
        .Field("images", &MissionList::images)
        .Field("currentActiveElement", &MissionList::currentActiveElement);
    type.Command("UpdateList", &MissionList::UpdateList)
        .Command("UpdateAllLevelData", &MissionList::UpdateAllLevelData)
        .Command("ReloadList", &MissionList::ReloadList)
        .Command("Refresh", &MissionList::Refresh);
}

} // namespace holdvane
