/*
 * Runs the world map's pager: it builds one page of level buttons per playable group, ties the
 * page shown to the map car, and unlocks groups. Once the sliding windows are ready, BuildPages
 * fills the pages one after another through LoadLevelData and AddButtons, which pass their data on
 * in shared members, so their order matters. A snap of the pager sends the car off and selects the
 * group; when the car arrives, it calls CheckUnlockedWorlds, which may unlock that group and its
 * buttons. Entering the menu raises Initialized, which places the car. The slide routines move the
 * frame in and out and report when they are done.
 */
#include "worldmap/map/world_frame.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/core/input_service.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_loader.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "menus/main/menu_window.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_car.h"
#include "worldmap/map/world_group.h"
#include "worldmap/map/world_level_button.h"
#include "worldmap/menu/challenges_sliding_window.h"
#include "worldmap/menu/sliding_window.h"
#include "worldmap/menu/world_map_widgets.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

namespace {

/// The level group of a page: its map piece's, or else the configured group of that index.
std::string GroupNameOfPage(int index) {
    // A piece without a name falls through to the configuration as well, so a page can be named
    // even if no piece has registered.
    if (LevelManager::Instance) {
        std::string name = LevelManager::Instance->GetWorldGroupName(index);
        if (!name.empty())
            return name;
    }
    // An index outside the configured groups gives an empty name, which AddButtons turns into an
    // empty, locked page.
    const auto& groups = LevelConfig::Instance().groups;
    return index >= 0 && index < static_cast<int>(groups.size()) ? groups[static_cast<std::size_t>(index)].name
                                                                 : std::string();
}

} // namespace

void WorldFrame::OnCreate() {
    // Remembered before SetParent can move the pager elsewhere, since ResetParent brings it back
    // to this parent.
    startParent = horizontalRectSnap ? horizontalRectSnap->GetTransform().Parent() : engine::Ref<engine::Transform>{};
    Instance = this;
    if (horizontalRectSnap)
        horizontalRectSnap->Snapped.Add(this, &WorldFrame::OnSnapped);
    if (worldPanel)
        worldPanel->Shown.Add(this, &WorldFrame::OnWorldPanelShown);
    if (frame)
        height = frame->GetRect().height;
    // One frame height below its place is where SlideOutRoutine stops; a frame 800 high goes out
    // to -800.
    outPos = engine::Vector3(0, -height, 0);
    // Choosing a level brings the pager home in case SetParent had lent it to another screen.
    LevelLoader::LevelSelected.AddStatic(&WorldFrame::ResetParent);
    SlidingWindows::SlidingWindowManager::Initialized.Add(this, &WorldFrame::CreatebuttonsOnInit);
    MenuWindow::MenuEntered.Add(this, &WorldFrame::MenuEnter);
    MenuWindow::MenuLeft.Add(this, &WorldFrame::MenuLeave);
    if (playTutorial)
        playTutorial->SetActive(false);
    // The carousel's parent stays active: it is the frame's own object, which the menu's challenges page shows
    // without a call to Show, so switching it off here would leave that page empty.
}

void WorldFrame::OnDestroy() {
    if (Instance.Get() == this)
        Instance = {};
    LevelLoader::LevelSelected.RemoveStatic(&WorldFrame::ResetParent);
    SlidingWindows::SlidingWindowManager::Initialized.Remove(this, &WorldFrame::CreatebuttonsOnInit);
    MenuWindow::MenuEntered.Remove(this, &WorldFrame::MenuEnter);
    MenuWindow::MenuLeft.Remove(this, &WorldFrame::MenuLeave);
}

void WorldFrame::OnStart() {
    // A first collection of whatever canvas groups are there; BuildPages replaces it with the real
    // pages.
    pages.clear();
    if (content)
        for (const auto& group : content->GetComponentsInChildren<engine::CanvasGroup>())
            pages.push_back(group);
}

