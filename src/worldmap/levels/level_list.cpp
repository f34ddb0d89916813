/*
 * Fills pooled level buttons from the level names and score records of the selected group,
 * difficulty and vehicle, and starts a level when its button is clicked. The pool is sized by
 * `maxElementCount`, which scans of the stored selections can raise; later refreshes reuse its
 * elements and hide those without a level. Level names, records and elements are matched by index,
 * so their orders must agree. The selection lives in `GameplaySettings`, which the lists read and
 * a clicked button writes. The star displays sum the same records into counts such as "7/30" and
 * can fade from one label to the next.
 */
#include "worldmap/levels/level_list.h"

#include "app/agents/application_initialization.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "hud/windows/pause_window.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "progression/records/level_score_data_manager.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/levels/level_list_flow.h"

#include <algorithm>

namespace holdvane {

using Scoring::LevelScoreData;
using Scoring::LevelScoreDataManager;
using Scoring::LevelState;
using Velmoran::Core;

namespace {

// An empty image slot is skipped, so a button may leave out any of its backgrounds.
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (image)
        image->Object().SetActive(shown);
}

/// Every selection the stores know: level groups, difficulties and vehicles.
template <class Visit>
void ForEachSelection(Visit visit) {
    // Visits the full product of the three lists: 4 groups, 3 difficulties and 5 vehicles make 60
    // calls. Without a vehicle configuration nothing is visited, and the callers'
    // `maxElementCount` stays as it was.
    for (const std::string& group : LevelGroups::GetAllIDs())
        for (const std::string& difficulty : Difficulties::GetAllIDs())
            if (const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config())
                for (const std::string& vehicle : vehicles->GetAllIDs())
                    visit(group, difficulty, vehicle);
}

} // namespace

// Parses what `LevelNameWithout` leaves of the name. A remainder of "12" gives 12; one that does
// not parse gives -1, which `SetLevelName` takes as "has no number".
int LevelIdOfName(const std::string& name) {
    const auto value = engine::ParseInt(GameplaySettings::LevelNameWithout(name, "level"));
    return value ? *value : -1;
}

// One level button.

LevelState LevelButton::State() const {
    return static_cast<LevelState>(state);
}

// The state is kept as an integer and cast back by `State()`. Writing the field directly would
// leave the old background showing, so changes go through here.
void LevelButton::SetState(LevelState value) {
    state = static_cast<std::int32_t>(value);
    RefreshBackgrounds();
}

// Reads slots 0 to 2, so `backGrounds` must have at least three entries, though they may be null.
// Slot 0 is hidden in either case; gold picks slot 2 and any other state slot 1.
void LevelButton::RefreshBackgrounds() {
    const bool gold = State() == LevelState::Gold;
    SetShown(backGrounds[0], false);
    SetShown(backGrounds[1], !gold);
    SetShown(backGrounds[2], gold);
    // A locked level shows and plays as an unlocked one.
    SetActive(lockedState, false);
}

// A level with a parsed number shows that number, and one without shows its full name, with
// `levelID` left at -1.
void LevelButton::SetLevelName(const std::string& value) {
    levelName = value;
    levelID = LevelIdOfName(value);
    const std::string shown = levelID >= 0 ? std::to_string(levelID) : value;
    if (levelNumber)
        levelNumber->SetTextDirectly(shown);
    // The small label copies what the large one shows, so the large one has to be written first.
    // Without a large label it takes the text directly.
    if (levelNumberSmall)
        levelNumberSmall->SetTextDirectly(levelNumber ? levelNumber->Shown() : shown);
}

// The time goes straight to the label and is not kept in the button. Zero seconds hides the label,
// so a level with no best time shows no time at all.
void LevelButton::SetTime(float seconds) {
    if (!levelTime)
        return;
    levelTime->SetTextDirectly(TextUtils::TimeFormater(seconds));
    levelTime->SetEnabled(seconds != 0);
}

// The value is stored before the label check, so `score` is right even on a button without a score
// label. Zero hides the label, as with the time.
void LevelButton::SetScore(int value) {
    score = value;
    if (!levelScore)
        return;
    levelScore->SetTextDirectly(TextUtils::IntFormater(static_cast<float>(value)));
    levelScore->SetEnabled(value != 0);
}

void LevelButton::SetStarCount(int value) {
    starCount = value;
    RefreshStars();
}

