/*
 * Keeps the pager's pages, its mini buttons and the league timer in step with the player's
 * progress. Pages and buttons take their lock state from `WorldHandler` at the start, then follow
 * two events: `Snapped` of the pager and `LevelGroupUnlocked` of the world frame. Background, lock
 * and title are shared by the pages, so the snapped page repaints them. The timer stands apart: it
 * counts down in a routine, asks for the league's remaining time again once it runs out, and
 * follows its window's show and hide.
 */
#include "worldmap/menu/world_map_widgets.h"

#include "async/client/multiplayer_state.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/map/world_group.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

// A page of the pager ---------------------------------------------------------------------------------------------

void WorldLevelPage::Initialize(int index, const std::string& group, engine::Ref<WorldGroup> piece) {
    const engine::Ref<WorldFrame> frame = WorldFrame::Instance;
    if (frame) {
        background = frame->frameBck;
        challengesRect = frame->horizontalRectSnap;
        frame->LevelGroupUnlocked.Add(this, &WorldLevelPage::OnLevelGroupUnlocked);
    }
    if (challengesRect) {
        challengesRect->Snapped.Add(this, &WorldLevelPage::ChallengesRect_Snapped);
        mapName = challengesRect->unlockedContent;
        requiredLabel = challengesRect->requiredLabel;
        anchor = challengesRect->lockedContent;
    }
    worldGroup = piece;
    // The map piece's own index wins over the passed one: with `index` 2 and a piece whose
    // `groupIndex` is 3, the page answers to snap 3.
    Index = piece ? piece->groupIndex : index;
    groupName = group;
    const auto& groups = LevelConfig::Instance().groups;
    const auto configured = std::ranges::find(groups, group, &LevelGroup::name);
    unlockValue = configured != groups.end() ? std::to_string(configured->unlockValue) : std::string();
    challengesSettings = WorldHandler::GetGroupSettings(group);
    // Comes last, since `Unlocked` reads the settings fetched above; a group without settings gets
    // the locked look.
    Unlock(Unlocked());
}

std::optional<VoxelLevel::LevelGroup> WorldLevelPage::LevelGroup() const {
    if (challengesSettings)
        return challengesSettings->levelGroup;
    return std::nullopt;
}

bool WorldLevelPage::Unlocked() const {
    return challengesSettings && challengesSettings->Unlocked();
}

void WorldLevelPage::ApplyLook(bool unlocked) {
    if (anchor)
        anchor->SetActive(!unlocked);
    if (background)
        background->SetColor(unlocked ? backgroundRegularColor : engine::Color(0, 0, 0, 1));
    if (mapName)
        mapName->SetActive(unlocked);
}

void WorldLevelPage::Unlock(bool unlocked) {
    ApplyLook(unlocked);
}

void WorldLevelPage::ChallengesRect_Snapped(int index) {
    // Every page hears each snap, so the others switch their own input off here: with `Index` 1, a
    // snap to 2 makes this page ignore presses.
    if (const auto group = GetComponent<engine::CanvasGroup>()) {
        group->interactable = index == Index;
        group->blocksRaycasts = index == Index;
    }
    if (index != Index)
        return;
    // The shared objects still carry the look of the page snapped before, so the state is read
    // again and painted over it.
    ApplyLook(Unlocked());
    if (requiredLabel)
        requiredLabel->SetTextDirectly(unlockValue);
}

void WorldLevelPage::OnLevelGroupUnlocked(const VoxelLevel::LevelGroup& unlocked) {
    // A page built without a map piece looks it up at the first announcement that finds the map
    // loaded, and keeps it for the name check below.
    if (!worldGroup && World::Instance && LevelManager::Instance) {
        worldGroup = LevelManager::Instance->GetWorldGroup(groupName);
        if (!worldGroup) {
            engine::LogError("Group is null: {}", groupName);
            return;
        }
    }
    if (World::Instance && worldGroup && unlocked.name != worldGroup->groupName)
        return;
    // Changes the look alone; `WorldHandler` has stored the unlock before it announces it.
    Unlock(true);
}

void WorldLevelPage::OnDestroy() {
    if (challengesRect)
        challengesRect->Snapped.Remove(this, &WorldLevelPage::ChallengesRect_Snapped);
    if (WorldFrame::Instance)
        WorldFrame::Instance->LevelGroupUnlocked.Remove(this, &WorldLevelPage::OnLevelGroupUnlocked);
}