void WorldFrame::OnFrame() {
    if (!scrollView)
        return;
    // Pages outside the window are made transparent, not switched off, so they keep their place in
    // the carousel. With the scroll view at 500, minX -300 and maxX 300, pages strictly between
    // 200 and 800 show.
    const float x = scrollView->GetTransform().Position().x;
    for (const auto& page : pages)
        if (page) {
            const float at = page->GetTransform().Position().x;
            page->SetAlpha(at > x + minX && at < x + maxX ? 1.f : 0.f);
        }
}

// Showing -----------------------------------------------------------------------------------------------------------

void WorldFrame::Show() {
    if (!Instance)
        return;
    WorldFrame& self = *Instance;
    if (self.startParent && !self.startParent->Object().ActiveSelf())
        self.startParent->Object().SetActive(true);
    if (self.window)
        self.window->Show();
    // Without a 3D map behind the frame, the pause background takes the place of the map's.
    if (!World::Instance) {
        if (self.pauseFrameBck)
            self.pauseFrameBck->SetActive(true);
        if (self.worldFrameBck)
            self.worldFrameBck->SetActive(false);
    }
    ResetParent();
}

void WorldFrame::Hide() {
    if (Instance && Instance->window)
        Instance->window->Hide();
}

// Static because it is also the handler of LevelSelected. The local pose is kept on reparenting,
// so the offset and scale left over from the other parent have to be reset by hand.
void WorldFrame::ResetParent() {
    if (!Instance || !Instance->horizontalRectSnap || !Instance->startParent)
        return;
    engine::Transform& pager = Instance->horizontalRectSnap->GetTransform();
    pager.SetParent(Instance->startParent, engine::Keep::LocalPose);
    if (const auto rect = pager.Object().GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({0, 0});
    pager.SetLocalScale(engine::Vector3(1));
}

void WorldFrame::SetParent(engine::Transform& parent) {
    if (!Instance || !Instance->horizontalRectSnap)
        return;
    engine::Transform& pager = Instance->horizontalRectSnap->GetTransform();
    pager.SetParent(parent, engine::Keep::LocalPose);
    // The kept local pose belongs to the old parent, so the pager is centred and unscaled under
    // the new one.
    pager.SetLocalPosition(engine::Vector3(0));
    pager.SetLocalScale(engine::Vector3(1));
}

void WorldFrame::OnWorldPanelShown() {
    // SlideIn runs as a routine on this component, so an inactive frame is reported and left where
    // it is.
    if (!Object().ActiveInHierarchy()) {
        engine::LogError("WorldFrame was inactive");
        return;
    }
    SlideIn();
}

void WorldFrame::MenuEnter() {
    if (window) {
        const SlidingWindows::SlidingWindow* page = SlidingWindows::SlidingWindowManager::CurrentWindow();
        // The window stays open if the menu is entered directly on the challenges page.
        if (!page || page->id != "Challenges")
            window->Hide();
    }
    // IsChallenge is turned into a request that waits for ReopenChallenges, because the flag
    // itself is cleared here.
    if (IsChallenge)
        reopenChallenges = true;
    IsChallenge = false;
    if (pauseFrameBck)
        pauseFrameBck->SetActive(false);
    if (worldFrameBck)
        worldFrameBck->SetActive(true);
    // Raised last, when the window and backgrounds are settled, because WorldCar::Init answers it
    // by moving the car, the camera and this frame's pager.
    Initialized.Raise();
}

bool WorldFrame::ReopenChallenges() {
    // IsChallenge counts too, for a call that comes before MenuEnter has turned it into the
    // request. The request is used up by the call, so it opens the page once.
    const bool reopen = reopenChallenges || IsChallenge;
    reopenChallenges = false;
    if (reopen)
        SlidingWindows::ChallengesSlidingWindow::Open();
    return reopen;
}

void WorldFrame::MenuLeave() {
    Hide();
}

// Pages ---------------------------------------------------------------------------------------------------------------

void WorldFrame::CreatebuttonsOnInit() {
    // Taken off at once so that the pages are built a single time, even if the windows are
    // initialised again.
    SlidingWindows::SlidingWindowManager::Initialized.Remove(this, &WorldFrame::CreatebuttonsOnInit);
    // On the engine's host the building isn't tied to this object; BuildPages therefore checks
    // after its waits whether the frame still exists.
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(BuildPages());
    else
        StartRoutine(BuildPages());
}

engine::Routine WorldFrame::BuildPages() {
    const engine::Ref<WorldFrame> self(this);
    // The map decides how many groups are playable; without it, every configured group gets a
    // page. A last index of 5 gives six pages, and an empty configuration gives -1 and so none.
    const int last = World::Instance ? World::Instance->lastPlayableGroupIndex
                                     : static_cast<int>(LevelConfig::Instance().groups.size()) - 1;
    const int count = std::max(last + 1, 0);
    // The counter reads as pages are counted, "1/6" to "6/6" over six groups: counted from 0 against the last
    // page's index, the first page would read "0/5" while six pages are there to play.
    if (mapCountLabel)
        mapCountLabel->SetTextDirectly(std::to_string(count));
    std::vector<engine::Ref<WorldLevelPage>> holders;
    if (buttonHolderTemplate && content)
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& holder =
                engine::Instantiate(*buttonHolderTemplate, {.parent = content->GetTransform(), .active = true});
            holder.SetName("Page" + std::to_string(i + 1));
            // A holder without a page component is still added, as an empty entry, so that
            // position i in the list remains page i.
            holders.push_back(holder.GetComponent<WorldLevelPage>());
        }
    co_await engine::NextFrame();
    // The map pieces register when the menu is first entered.
    for (int wait = 0;
         wait < 600 && self && !(LevelManager::Instance && !LevelManager::Instance->WorldGroups().empty()); ++wait)
        co_await engine::NextFrame();
    // Reached when the pieces are there or after 600 frames of waiting. Without pieces the pages
    // are still named from the configuration, but AddButtons leaves them locked.
    if (!self)
        co_return;
    for (int i = 0; i < static_cast<int>(holders.size()); ++i) {
        if (!holders[static_cast<std::size_t>(i)])
            continue;
        WorldLevelPage& page = *holders[static_cast<std::size_t>(i)];
        const std::string groupName = GroupNameOfPage(i);
        const engine::Ref<WorldGroup> piece = LevelManager::Instance && !groupName.empty()
                                                  ? LevelManager::Instance->GetWorldGroup(groupName)
                                                  : engine::Ref<WorldGroup>{};
        page.Initialize(i, groupName, piece);
        if (!tutorialName.empty() && groupName == tutorialName) {
            // The grid would lay out the tutorial object as one of its cells and override the
            // position and size set below.
            if (const auto grid = page.GetComponent<engine::GridLayoutGroup>())
                grid->SetEnabled(false);
            if (playTutorial) {
                playTutorial->GetTransform().SetParent(page.GetTransform(), engine::Keep::LocalPose);
                playTutorial->SetActive(true);
                if (const auto rect = playTutorial->GetComponent<engine::RectTransform>()) {
                    rect->SetAnchoredPosition({199, -450});
                    rect->SetSizeDelta({400, 800});
                }
            }
        } else {
            // AddButtons puts its buttons under levelButtonsHolder, so this must point at the page
            // before LoadLevelData runs.
            levelButtonsHolder = page.GetTransform();
            const CarSettingsState* car = CarSettingsHandler::CurrentCar();
            LoadLevelData(groupName, LevelManager::difficulty, car ? car->ID() : std::string());
        }
    }
    pageCount = static_cast<int>(holders.size());
    co_await engine::NextFrame();
    if (!self)
        co_return;
    // The buttons were reparented with their local pose kept; after a frame their scale is set to
    // 1 whatever it was.
    for (const auto& button : activeButtons)
        if (button)
            button->GetTransform().SetLocalScale(engine::Vector3(1));
    // Unlike OnStart, this takes just the groups that sit on a page, so OnFrame doesn't fade
    // canvas groups nested inside one.
    pages.clear();
    if (content)
        for (const auto& group : content->GetComponentsInChildren<engine::CanvasGroup>())
            if (group->GetComponent<WorldLevelPage>())
                pages.push_back(group);
    // The carousel can measure its pages now that they are filled; pagesBuilt is set after that,
    // so whoever waits for it finds a finished pager.
    if (horizontalRectSnap)
        horizontalRectSnap->Rebuild();
    pagesBuilt = true;
    co_await engine::NextFrame();
}