// One object stands for a whole count, not for a single star: with `starCount` 2, `stars[1]` shows
// and the others are hidden. A count of 0, or one above the number of objects, shows none.
void LevelButton::RefreshStars() {
    for (std::size_t i = 0; i < stars.size(); ++i)
        SetActive(stars[i], starCount == static_cast<int>(i) + 1);
}

// Compares the level's vehicle type with that of the given vehicle. A level of a higher type is
// tinted dark grey (0.3) and the rest white, so a later call with a better vehicle also clears the
// tint. For an unknown vehicle the colours stay as they are.
void LevelButton::UpdateVehicleType(const std::string& currentVehicle) {
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    const VehicleInfo* info = vehicles ? vehicles->Find(currentVehicle) : nullptr;
    if (!info)
        return;
    const bool later = vehicleType > static_cast<int>(info->vehicleType);
    const engine::Color colour = later ? engine::Color{0.3f, 0.3f, 0.3f, 1} : engine::Color{1, 1, 1, 1};
    for (const engine::Ref<engine::Image>& background : backGrounds)
        if (background)
            background->SetColor(colour);
}

void LevelButton::OnPointerClick(engine::PointerEventData&) {
    LoadLevel();
}

// Runs for a click and for the registered command alike. The pause window, if there is one, is
// dropped with an empty callback, so the load does not wait for it to finish closing.
void LevelButton::LoadLevel() {
    Velmoran::Log::Error("LoadLevel " + levelName + " / " + levelGroup);
    if (Core::UI)
        if (auto* pause = dynamic_cast<PauseWindow*>(Core::UI->GetWindow("Pause")))
            pause->Drop([] {});
    // The group is written to both settings because the lists read different ones: `LevelList`
    // takes `VisualLevelGroup` and `LevelListBase` takes `LevelGroup`. All three values must be in
    // place before the flow starts loading.
    GameplaySettings::LevelGroup.SetValue(levelGroup);
    GameplaySettings::VisualLevelGroup.SetValue(levelGroup);
    GameplaySettings::LevelName.SetValue(levelName);
    LevelListFlow::LoadLevel();
}

void LevelButton::ChangeInAppHAndlersAttachment(bool attach) {
    if (!Core::Store)
        return;
    // Both handlers come off first, whichever way the call goes. Attaching twice therefore still
    // leaves one of each, and a purchase result is not handled twice.
    Core::Store->ItemPurchaseSuccess.Remove(this, &LevelButton::OnPurchaseSuccess);
    Core::Store->ItemPurchaseFail.Remove(this, &LevelButton::OnPurchaseFailed);
    if (attach) {
        Core::Store->ItemPurchaseSuccess.Add(this, &LevelButton::OnPurchaseSuccess);
        Core::Store->ItemPurchaseFail.Add(this, &LevelButton::OnPurchaseFailed);
    }
}

// Detaches both handlers before unlocking, so one attachment serves one purchase result. The
// generic lists listen to the score manager's `AllLevelsUnlocked` to redraw themselves.
void LevelButton::OnPurchaseSuccess(const std::string&) {
    Velmoran::Log::Info("In APP: SUCCESS");
    ChangeInAppHAndlersAttachment(false);
    LevelScoreDataManager::Instance().UnlockAllLevels();
}

void LevelButton::OnPurchaseFailed(const std::string&) {
    ChangeInAppHAndlersAttachment(false);
    Velmoran::Log::Info("In APP: FAIL");
}

// The store can outlive the button, so its handlers must not stay behind pointing at a destroyed
// object.
void LevelButton::OnDestroy() {
    ChangeInAppHAndlersAttachment(false);
}

void LevelButton::Describe(engine::TypeBuilder<LevelButton>& type) {
    type.Name("Holdvane.UI.LevelButton");
    type.Base<engine::Component>();
    type.Field("stars", &LevelButton::stars)
        .Field("backGrounds", &LevelButton::backGrounds)
        .Field("lockedState", &LevelButton::lockedState)
        .Field("levelNumber", &LevelButton::levelNumber)
        .Field("levelNumberSmall", &LevelButton::levelNumberSmall)
        .Field("levelScore", &LevelButton::levelScore)
        .Field("levelTime", &LevelButton::levelTime)
        .Field("levelGroup", &LevelButton::levelGroup)
        .Field("levelID", &LevelButton::levelID)
        .Field("vehicleType", &LevelButton::vehicleType)
        .Field("levelName", &LevelButton::levelName)
        .Field("score", &LevelButton::score)
        .Field("state", &LevelButton::state)
        .Field("starCount", &LevelButton::starCount);
    type.Command("LoadLevel", &LevelButton::LoadLevel);
}