void WorldLevelPage::Describe(engine::TypeBuilder<WorldLevelPage>& type) {
    type.Name("VoxelLevel.WorldLevelPage");
    type.Base<engine::Component>();
    type.Field("Index", &WorldLevelPage::Index);
    type.Field("backgroundRegularColor", &WorldLevelPage::backgroundRegularColor);
    type.Field("groupName", &WorldLevelPage::groupName);
    type.Command("Unlocked", &WorldLevelPage::Unlocked);
}

// Mini buttons ------------------------------------------------------------------------------------------------------

void MapMiniButton::OnStart() {
    if (const engine::Ref<WorldFrame> frame = WorldFrame::Instance) {
        rectSnap = frame->horizontalRectSnap;
        frame->LevelGroupUnlocked.Add(this, &MapMiniButton::OnWorldUnlocked);
    }
    if (rectSnap)
        rectSnap->Snapped.Add(this, &MapMiniButton::OnWorldSelected);
    // The map piece's group is preferred. The configured list, which is in map order, is the
    // fallback, and needs the range check because `index` is set from outside.
    if (LevelManager::Instance)
        if (const auto piece = LevelManager::Instance->GetWorldGroup(index))
            group = piece->group;
    if (!group) {
        const auto& groups = LevelConfig::Instance().groups;
        if (index >= 0 && index < static_cast<int>(groups.size()))
            group = groups[static_cast<std::size_t>(index)];
    }
    // Read before the first tint, so this is the image's resting colour, to which a deselected
    // button fades back.
    if (highlightImage)
        startColor = highlightImage->GetColor();
    currentColor = highlightColor;
    const ChallengesSettings* settings = group ? WorldHandler::GetGroupSettings(group->name) : nullptr;
    SetLocked(!(settings && settings->Unlocked()));
    // A snap made before the subscription never reached this button, so the current group is
    // applied by hand. `group` must be set by now, as the handler returns without it.
    OnWorldSelected(WorldHandler::CurrentGroupIndex());
}

void MapMiniButton::OnDestroy() {
    if (rectSnap)
        rectSnap->Snapped.Remove(this, &MapMiniButton::OnWorldSelected);
    if (WorldFrame::Instance)
        WorldFrame::Instance->LevelGroupUnlocked.Remove(this, &MapMiniButton::OnWorldUnlocked);
}

void MapMiniButton::SetLocked(bool value) {
    locked = value;
    if (padlock)
        padlock->SetEnabled(value);
    currentColor = highlightColor;
    if (selected && highlightImage)
        highlightImage->SetColor(highlightColor);
}

void MapMiniButton::MoveToWorld() {
    if (rectSnap)
        rectSnap->SetCurrentElementAndMove(index);
}

void MapMiniButton::OnWorldSelected(int snapped) {
    if (!group || !Object().ActiveInHierarchy())
        return;
    // A running fade is stopped before the next one starts, or two routines would write the same
    // image colour in turn.
    if (snapped == index) {
        selected = true;
        StopRoutine(tint);
        tint = StartRoutine(Tint(startColor, currentColor));
    } else if (selected) {
        selected = false;
        StopRoutine(tint);
        tint = StartRoutine(Tint(currentColor, startColor));
    }
}

engine::Routine MapMiniButton::Tint(engine::Color from, engine::Color to) {
    // One step a frame, so the fade lasts 15 frames whatever their length. A channel going from
    // 0.2 to 0.8 stands at 0.4 on step 5 (t = 1/3) and reaches 0.8 on step 15 (t = 1).
    for (int step = 1; step <= 15; ++step) {
        const float t = std::clamp(static_cast<float>(step) / 15.f, 0.f, 1.f);
        if (highlightImage)
            highlightImage->SetColor(from + (to - from) * t);
        co_await engine::NextFrame();
    }
}

void MapMiniButton::OnWorldUnlocked(const VoxelLevel::LevelGroup& unlocked) {
    if (group && unlocked.name == group->name)
        SetLocked(false);
}

void MapMiniButton::Describe(engine::TypeBuilder<MapMiniButton>& type) {
    type.Name("VoxelLevel.MapMiniButton");
    type.Base<engine::Component>();
    type.Field("index", &MapMiniButton::index);
    type.Field("highlightImage", &MapMiniButton::highlightImage);
    type.Field("padlock", &MapMiniButton::padlock);
    type.Field("highlightColor", &MapMiniButton::highlightColor);
    type.Command("MoveToWorld", &MapMiniButton::MoveToWorld);
    type.Command("Locked", &MapMiniButton::Locked);
    type.Command("Selected", &MapMiniButton::Selected);
}

// The league timer --------------------------------------------------------------------------------------------------