// Fills the shared lists for one group and has the frame make its buttons. The last two arguments
// are not read. Entry i of levelsPercentage belongs to entry i of levelsName.
void WorldFrame::LoadLevelData(const std::string& group, const std::string&, const std::string&) {
    // Cleared before anything is looked up, so an unknown group can't inherit the levels of the
    // page loaded before it.
    levelsName.clear();
    levelsPercentage.clear();
    std::optional<LevelGroup> configured;
    if (LevelManager::Instance && !group.empty() && LevelConfig::Instance().IsChallengeGroup(group))
        configured = LevelManager::Instance->GetLevelGroupById(group);
    // Also set when nothing was found: AddButtons reads the empty value as a page without a group.
    // While the pages are built, this moves from group to group; SetCurrentLevelGroup sets it to
    // the selected page on a snap.
    LevelManager::CurrentLevelGroup = configured;
    if (configured) {
        levelsName = LevelDataManager::Instance().GetLevelList(group);
        // Without progress the percentages stay empty.
        if (const ChallengesSettings* settings = WorldHandler::GetGroupSettings(group))
            for (std::size_t i = 0; i < levelsName.size(); ++i)
                levelsPercentage.push_back(settings->Percentage(static_cast<int>(i)));
    }
    if (Instance) {
        Instance->levelGroup = group;
        Instance->AddButtons(group);
    }
}