// The level list of the level window.

void LevelList::InitList() {
    // The pool is built on the first call alone, from `maxElementCount` as it stands then.
    // `UpdateAllLevelData` must have run before, or the field must already be large enough,
    // because a later rise adds no buttons.
    if (!init) {
        init = true;
        InstantiateElementPool();
    }
    Init();
}

void LevelList::UpdateList() {
    UpdateAllLevelData();
    Init();
}

// Looks at all selections and not just the current one, so that a pool built afterwards has room
// for whichever the player switches to.
void LevelList::UpdateAllLevelData() {
    ForEachSelection([this](const std::string& group, const std::string& difficulty, const std::string& vehicle) {
        LoadLevelData(group, difficulty, vehicle);
    });
}

// Loads the scores for their number alone. The maximum can rise but not fall: lists of 10, 25 and
// 20 records leave it at 25 if it began lower.
void LevelList::LoadLevelData(const std::string& group, const std::string& difficulty, const std::string& vehicle) {
    const auto scores = LevelScoreDataManager::Instance().LoadModeScores(group, difficulty, vehicle);
    maxElementCount = std::max(maxElementCount, static_cast<int>(scores.size()));
}

void LevelList::InstantiateElementPool() {
    if (!listElement || !pageElement || !scroll)
        return;
    engine::Ref<engine::SceneObject> page;
    for (int i = 0; i < maxElementCount; ++i) {
        // A new page starts at each multiple of `elementsPerPage`: 25 elements at 10 per page open
        // pages at 0, 10 and 20. With 0 per page there are no pages, and the elements hang
        // directly under `scroll`. The test for a positive value also keeps the remainder from
        // dividing by zero.
        if (elementsPerPage > 0 && i % elementsPerPage == 0) {
            page = &engine::Instantiate(*pageElement, {.parent = &scroll->GetTransform(), .active = true});
            page->GetTransform().SetLocalScale({1, 1, 1});
            listPages.push_back(page);
        }
        engine::SceneObject& element =
            engine::Instantiate(*listElement, {.parent = page ? &page->GetTransform() : &scroll->GetTransform()});
        element.GetTransform().SetLocalScale({1, 1, 1});
        // The entry is stored even when the element has no `LevelButton`, so position i in the
        // pool keeps matching level i. `CreateElementsForList` skips such null entries.
        listElements.push_back(element.GetComponent<LevelButton>());
    }
    if (scrollRectSnap) {
        scrollRectSnap->RebuildSnap();
        scrollRectSnap->UpdateButtons();
    }
}

// Copies the selection out of the settings first, since the steps after it work from these
// members. `SetActiveElement` comes after the elements are filled because it searches the freshly
// loaded `records`.
void LevelList::Init() {
    levelGroup = GameplaySettings::VisualLevelGroup.Value();
    // The driving licence's levels are listed with the single races.
    if (levelGroup == "DrivingLicense")
        levelGroup = "Single_Race";
    gameDifficulty = GameplaySettings::Difficulty.Value();
    vehicleType = GameplaySettings::VehicleType.Value();
    if (levelGroupName)
        if (const auto group = LevelGroups::GetItem(levelGroup))
            levelGroupName->SetText(group->DisplayNameKey());
    CreateElementsForList();
    SetActiveElement();
    if (const auto rules = GameRulesManager::Instance(); rules && rules->CurrentRules)
        rules->CurrentRules->UpdateGameModeBasedOnLevelGroup(true);
}

