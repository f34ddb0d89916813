/*
 * Follows app pauses, state changes and shown windows to count app starts and to offer an
 * interstitial after chosen levels, and can take a first-time player straight into a level. Init
 * connects the single agent to its event sources. An end screen leads through a routine to
 * TryShowingEndScreenContent and ExecuteActionOnLevels, while TryImmediateLaunch leads through
 * another to LaunchFirstOpenLevel. What must outlast a session is kept in preferences or the data
 * service; lastLevelIndex lives only in the agent.
 */
#include "app/agents/custom_plugin_agent.h"

#include "ads/policy/ad_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "app/agents/remote_prefs_agent.h"
#include "data/service/data_service_interface.h"
#include "engine/math/date_time.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "framework/util/smart_property.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "progression/records/level_score_data_manager.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <memory>

namespace holdvane {

using Velmoran::Core;

namespace {

std::unique_ptr<CustomPluginAgent>& HeldPluginAgent() {
    static std::unique_ptr<CustomPluginAgent> agent;
    return agent;
}

// Null without the data service, so callers must test it. A date that was never stored reads as an
// empty DateTime.
std::shared_ptr<Velmoran::SmartProperty<engine::DateTime>> LastActiveDate() {
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<engine::DateTime>(std::string(CustomPluginAgent::LastActiveDateKey),
                                                     engine::DateTime{}, Core::Data->CloudOrDefaultContainer());
}

} // namespace

CustomPluginAgent& CustomPluginAgent::Instance() {
    if (!HeldPluginAgent())
        HeldPluginAgent() = std::make_unique<CustomPluginAgent>();
    return *HeldPluginAgent();
}

// References taken from Instance earlier are invalid after this; the next call of Instance builds
// a new agent.
void CustomPluginAgent::ResetForRestart() {
    HeldPluginAgent().reset();
}

// A source that does not exist yet is passed over and not tried again here, so the host, the state
// service and the UI must be up before this runs.
void CustomPluginAgent::Init() {
    CustomPluginAgent& agent = Instance();
    // On the desktop the return from the background is the end of the app's pause.
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(&agent, &CustomPluginAgent::System_BackFromBackground);
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateWillChange.Add(&agent, &CustomPluginAgent::State_ActiveStateWillChange);
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Hierarchy* hierarchy = ui->GetHierarchy())
            hierarchy->WindowShown.Add(&agent, &CustomPluginAgent::Ui_WindowShown);
}

std::int32_t CustomPluginAgent::StartsCount() {
    return RemotePrefsAgent::GetInt(StartsCountKey, 0);
}

void CustomPluginAgent::SetStartsCount(std::int32_t value) {
    RemotePrefsAgent::SetInt(StartsCountKey, value);
}

bool CustomPluginAgent::WasDirectLaunchExecuted() {
    return RemotePrefsAgent::GetInt(DirectLaunchKey, 0) != 0;
}

void CustomPluginAgent::SetWasDirectLaunchExecuted(bool value) {
    RemotePrefsAgent::SetInt(DirectLaunchKey, value ? 1 : 0);
}

void CustomPluginAgent::System_BackFromBackground(bool paused) {
    if (!paused)
        CheckStartsCount();
}

// A missing data service or a date never stored counts as a new start. Otherwise the time since
// the stored date must have reached NewStartHours, the exact limit included.
bool CustomPluginAgent::IsNewStart() const {
    const auto last = LastActiveDate();
    if (!last || last->Value() == engine::DateTime{})
        return true;
    return (engine::DateTime::Now() - last->Value()).TotalHours() >= NewStartHours;
}

void CustomPluginAgent::CheckStartsCount() {
    if (!IsNewStart())
        return;
    // The date moves only when a start is counted, so the hours run from the last counted start
    // and not from the last return. A return too early changes neither the count nor the date.
    SetStartsCount(StartsCount() + 1);
    if (const auto last = LastActiveDate())
        last->SetValue(engine::DateTime::Now());
}

void CustomPluginAgent::State_ActiveStateWillChange(Velmoran::States::State*, Velmoran::States::State*) {
    // No level has index -1, so after a state change the next finished level is considered again,
    // even if it is the same one.
    lastLevelIndex = -1;
}

void CustomPluginAgent::Ui_WindowShown(Velmoran::UI::Window& window) {
    if (window.Key() == EndScreenWindow && Core::EngineHost)
        Core::EngineHost->StartRoutine(WaitAndTryShowingEndScreenContent());
}