void WorldFrame::AddButtons(const std::string& groupName) {
    const std::optional<LevelGroup>& group = LevelManager::CurrentLevelGroup;
    // The progress is looked up by the configured group's name, while the piece is looked up by
    // the page's name.
    const ChallengesSettings* settings = group ? WorldHandler::GetGroupSettings(group->name) : nullptr;
    const bool piece = LevelManager::Instance && !groupName.empty() && LevelManager::Instance->GetWorldGroup(groupName);
    if (!group || !settings || !piece) {
        // A page that stands for nothing playable stays an empty, locked page.
        const std::string key = groupName.empty() ? "(none)" : groupName;
        // Each name is logged once, however often its page is loaded; pages without a name share
        // the entry "(none)".
        if (std::ranges::find(reportedPages, key) == reportedPages.end()) {
            reportedPages.push_back(key);
            engine::LogWarning("The world map's page of group {} has {}, so it stays empty and locked", key,
                               !group   ? "no configured group"
                               : !piece ? "no map piece"
                                        : "no progress");
        }
        if (frameBck)
            frameBck->SetColor(lockedColor);
        return;
    }
    const bool unlocked = WorldHandler::isGroupUnlocked(*group);
    if (currencyNeedAmount)
        currencyNeedAmount->SetTextDirectly(std::to_string(group->unlockValue));
    if (neededGroup)
        neededGroup->SetAlpha(1);
    // The price is shown as long as the group is locked.
    if (needed)
        needed->SetActive(!unlocked);
    if (frameBck)
        frameBck->SetColor(unlocked ? unlockedColor : lockedColor);
    if (!levelButton)
        return;
    for (std::size_t i = 0; i < levelsName.size(); ++i) {
        // Buttons are taken from the pool first. Each keeps its group's name, by which ButtonsOf
        // finds it again later.
        engine::SceneObject& object = PopButton();
        if (levelButtonsHolder)
            object.GetTransform().SetParent(levelButtonsHolder, engine::Keep::LocalPose);
        const engine::Ref<WorldLevelButton> button = object.GetComponent<WorldLevelButton>();
        if (!button)
            continue;
        button->GroupName = group->name;
        activeButtons.push_back(button);
        button->levelName = levelsName[i];
        button->levelGroup = levelGroup;
        // A level without a recorded result counts as 0.
        const float result = i < levelsPercentage.size() ? levelsPercentage[i] : 0.f;
        if (unlocked) {
            button->Unlock(true);
            AssignButtonValues(*button, static_cast<int>(i), result);
        } else {
            // For a locked group the order is reversed, so Unlock(false) has the last word over
            // what PrepareVisuals set up.
            AssignButtonValues(*button, static_cast<int>(i), result);
            button->Unlock(false);
        }
    }
}