void LevelList::CreateElementsForList() {
    currentButtons.clear();
    records.clear();
    if (levelGroup.empty())
        Velmoran::Log::Error("Level group is not set properly");
    const std::vector<std::string>& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    if (levels.empty()) {
        // Nothing to list: no page shows.
        for (const auto& page : listPages)
            SetActive(page, false);
        for (const auto& button : listElements)
            if (button)
                button->Object().SetActive(false);
        return;
    }
    // Sized by the levels, not by the pool, so index i means level i. Entries stay null for levels
    // that have no record or no pooled button.
    currentButtons.resize(levels.size());
    records = LevelScoreDataManager::Instance().LoadModeScores(levelGroup, gameDifficulty, vehicleType);
    const int levelCount = static_cast<int>(levels.size());
    // Rounds up, so a partly filled last page counts: 25 levels at 10 per page give (25 + 9) / 10
    // = 3 pages, and 20 levels give 2. Pages from that index on are hidden.
    const int pagesUsed = elementsPerPage > 0 ? (levelCount + elementsPerPage - 1) / elementsPerPage : 0;
    for (int i = 0; i < static_cast<int>(listPages.size()); ++i)
        SetActive(listPages[i], i < pagesUsed);
    if (records.empty()) {
        currentButtons.clear();
        return;
    }
    for (int i = 0; i < static_cast<int>(listElements.size()); ++i) {
        const engine::Ref<LevelButton>& button = listElements[i];
        if (!button)
            continue;
        // A button shows only with both a level name and a record at its index. The bounds are
        // tested before `records[i]` is read, and the level bound also keeps the write to
        // `currentButtons[i]` in range.
        if (i < levelCount && i < static_cast<int>(records.size()) && records[i]) {
            button->Object().SetActive(true);
            CreateElement(levels[i], *button, *records[i]);
            currentButtons[i] = button;
        } else {
            button->Object().SetActive(false);
        }
    }
    // Runs after pages have been shown or hidden, so the snap positions are rebuilt for the pages
    // now in use before `SetActiveElement` picks one.
    if (scrollRectSnap) {
        scrollRectSnap->RebuildSnap();
        scrollRectSnap->UpdateButtons();
    }
}

void LevelList::CreateElement(const std::string& name, LevelButton& button, const LevelScoreData& record) {
    button.SetState(record.LevelState);
    button.SetLevelName(name);
    // `LoadLevel` later writes this group into the settings. It is the list's own group, so a
    // button listed under "Single_Race" in place of "DrivingLicense" starts its level as
    // "Single_Race".
    button.levelGroup = levelGroup;
    button.SetScore(record.ScoreBest);
    button.SetStarCount(record.StarCount);
    button.Object().SetName(name);
    button.SetTime(record.TimeBest);
}

// Gives the page of the level just before the first locked one, which is the last open level. At
// 10 per page, a first lock at index 10 gives 9 / 10 = page 0, and one at index 11 gives 10 / 10 =
// page 1. The search starts at 1 so that i - 1 cannot go below zero. With nothing locked, or no
// paging, the result is page 0.
int PageOfFirstLocked(const std::vector<std::shared_ptr<LevelScoreData>>& records, int elementsPerPage) {
    if (elementsPerPage <= 0)
        return 0;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i] && records[i]->LevelState == LevelState::Locked)
            return static_cast<int>(i - 1) / elementsPerPage;
    return 0;
}

void LevelList::SetActiveElement() {
    if (scrollRectSnap)
        scrollRectSnap->SetCurrentElement(PageOfFirstLocked(records, elementsPerPage));
}

void LevelList::Describe(engine::TypeBuilder<LevelList>& type) {
    type.Name("Holdvane.UI.LevelList");
    type.Base<engine::Component>();
    type.Field("listElement", &LevelList::listElement)
        .Field("pageElement", &LevelList::pageElement)
        .Field("scrollRectSnap", &LevelList::scrollRectSnap)
        .Field("scroll", &LevelList::scroll)
        .Field("levelGroupName", &LevelList::levelGroupName)
        .Field("elementsPerPage", &LevelList::elementsPerPage)
        .Field("maxElementCount", &LevelList::maxElementCount);
    type.Command("InitList", &LevelList::InitList)
        .Command("ReloadList", &LevelList::ReloadList)
        .Command("UpdateList", &LevelList::UpdateList)
        .Command("UpdateAllLevelData", &LevelList::UpdateAllLevelData);
}

// The generic lists.

void LevelListBase::OnStart() {
    // The score data may not be ready when the component starts. In that case the list waits for
    // the initialization event and drops its handler when it fires, so it is set up once.
    if (ApplicationInitialization::IsInitialized()) {
        InitList();
        return;
    }
    ApplicationInitialization::InitializedEvent.Add(this, [this] {
        ApplicationInitialization::InitializedEvent.RemoveAll(this);
        InitList();
    });
}