// The check runs at the end of the frame, outside the WindowShown event. The routine uses the
// agent after its wait, so the agent must still exist then.
engine::Routine CustomPluginAgent::WaitAndTryShowingEndScreenContent() {
    co_await engine::EndOfFrame();
    TryShowingEndScreenContent();
}

void CustomPluginAgent::TryShowingEndScreenContent() {
    const auto match = GameManager::Instance();
    if (AdBehaviour::DisplayRestrictions().IsLocked() || !match)
        return;
    // One offer per finished level, however often its end screen shows.
    if (match->LevelIndex == lastLevelIndex || match->Result != GameResult::Finished)
        return;
    // Remembered before the list is searched, so a level without an offer is not looked up again
    // when its end screen reappears.
    lastLevelIndex = match->LevelIndex;
    ExecuteActionOnLevels(CrossPromoLevelsParameter, CrossPromoDisplayedKey, GameplaySettings::LevelGroup.Value(),
                          lastLevelIndex, [] { InterstitialBehaviour::ShowPlayInterstitial(); });
}

// Runs the action if the finished level is in the remote list and has not had it before. The list
// counts from 1 and levelIndex from 0: index 4 matches entry 5, whose preference key is prefName,
// then levelGroup, then "5".
void CustomPluginAgent::ExecuteActionOnLevels(std::string_view remoteKey, std::string_view prefName,
                                              const std::string& levelGroup, std::int32_t levelIndex,
                                              const std::function<void()>& action) {
    if (!action)
        return;
    const auto levels = PluginManagerUtil::GetRemoteParamIntArray(remoteKey);
    if (!levels)
        return;
    for (const std::int32_t level : *levels) {
        const std::string key = std::string(prefName) + levelGroup + std::to_string(level);
        if (RemotePrefsAgent::GetInt(key, 0) == 0 && levelIndex + 1 == level) {
            // Written before the action, so each level and group gets it once, even across
            // sessions or when the list names a level twice.
            RemotePrefsAgent::SetInt(key, 1);
            action();
        }
    }
}

void CustomPluginAgent::TryImmediateLaunch() {
    if (!WasDirectLaunchExecuted())
        Instance().LoadFirstLevelImmediate();
}

void CustomPluginAgent::LoadFirstLevelImmediate() {
    if (PluginManagerUtil::GetRemoteParamBool(RemoteParamName::FIRST_START_MENUS_SKIP, true) && Core::EngineHost)
        Core::EngineHost->StartRoutine(WaitAndLoadLevel());
    // Set even when the remote parameter turned the skip off, so the decision is made once and
    // later calls of TryImmediateLaunch do nothing.
    SetWasDirectLaunchExecuted(true);
}

void CustomPluginAgent::LaunchFirstOpenLevel() {
    const std::string& group = GameplaySettings::LevelGroup.Value();
    const std::string difficulty = Difficulties::DefaultID();
    // The score records and the level list run in parallel, one record per level.
    const auto scores = Scoring::LevelScoreDataManager::Instance().LoadModeScores(
        group, difficulty, GameplaySettings::VehicleType.Value());
    const auto& levels = LevelDataManager::Instance().GetLevelList(group);
    // The shorter list sets the limit: with 10 records and 8 levels only the first 8 pairs are
    // looked at, and no index leaves either list.
    const std::size_t count = std::min(scores.size(), levels.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A missing record is treated like a locked one. If no level is open, the settings and the
        // state stay as they are.
        if (!scores[i] || scores[i]->LevelState == Scoring::LevelState::Locked)
            continue;
        // The level, difficulty and gameplay type are chosen before the state is switched, so they
        // are in place when the gameplay state begins.
        GameplaySettings::LevelName.SetValue(levels[i]);
        GameplaySettings::Difficulty.SetValue(difficulty);
        GameplaySettings::GameplayType.SetValue(holdvane::GameplayType::Singleplayer);
        if (const auto states = Velmoran::States::StateService::Current())
            states->SwitchState(Instance().gameplayStateName);
        return;
    }
}

engine::Routine CustomPluginAgent::WaitAndLoadLevel() {
    if (const auto loading = Velmoran::States::StateService::LoadingWindow())
        loading->Show();
    // Gives the loading window a frame to appear before the scores are loaded and the state is
    // switched.
    co_await engine::EndOfFrame();
    LaunchFirstOpenLevel();
    co_await engine::EndOfFrame();
}

} // namespace holdvane