engine::SceneObject& WorldFrame::PopButton() {
    // The pool works as a stack. Entries whose object has been destroyed are dropped on the way,
    // and a new button is made once the pool is empty; levelButton must be set by then, which
    // AddButtons checks.
    while (!buttonsSpawn.empty()) {
        const engine::Ref<engine::SceneObject> top = buttonsSpawn.back();
        buttonsSpawn.pop_back();
        if (top) {
            top->SetActive(true);
            return *top;
        }
    }
    return engine::Instantiate(*levelButton, {.active = true});
}

void WorldFrame::PushButton(engine::SceneObject& button) {
    button.SetActive(false);
    // Moved under the frame so that the spare button no longer belongs to a page or takes part in
    // its layout.
    button.GetTransform().SetParent(GetTransform(), engine::Keep::LocalPose);
    buttonsSpawn.emplace_back(&button);
}

// The level number counts from 0 and is shown from 1 with two digits, so 0 reads "01" and 11 reads
// "12". Passing -1 keeps the label and refreshes just the result.
void WorldFrame::AssignButtonValues(WorldLevelButton& button, int levelNumber, float percent) {
    if (levelNumber != -1 && button.LevelNameLabel)
        button.LevelNameLabel->SetTextDirectly(engine::FormatPadded(levelNumber + 1, 2));
    button.PrepareVisuals(percent);
}

void WorldFrame::AssignButtonValues(const std::string& groupName, int index, float percent) {
    // The index is the button's place among its group's buttons, which matches the level index as
    // AddButtons adds them in level order. An index beyond them is ignored.
    const auto buttons = ButtonsOf(groupName);
    if (index >= 0 && index < static_cast<int>(buttons.size()))
        buttons[static_cast<std::size_t>(index)]->PrepareVisuals(percent);
}

std::vector<engine::Ref<WorldLevelButton>> WorldFrame::ButtonsOf(const std::string& groupName) const {
    std::vector<engine::Ref<WorldLevelButton>> found;
    for (const auto& button : activeButtons)
        if (button && button->GroupName == groupName)
            found.push_back(button);
    return found;
}

// Paging ------------------------------------------------------------------------------------------------------------

void WorldFrame::ShowCounter(int index) {
    // Page index 0 reads "1/"; the total after the slash is the separate label that BuildPages
    // fills.
    if (currentMapIndexLabel)
        currentMapIndexLabel->SetTextDirectly(std::to_string(index + 1) + "/");
}

void WorldFrame::OnSnapped(int index) {
    // The car needs at least one more frame to arrive, so the new group is already selected when
    // its arrival triggers the unlock check.
    ShowCounter(index);
    SetCarMovement(index);
    SetCurrentLevelGroup(index);
}

void WorldFrame::SetCarMovement(int index) {
    const engine::Ref<WorldCar> car = WorldCar::Instance;
    // A page beyond the last stop leaves the car where it is.
    if (index < 0 || !car || index > car->MaxIndex())
        return;
    // Compared with the old setIndex, so this comes before the assignment. Snapping to the stop
    // where the car already stands also starts a drive: it ends on the next frame with nothing
    // left to go, and still triggers the unlock check.
    car->sign = index < car->setIndex ? -1 : 1;
    car->Move(true);
    car->setIndex = index;
    car->SetDestination(car->splineFactor * static_cast<float>(index));
}

void WorldFrame::SetCurrentLevelGroup(int index) {
    if (!LevelManager::Instance)
        return;
    if (index < 0 || index >= static_cast<int>(LevelManager::Instance->WorldGroups().size())) {
        engine::LogError("Index out of range for worldGroups");
        return;
    }
    engine::Ref<WorldGroup> piece = LevelManager::Instance->GetWorldGroup(index);
    if (!piece)
        return;
    LevelManager::SetCurrentWorldGroup(piece);
    // A piece without a configured group empties the selection too, so CheckUnlockedWorlds then
    // finds nothing to unlock.
    LevelManager::CurrentLevelGroup = piece->group;
    if (groupNameLabel && piece->group)
        groupNameLabel->SetText(piece->group->displayName);
}