// May run again on a live list: the old handlers are removed before new ones are added, and an
// existing pool is kept. Note that `LevelListInitialized` is raised before the elements are made,
// so its listeners cannot count on them yet.
void LevelListBase::InitList() {
    LevelListInitialized.Raise();
    Unsubscribe();
    listening = true;
    LevelScoreDataManager& scores = LevelScoreDataManager::Instance();
    scores.AllLevelsUnlocked.Add(this, [this] {
        UpdateAllLevelData();
        Init();
    });
    scores.LevelUnlocked.Add(this, [this](const std::string&, const std::string&, const std::string&, int) {
        UpdateAllLevelData();
        Init();
    });
    // Must come before the pool is built, because it finds the size that the pool gets.
    UpdateAllLevelData();
    if (listObjects.empty())
        InstantiateElementPool();
    Init();
    // A change of difficulty just redraws from the records, while an unlock or a finished game
    // also measures the record lists again.
    GameplaySettings::Difficulty.ValueChanged.Add(this, [this](const std::string&) { Init(); });
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->GameFinished.Add(this, &LevelListBase::UpdateList);
}

// `listening` makes this harmless to repeat, and it keeps a list that was never set up from
// reaching for the score manager when it is destroyed.
void LevelListBase::Unsubscribe() {
    if (!listening)
        return;
    listening = false;
    GameplaySettings::Difficulty.ValueChanged.RemoveAll(this);
    LevelScoreDataManager& scores = LevelScoreDataManager::Instance();
    scores.AllLevelsUnlocked.RemoveAll(this);
    scores.LevelUnlocked.RemoveAll(this);
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(this);
}

void LevelListBase::OnDestroy() {
    // Covers a list destroyed while still waiting for initialization; its handler captures `this`
    // and must not fire afterwards.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    Unsubscribe();
}

void LevelListBase::UpdateList() {
    UpdateAllLevelData();
    Init();
}

void LevelListBase::UpdateAllLevelData() {
    ForEachSelection([this](const std::string& group, const std::string& difficulty, const std::string& vehicle) {
        const auto scores = LevelScoreDataManager::Instance().LoadModeScores(group, difficulty, vehicle);
        maxElementCount = std::max(maxElementCount, static_cast<int>(scores.size()));
    });
}

// Pages are laid out as in `LevelList`, but are not stored, so refreshes switch the elements
// alone. `AddToPool` is called for each element as it is made, in pool order.
void LevelListBase::InstantiateElementPool() {
    if (!listElement || !pageElement || !scroll)
        return;
    engine::Ref<engine::SceneObject> page;
    for (int i = 0; i < maxElementCount; ++i) {
        if (elementsPerPage > 0 && i % elementsPerPage == 0) {
            page = &engine::Instantiate(*pageElement, {.parent = &scroll->GetTransform(), .active = true});
            page->GetTransform().SetLocalScale({1, 1, 1});
        }
        engine::SceneObject& element =
            engine::Instantiate(*listElement, {.parent = page ? &page->GetTransform() : &scroll->GetTransform()});
        element.GetTransform().SetLocalScale({1, 1, 1});
        listObjects.push_back(&element);
        AddToPool(element);
    }
    if (scrollRectSnap) {
        scrollRectSnap->RebuildSnap();
        scrollRectSnap->UpdateButtons();
    }
}

void LevelListBase::Init() {
    levelGroup = GameplaySettings::LevelGroup.Value();
    gameDifficulty = GameplaySettings::Difficulty.Value();
    vehicleType = GameplaySettings::VehicleType.Value();
    CreateElementsForList();
    SetActiveElement();
}

// The result has one entry for each level, in level order, and null where the level has no record
// or no pooled element. It is empty when there are no levels or no records.
std::vector<engine::Ref<engine::SceneObject>> LevelListBase::CreateElementsForList() {
    if (levelGroup.empty())
        Velmoran::Log::Error("Level group is not set properly");
    const std::vector<std::string>& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    if (levels.empty())
        return {};
    records = LevelScoreDataManager::Instance().LoadModeScores(levelGroup, gameDifficulty, vehicleType);
    if (records.empty())
        return {};
    std::vector<engine::Ref<engine::SceneObject>> shown(levels.size());
    for (int i = 0; i < static_cast<int>(listObjects.size()); ++i) {
        const engine::Ref<engine::SceneObject>& element = listObjects[i];
        if (!element)
            continue;
        if (i < static_cast<int>(levels.size()) && i < static_cast<int>(records.size()) && records[i]) {
            if (!element->ActiveSelf())
                element->SetActive(true);
            shown[i] = CreateElementAt(levels[i], i, *records[i]);
        } else {
            element->SetActive(false);
        }
    }
    return shown;
}