std::string WorldDailyChallengeTimer::SetTime(int t) {
    if (t < 1)
        return "00:00:00";
    // Take 90061 seconds: without the whole day 3661 remain, so hours are 1; 90061 % 3600 is 61,
    // so minutes are 1; and 90061 % 60 leaves 1 second.
    const int hours = (t % 86400) / 3600;
    const int minutes = (t % 3600) / 60;
    const int seconds = t % 60;
    return engine::FormatPadded(hours) + ":" + engine::FormatPadded(minutes) + ":" + engine::FormatPadded(seconds);
}

void WorldDailyChallengeTimer::Refresh() {
    timeRemaining = QORVX::MultiplayerState::remainingLeagueTime();
    if (timerLabel)
        timerLabel->SetTextDirectly(SetTime(timeRemaining));
}

void WorldDailyChallengeTimer::OnStart() {
    Refresh();
    countdown = StartRoutine(Countdown());
    window = GetComponentInParent<Velmoran::UI::Window>(engine::Inactive::Include);
    if (window) {
        window->WillShow.Add(this, &WorldDailyChallengeTimer::ShowPanel);
        window->WillHide.Add(this, &WorldDailyChallengeTimer::HidePanel);
    } else {
        engine::LogError("No Window found");
    }
    // Set before the panel may hide itself, because `OnDisable` stops the countdown only once this
    // flag is up.
    initialized = true;
    if (timeRemaining < 1)
        HidePanel();
}

void WorldDailyChallengeTimer::OnDestroy() {
    // The window hooks last until here and not just until the panel is disabled, because a hidden
    // panel needs `WillShow` to come back.
    if (window) {
        window->WillShow.Remove(this, &WorldDailyChallengeTimer::ShowPanel);
        window->WillHide.Remove(this, &WorldDailyChallengeTimer::HidePanel);
    }
}

void WorldDailyChallengeTimer::OnEnable() {
    // Both ranks are asked for anew at each enable. The callback holds the label, not the timer,
    // and tests it again in case it is gone when the rank arrives.
    if (DailyChallengeLoopHandler* daily = DailyChallengeLoopHandler::Instance())
        for (const bool world : {true, false})
            if (engine::Ref<Velmoran::UI::Label> label = world ? worldRankLabel : countryRankLabel)
                daily->GetDailyRankDisplayValue(
                    [label](const std::string& rank) {
                        if (label)
                            label->SetTextDirectly(rank);
                    },
                    world);
    // The first enable leaves the countdown to `OnStart`. Later ones start it only when none is
    // running, since two would take off two seconds per second.
    if (initialized && (!countdown || countdown.IsFinished())) {
        Refresh();
        countdown = StartRoutine(Countdown());
    }
}

void WorldDailyChallengeTimer::OnDisable() {
    if (initialized && countdown) {
        StopRoutine(countdown);
        // The emptied handle lets the next `OnEnable` start a new countdown.
        countdown = {};
    }
}

engine::Routine WorldDailyChallengeTimer::Countdown() {
    while (true) {
        // The choice is made before the wait and used after it. From 2, the label shows the text
        // for 1 after one second and for 0 after two; the third pass finds nothing left, waits a
        // second and asks the league's clock again, and repeats that each second while the clock
        // gives less than 1.
        const bool display = timeRemaining >= 1;
        if (display)
            --timeRemaining;
        co_await engine::RealSeconds(1);
        if (display) {
            if (timerLabel)
                timerLabel->SetTextDirectly(SetTime(timeRemaining));
        } else {
            Refresh();
        }
    }
}

void WorldDailyChallengeTimer::ShowPanel() {
    // Until the league's clock is known the panel would read a frozen 00:00:00: it waits hidden for it.
    Object().SetActive(QORVX::MultiplayerState::remainingLeagueTime() >= 1);
}

void WorldDailyChallengeTimer::HidePanel() {
    Object().SetActive(false);
}

void WorldDailyChallengeTimer::Describe(engine::TypeBuilder<WorldDailyChallengeTimer>& type) {
    type.Name("VoxelLevel.WorldDailyChallengeTimer");
    type.Base<engine::Component>();
    type.Field("timerLabel", &WorldDailyChallengeTimer::timerLabel);
    type.Field("worldRankLabel", &WorldDailyChallengeTimer::worldRankLabel);
    type.Field("countryRankLabel", &WorldDailyChallengeTimer::countryRankLabel);
    type.Field("timeRemaining", &WorldDailyChallengeTimer::timeRemaining);
}

} // namespace holdvane::VoxelLevel