void WorldFrame::WorldNext() {
    engine::LogError("WorldNext");
    if (Instance && Instance->horizontalRectSnap)
        Instance->horizontalRectSnap->NextPage();
}

void WorldFrame::WorldPrevious() {
    if (Instance && Instance->horizontalRectSnap)
        Instance->horizontalRectSnap->PrevPage();
}

void WorldFrame::TutorialV2() {
    // The step leads from the first page to the second, so it makes no sense anywhere else.
    if (!Instance || !Instance->horizontalRectSnap || Instance->horizontalRectSnap->SnapIndex() != 0)
        return;
    // Only a map that opens on the tutorial's page has a step to take; one whose first group holds levels keeps
    // the player there.
    if (Instance->tutorialName.empty() || !LevelManager::Instance ||
        LevelManager::Instance->GetWorldGroupName(0) != Instance->tutorialName)
        return;
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(TutorialStep());
    else
        Instance->StartRoutine(TutorialStep());
}

engine::Routine WorldFrame::TutorialStep() {
    // The event system is fetched on each call, since the one switched off may be gone by the time
    // input is switched on again.
    const auto events = [](bool enabled) {
        if (!Velmoran::Core::Input)
            return;
        if (const engine::Ref<engine::EventSystem> system = Velmoran::Core::Input->EventSystem())
            system->SetEnabled(enabled);
    };
    events(false);
    co_await engine::RealSeconds(1.5f);
    // Checked again because the pager may have moved or the frame may have gone during the wait.
    // The tutorial is marked as completed just when the step is really taken.
    if (Instance && Instance->horizontalRectSnap && Instance->horizontalRectSnap->SnapIndex() == 0) {
        Instance->horizontalRectSnap->NextPage();
        TutorialHandler::SetChallengesTutorialCompleted2(true);
    }
    co_await engine::RealSeconds(2.5f);
    // Input comes back about four seconds after it was switched off, whether or not the page was
    // turned; leaving the routine earlier would keep the menu deaf.
    events(true);
}

// Unlocking ----------------------------------------------------------------------------------------------------------

void WorldFrame::CheckUnlockedWorlds() {
    if (!LevelManager::Instance)
        return;
    const engine::Ref<WorldGroup> piece = LevelManager::CurrentWorldGroup();
    // A piece without a configured group has no price to check.
    if (!piece || !piece->group)
        return;
    if (Instance)
        Instance->ShowCounter(piece->groupIndex);
    CheckUnlockLevelGroup(*piece->group);
}

void WorldFrame::CheckUnlockLevelGroup(const LevelGroup& group) {
    if (Instance)
        if (const engine::Ref<WorldGroup> piece = LevelManager::CurrentWorldGroup())
            Instance->ShowCounter(piece->groupIndex);
    // Groups that are already open, or have no progress record, are left alone, so arriving at the
    // same stop again doesn't repeat the unlock.
    if (WorldHandler::isGroupUnlocked(group) || !WorldHandler::GetGroupSettings(group.name))
        return;
    // Without a store the balance counts as 0, so a group that costs nothing can still open. The
    // balance is compared here, not spent.
    const std::int64_t balance =
        Velmoran::Core::Store
            ? Velmoran::Core::Store->GetCurrencyCount(std::string(ChallengesSettings::CHALLENGES_CURRENCY))
            : 0;
    if (balance < group.unlockValue)
        return;
    std::vector<float> results;
    if (const ChallengesSettings* settings = WorldHandler::GetGroupSettings(group.name))
        for (int i = 0; i < group.levelsCount; ++i)
            results.push_back(settings->Percentage(i));
    // The shared list now describes this group, as it would after LoadLevelData.
    levelsPercentage = results;
    // Stored before the event is raised, so its listeners can already read which group was
    // unlocked last.
    if (LevelManager::Instance)
        WorldHandler::SetLastUnlockedGroupIndex(LevelManager::Instance->GetLevelGroupIndex(group.name));
    if (Instance)
        Instance->RaiseUnlockEvent(group);
    // Without the map no piece is there to store it.
    if (!World::Instance || !LevelManager::Instance || !LevelManager::Instance->GetWorldGroup(group.name))
        WorldHandler::UnlockGroupImmediately(group);
    if (!Instance)
        return;
    const auto buttons = Instance->ButtonsOf(group.name);
    // An active frame reveals the buttons one by one in a routine; a hidden one can skip the show
    // and open them at once.
    if (Instance->Object().ActiveInHierarchy()) {
        Instance->StartRoutine(Instance->UnlockButtons(buttons, results));
        return;
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // ButtonsOf returns existing buttons and no frame passes in this loop, so no check is
        // needed here, unlike in UnlockButtons.
        buttons[i]->Unlock(true);
        Instance->AssignButtonValues(*buttons[i], -1, i < results.size() ? results[i] : 0.f);
    }
}