void LevelListBase::SetActiveElement() {
    if (scrollRectSnap)
        scrollRectSnap->SetCurrentElement(PageOfFirstLocked(records, elementsPerPage));
}

// Star displays.

void StarDisplay::OnCreate() {
    // Remembers the colours as designed. `SetOpacity` works from these, so this has to happen
    // before the first fade.
    if (titleFont)
        defaultTitleColor = titleFont->GetColor();
    if (starCountFont)
        defaultCountColor = starCountFont->GetColor();
}

std::string StarDisplay::TitleKey() const {
    return titleFont ? titleFont->Shown() : std::string();
}

void StarDisplay::SetTitleKey(const std::string& key) {
    if (titleFont)
        titleFont->SetText(key);
    // The object takes the key as its name too; an empty key clears the title but leaves the name
    // alone.
    if (!key.empty())
        Object().SetName(key);
}

void StarDisplay::SetStarCount(int value) {
    starCount = value;
    ShowCount();
}

void StarDisplay::SetStarMax(int value) {
    starMax = value;
    ShowCount();
}

void StarDisplay::ShowCount() {
    if (starCountFont)
        starCountFont->SetTextDirectly(std::to_string(starCount) + "/" + std::to_string(starMax));
}

// Despite the name, `value` is a factor and not a percentage: 0.5 turns an alpha of 0.8 into 0.4.
engine::Color StarDisplay::SetOpacityPercentage(engine::Color colour, float value) {
    colour.a *= value;
    return colour;
}

// Scales the remembered alpha and not the current one, so repeated calls do not add up, and an
// opacity of 1 gives the designed colour back.
void StarDisplay::SetOpacity(float value) {
    opacity = std::clamp(value, 0.f, 1.f);
    if (titleFont)
        titleFont->SetColor(SetOpacityPercentage(defaultTitleColor, opacity));
    if (starCountFont)
        starCountFont->SetColor(SetOpacityPercentage(defaultCountColor, opacity));
}

// Restores the colours but leaves `opacity` at its last value, which is where a following `Fade`
// would start from.
void StarDisplay::ResetColor() {
    if (titleFont)
        titleFont->SetColor(defaultTitleColor);
    if (starCountFont)
        starCountFont->SetColor(defaultCountColor);
}

void StarDisplay::Describe(engine::TypeBuilder<StarDisplay>& type) {
    type.Name("Holdvane.StarDisplay");
    type.Base<engine::Component>();
    type.Field("titleFont", &StarDisplay::titleFont)
        .Field("starCountFont", &StarDisplay::starCountFont)
        .Field("starCount", &StarDisplay::starCount)
        .Field("starMax", &StarDisplay::starMax)
        .Field("opacity", &StarDisplay::opacity);
}

// Sums the stars for the currently selected vehicle. Each record counts for 0 to 3 whatever it
// holds, so counts of 3, 5 and -1 add up to 3 + 3 + 0 = 6. Before initialization the answer is 0
// and the score manager is not asked.
int AnimatedStarDisplay::CollectedStars(const std::string& levelGroup, const std::string& difficulty) {
    if (levelGroup.empty() || !ApplicationInitialization::IsInitialized())
        return 0;
    int stars = 0;
    for (const auto& record : LevelScoreDataManager::Instance().LoadModeScores(levelGroup, difficulty,
                                                                               GameplaySettings::VehicleType.Value()))
        if (record)
            stars += std::clamp(record->StarCount, 0, 3);
    return stars;
}

// Brings the counts up to date when the card is shown again. `counted` is filled in `OnStart`, so
// before that there is nothing to do. The order of the labels is not sorted again.
void AnimatedStarDisplay::OnEnable() {
    for (const auto& [label, difficulty] : counted)
        if (label)
            label->SetStarCount(CollectedStars(levelGroup, difficulty));
}