void WorldFrame::RaiseUnlockEvent(const LevelGroup& group) {
    LevelGroupUnlocked.Raise(group);
}

// Both lists are taken by value because the routine goes on after the caller's own lists are gone.
engine::Routine WorldFrame::UnlockButtons(std::vector<engine::Ref<WorldLevelButton>> buttons,
                                          std::vector<float> results) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // A button may have been destroyed in the frames since the list was made.
        if (!buttons[i])
            continue;
        buttons[i]->Unlock(true);
        // Buttons already revealed can't be pressed until the whole row is done; the loop at the
        // end frees them together.
        if (buttons[i]->button)
            buttons[i]->button->SetInteractable(false);
        AssignButtonValues(*buttons[i], -1, i < results.size() ? results[i] : 0.f);
        // Ten frames lie between one button and the next, so six buttons take 60 frames.
        for (int frames = 0; frames < 10; ++frames)
            co_await engine::EndOfFrame();
    }
    for (const auto& button : buttons)
        if (button && button->button)
            button->button->SetInteractable(true);
}

// Slides --------------------------------------------------------------------------------------------------------------

void WorldFrame::SlideIn() {
    // A slide still under way is stopped first; otherwise two routines would push the same frame
    // in opposite directions.
    KillSlide();
    slide = StartRoutine(SlideInRoutine());
}

void WorldFrame::SlideOut() {
    // Listeners hear of the level change before the frame starts to move; OnFrameOut follows when
    // it has gone.
    BeginLevelChange.Raise();
    KillSlide();
    slide = StartRoutine(SlideOutRoutine());
}

void WorldFrame::KillSlide() {
    StopRoutine(slide);
}

void WorldFrame::SlideInStatic() {
    if (Instance)
        Instance->SlideIn();
}

void WorldFrame::SlideOutStatic() {
    if (Instance)
        Instance->SlideOut();
}

engine::Routine WorldFrame::SlideInRoutine() {
    const engine::Ref<engine::RectTransform> rect = frame;
    // The frame rises by slideSpeed per frame, regardless of frame time: from -800 with 50 per
    // frame it takes 16 frames. slideSpeed must be above 0 or the loop never ends. Without a frame
    // OnFrameIn is raised at once, so listeners aren't left waiting.
    while (rect && rect->AnchoredPosition().y < 0) {
        rect->SetAnchoredPosition(rect->AnchoredPosition() + engine::Vector2(0, slideSpeed));
        co_await engine::NextFrame();
    }
    OnFrameIn.Raise();
}

engine::Routine WorldFrame::SlideOutRoutine() {
    const engine::Ref<engine::RectTransform> rect = frame;
    // The counterpart of the way in, down to the position OnCreate worked out from the frame's
    // height.
    while (rect && rect->AnchoredPosition().y > outPos.y) {
        rect->SetAnchoredPosition(rect->AnchoredPosition() - engine::Vector2(0, slideSpeed));
        co_await engine::NextFrame();
    }
    OnFrameOut.Raise();
}

void WorldFrame::PrepareLevels() {
    if (!LevelManager::Instance || !WorldCar::Instance)
        return;
    // During a drive, setIndex is already the stop the car is heading for, so that group is the
    // one prepared.
    const std::string name = LevelManager::Instance->GetWorldGroupName(WorldCar::Instance->setIndex);
    engine::LogError("Name: {}", name);
    const engine::Ref<WorldGroup> piece = LevelManager::Instance->GetWorldGroup(name);
    if (!piece || !piece->group)
        return;
    // The group is written to the level manager and to both gameplay settings, so that they name
    // the same one. This happens even without a frame; the rest just adjusts the display.
    LevelManager::levelGroup = piece->group->name;
    GameplaySettings::LevelGroup.SetValue(piece->group->name);
    GameplaySettings::VisualLevelGroup.SetValue(piece->group->name);
    if (!Instance)
        return;
    // The tutorial page has its own frame size and title, and its object is switched on; for
    // another group that object is switched off again if it was active.
    if (!Instance->tutorialName.empty() && name == Instance->tutorialName) {
        if (Instance->playTutorial)
            Instance->playTutorial->SetActive(true);
        if (Instance->frame)
            Instance->frame->SetSizeDelta({Instance->tutorialFrameSize.x, Instance->tutorialFrameSize.y});
        if (Instance->groupNameLabel)
            Instance->groupNameLabel->SetTextDirectly("Tutorial");
    } else if (Instance->playTutorial && Instance->playTutorial->ActiveSelf()) {
        Instance->playTutorial->SetActive(false);
    }
}

// The page list, the button pool and the active buttons are not registered, because they are
// filled while running.
void WorldFrame::Describe(engine::TypeBuilder<WorldFrame>& type) {
    type.Name("VoxelLevel.WorldFrame");
    type.Base<engine::Component>();
    type.Field("worldPanel", &WorldFrame::worldPanel);
    type.Field("window", &WorldFrame::window);
    type.Field("horizontalRectSnap", &WorldFrame::horizontalRectSnap);
    type.Field("challengesRectSnap", &WorldFrame::challengesRectSnap);
    type.Field("scrollView", &WorldFrame::scrollView);
    type.Field("content", &WorldFrame::content);
    type.Field("frame", &WorldFrame::frame);
    type.Field("levelButtonsHolder", &WorldFrame::levelButtonsHolder);
    type.Field("levelButton", &WorldFrame::levelButton);
    type.Field("buttonHolderTemplate", &WorldFrame::buttonHolderTemplate);
    type.Field("groupNameLabel", &WorldFrame::groupNameLabel);
    type.Field("mapCountLabel", &WorldFrame::mapCountLabel);
    type.Field("currentMapIndexLabel", &WorldFrame::currentMapIndexLabel);
    type.Field("currencyNeedAmount", &WorldFrame::currencyNeedAmount);
    type.Field("needed", &WorldFrame::needed);
    type.Field("neededGroup", &WorldFrame::neededGroup);
    type.Field("frameBck", &WorldFrame::frameBck);
    type.Field("unlockedColor", &WorldFrame::unlockedColor);
    type.Field("lockedColor", &WorldFrame::lockedColor);
    type.Field("worldFrameBck", &WorldFrame::worldFrameBck);
    type.Field("pauseFrameBck", &WorldFrame::pauseFrameBck);
    type.Field("tutorialName", &WorldFrame::tutorialName);
    type.Field("playTutorial", &WorldFrame::playTutorial);
    type.Field("minX", &WorldFrame::minX);
    type.Field("maxX", &WorldFrame::maxX);
    type.Field("slideSpeed", &WorldFrame::slideSpeed);
    type.Command("Show", &WorldFrame::Show);
    type.Command("Hide", &WorldFrame::Hide);
    type.Command("WorldNext", &WorldFrame::WorldNext);
    type.Command("WorldPrevious", &WorldFrame::WorldPrevious);
    type.Command("SlideInStatic", &WorldFrame::SlideInStatic);
    type.Command("SlideOutStatic", &WorldFrame::SlideOutStatic);
    type.Command("PrepareLevels", &WorldFrame::PrepareLevels);
    type.Command("TutorialV2", &WorldFrame::TutorialV2);
    type.Command("PageCount", &WorldFrame::PageCount);
    type.Command("PagesBuilt", &WorldFrame::PagesBuilt);
}

} // namespace holdvane::VoxelLevel