void AnimatedStarDisplay::OnStart() {
    if (!starDisplay)
        return;
    // The default difficulty, with the stars won on it: a card that always read none would never show progress.
    const std::string difficultyID = Difficulties::DefaultID();
    const std::vector<std::pair<std::string, int>> table{{difficultyID, CollectedStars(levelGroup, difficultyID)}};
    const int levelCount =
        levelGroup.empty() ? 0 : static_cast<int>(LevelDataManager::Instance().GetLevelList(levelGroup).size());
    // `starDisplay` serves as the template: each copy takes its position and scale, so the copies
    // lie on top of each other, and the template itself is hidden afterwards.
    engine::Transform& original = starDisplay->GetTransform();
    for (const auto& [id, count] : table) {
        StarDisplay& copy = engine::Instantiate(*starDisplay, {.parent = &GetTransform(), .active = true});
        copy.GetTransform().SetLocalPosition(original.LocalPosition());
        copy.GetTransform().SetLocalScale(original.LocalScale());
        if (const auto difficulty = Difficulties::GetItem(id)) {
            copy.SetTitleKey(difficulty->DisplayNameKey());
            copy.SetStarCount(count);
            // The highest possible count: with 3 stars per level and 10 levels, the label reads
            // "n/30".
            copy.SetStarMax(starsPerLevel * levelCount);
            counted.emplace_back(&copy, id);
        }
        starLabels.push_back(&copy);
    }
    starDisplay->Object().SetActive(false);
    // The label with the most stars comes first, and equal counts keep the order of the table. The
    // first stays visible and the rest start transparent.
    std::stable_sort(starLabels.begin(), starLabels.end(),
                     [](const auto& a, const auto& b) { return a->StarCount() > b->StarCount(); });
    for (std::size_t i = 1; i < starLabels.size(); ++i)
        starLabels[i]->SetOpacity(0);
    // Fading needs a second label to go to; a single one simply stays on screen.
    if (starLabels.size() >= 2)
        StartRoutine(CrossFade());
}

// The first label stays for one and a half display times, for example 1 + 2 = 3 s with
// `displayTime` 2, and later ones for one. The index wraps around, so the loop goes on without an
// end of its own.
engine::Routine AnimatedStarDisplay::CrossFade() {
    co_await engine::RealSeconds(displayTime * 0.5f);
    co_await engine::RealSeconds(displayTime);
    std::size_t index = 0;
    for (;;) {
        const std::size_t next = (index + 1) % starLabels.size();
        // Both fades run at the same time and last equally long, so waiting for the fade-in is
        // enough to cover the fade-out as well.
        StartRoutine(Fade(starLabels[index], 0, animationTime));
        engine::Routine fadeIn = StartRoutine(Fade(starLabels[next], 1, animationTime));
        co_await fadeIn;
        index = next;
        co_await engine::RealSeconds(displayTime);
    }
}

// Measured in unscaled time, so the fade goes on while game time is stopped. The label is checked
// on each frame because it can be destroyed between two of them.
engine::Routine AnimatedStarDisplay::Fade(engine::Ref<StarDisplay> label, float target, float time) {
    const double start = engine::Time::PreciseUnscaledNow();
    for (;;) {
        if (!label)
            co_return;
        const float elapsed = static_cast<float>(engine::Time::PreciseUnscaledNow() - start);
        // Sets the target exactly, since the steps below need not land on it.
        if (elapsed >= time) {
            label->SetOpacity(target);
            co_return;
        }
        const float step = time > 0 ? std::clamp(elapsed / time, 0.f, 1.f) : 1.f;
        // Each step covers a share of the gap that is still left, not of the whole way, so the
        // fade runs ahead of a linear one. Halfway through, a label at 0.4 going to 1 moves to 0.4
        // + 0.5 * 0.6 = 0.7.
        label->SetOpacity(label->Opacity() + step * (target - label->Opacity()));
        co_await engine::NextFrame();
    }
}

void AnimatedStarDisplay::Describe(engine::TypeBuilder<AnimatedStarDisplay>& type) {
    type.Name("Holdvane.AnimatedStarDisplay");
    type.Base<engine::Component>();
    type.Field("starDisplay", &AnimatedStarDisplay::starDisplay)
        .Field("levelGroup", &AnimatedStarDisplay::levelGroup)
        .Field("animationTime", &AnimatedStarDisplay::animationTime)
        .Field("displayTime", &AnimatedStarDisplay::displayTime)
        .Field("starsPerLevel", &AnimatedStarDisplay::starsPerLevel);
}

} // namespace holdvane
