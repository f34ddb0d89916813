/*
 * Opens and closes the pause menu and ties the match's time to it. ShowPause stops the time
 * through GameManager when the match is played alone. Closing raises Hidden, and OnHiddenWindow
 * lets the time run again, either directly or after CountDownHUD, whose two events both lead to
 * OnResume. _stayInPause and playCountDown change what the next hide does, while the static
 * pauseShown tells the rest of the game that a pause is up. The two small windows at the end
 * answer the back request.
 */
#include "hud/windows/pause_window.h"

#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "hud/windows/count_down_hud.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "menus/main/menu_window.h"
#include "menus/settings/settings_window.h"
#include "multiplayer/networking.h"
#include "progression/live/level_sequences_handler.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/input/entity_window.h"
#include "ui/service/ui_service.h"
#include "worldmap/progress/level_config.h"

#include <limits>

namespace holdvane {

namespace {

// Compares with the smallest normal float instead of testing for equality with zero: a scale of 0
// counts as stopped, slow motion at 0.01 does not.
bool TimeStopped() {
    return engine::Time::Scale() < std::numeric_limits<float>::min();
}

/// The match is played on this device alone, where pausing may stop its time.
bool PlayedAlone() {
    return Networking::OfflineOrSingle();
}

} // namespace

bool PauseWindow::RestartAllowed() {
    return PlayedAlone() || Networking::RealPlayerCount() <= 1;
}

// Asks for Key, so the window registered under PreviewKey is not the one meant here. Null when
// there is no UI service yet.
PauseWindow* PauseWindow::Find() {
    auto* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<PauseWindow>(Key) : nullptr;
}

// The window is remembered once found. Until then each call looks again, so callers have to be
// ready for null.
CountDownHUD* PauseWindow::CountDown() {
    if (!_countDownHud)
        if (auto* ui = Velmoran::UI::UIService::Current())
            _countDownHud = ui->GetWindow<CountDownHUD>();
    return _countDownHud.Get();
}

void PauseWindow::ShowPause() {
    CountDownHUD* countDown = CountDown();
    const bool countingDown = countDown && countDown->CountDownRunning();
    // Stopped by the resume countdown is no reason to refuse: the countdown gives way to the pause.
    if ((TimeStopped() && !countingDown) || SettingsWindow::uiElementsOpened)
        return;
    // Without a handler the menu tutorial counts as completed, and ReplayTutorial alone decides.
    const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance();
    const bool inTutorial = (sequences && !sequences->MenuTutorialCompleted()) || TutorialHandler::ReplayTutorial;
    // The preview is a PauseWindow too, and its own ShowPause comes through here: the key test
    // stops it from handing over to itself, and it goes on to pause the match. The call is
    // qualified because the constant PauseWindow::Key hides the base's method.
    if (Velmoran::UI::Window::Key() != PreviewKey && inTutorial) {
        Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
        if (auto* preview = ui ? dynamic_cast<PauseWindow*>(ui->GetWindow(PreviewKey)) : nullptr) {
            Drop([] { Velmoran::Log::Error("dropped pause"); });
            preview->ShowPause();
            preview->GetTransform().SetAsLastSibling();
            return;
        }
        Velmoran::Log::Error("No PausePreview window: the full pause shows");
    }
    const auto manager = GameManager::Instance();
    if (PlayedAlone() && manager) {
        // On the end screen the countdown and PauseLevel(true) are left alone, while the immediate
        // pause below still applies.
        if (!_pauseStateBeforeMenuOpen && manager->State() != GameState::EndGameScreen) {
            _pauseStateBeforeMenuOpen = TimeStopped() && !countingDown;
            // This must come before PauseLevel(true). Stopping the count raises CountdownCanceled,
            // and OnResume, if still subscribed from the last hide, answers with
            // PauseLevel(false); in the other order the match would run behind the open menu.
            if (countDown)
                countDown->StopCountDown();
            manager->PauseLevel(true);
        }
        // Even a match that something else had already stopped stays stopped while the menu is open.
        manager->PauseLevelImmediate();
    }
    Show();
}

// Goes further than LeavePause, which resets the flag alone: stopping the countdown raises
// CountdownCanceled, so a match that was waiting for the count resumes at once.
void PauseWindow::ClearStayInPause() {
    _stayInPause = false;
    if (CountDownHUD* countDown = CountDown())
        countDown->StopCountDown();
}

void PauseWindow::ClearStayInPauseOnAll() {
    if (auto* ui = Velmoran::UI::UIService::Current())
        for (PauseWindow* window : ui->GetWindows<PauseWindow>())
            window->ClearStayInPause();
}

void PauseWindow::ProcessBackRequest() {
    // Where the window has an EntityWindow that is not the current one, the back request is not
    // for the pause and it stays open. Without that component it hides.
    if (const auto navigation = GetComponent<Velmoran::EntityWindow>())
        if (!navigation->IsCurrentWindow())
            return;
    Hide();
}

void PauseWindow::Initialize() {
    Hidden.Add(this, &PauseWindow::OnHiddenWindow);
    // The flag is static, shared by the full pause and the preview. It goes up before the window
    // is visible; OnHiddenWindow and OnDestroy take it down.
    WillShow.Add(this, [] { pauseShown = true; });
    // The manager may exist already or be created later: the present one is taken here, a later
    // one through InstanceInit.
    if (const auto manager = GameManager::Instance())
        Subscribe(*manager);
    GameManager::InstanceInit.Add(this, &PauseWindow::Subscribe);
    StandardWindow::Initialize();
}

void PauseWindow::Subscribe(GameManager& manager) {
    // Lets go of the manager held so far, which may be the same one, so that no load event calls
    // OnLevelLoaded twice.
    if (subscribed) {
        subscribed->LevelLoaded.RemoveAll(this);
        subscribed->VehicleLoaded.RemoveAll(this);
    }
    subscribed = &manager;
    manager.LevelLoaded.Add(this, &PauseWindow::OnLevelLoaded);
    manager.VehicleLoaded.Add(this, &PauseWindow::OnLevelLoaded);
}

void PauseWindow::OnDestroy() {
    pauseShown = false;
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed) {
        subscribed->LevelLoaded.RemoveAll(this);
        subscribed->VehicleLoaded.RemoveAll(this);
    }
    // Uses the remembered reference and not CountDown(), which could look the window up anew
    // during teardown.
    if (_countDownHud) {
        _countDownHud->CountdownFinished.RemoveAll(this);
        _countDownHud->CountdownCanceled.RemoveAll(this);
    }
    StandardWindow::OnDestroy();
}

void PauseWindow::OnWillShow() {
    StandardWindow::OnWillShow();
    WriteLevelName();
    WriteBody();
    // Each opening starts without the request to stay paused, so SetStayInPause has to be called
    // while the window is open; set earlier, it is lost here.
    _stayInPause = false;
}

void PauseWindow::WriteLevelName() {
    if (!levelNameLabel)
        return;
    std::string name = GameplaySettings::LevelName.Value();
    // A level named "level12" leaves "12", which parses as 12, and in a group shown as
    // "Deathmatch" the title reads "Deathmatch 12".
    if (const auto at = name.find("level"); at != std::string::npos)
        name.erase(at, 5);
    const auto number = engine::ParseInt(name);
    const std::string group = GroupDisplayName(GameplaySettings::LevelGroup.Value());
    // The window lives on from match to match: a level without a number, as a daily run, is titled by its group
    // alone, never by the name that the match before left on it.
    levelNameLabel->SetTextDirectly(number ? group + " " + std::to_string(*number) : group);
}

// Decided anew at each opening, because the same window serves matches played alone and online.
void PauseWindow::WriteBody() {
    if (bodyLabel)
        bodyLabel->SetText(PlayedAlone() ? aloneTextKey : onlineTextKey);
    if (restartButton)
        restartButton->SetActive(RestartAllowed());
}

// Tries the level group's own locale key, then the challenge group's display name, and falls back
// to the id. A source is passed over when its key is empty, when there is no localization, or when
// the string is not found.
std::string PauseWindow::GroupDisplayName(const std::string& group) {
    // Players read the group's own name, "Deathmatch", and never its key "Single_DeathMatch".
    const auto item = LevelGroups::GetItem(group);
    std::string shown;
    if (item && !item->levelGroupNameLocaleKey.empty() && Velmoran::Core::Localization &&
        Velmoran::Core::Localization->TryGetString(item->levelGroupNameLocaleKey, shown))
        return shown;
    // A group of challenges goes by its island's title on the world map, "Toy Yard", not "Challenges01".
    for (const VoxelLevel::LevelGroup& challenges : VoxelLevel::LevelConfig::Instance().groups)
        if (challenges.name == group && !challenges.displayName.empty() && Velmoran::Core::Localization &&
            Velmoran::Core::Localization->TryGetString(challenges.displayName, shown))
            return shown;
    return group;
}

void PauseWindow::OnHiddenWindow() {
    // Leaves at once with pauseShown still set, the background up and the time stopped. The flag
    // itself stays set until LeavePause, ClearStayInPause or the next opening.
    if (_stayInPause)
        return;
    pauseShown = false;
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (auto* background = ui->GetWindow<Velmoran::UI::HudWindow>("Background")) {
            // Queueing is switched on for this one Hide and is false afterwards, whatever it was
            // before.
            background->useQueue = true;
            background->Hide();
            background->useQueue = false;
        }
    const auto manager = GameManager::Instance();
    // Nothing to resume online or when the time already runs. These early returns also leave
    // playCountDown as it is, so a skip asked for earlier still waits for the next real resume.
    if (!PlayedAlone() || !manager || !TimeStopped())
        return;
    const GameState state = manager->State();
    if (state != GameState::Playing && state != GameState::StartLights)
        return;
    if (!_pauseStateBeforeMenuOpen) {
        CountDownHUD* countDown = CountDown();
        // The count runs only for a match in Playing. During StartLights, after SkipCoutDown, with
        // the multiplayer gameplay type or without a countdown window, the match resumes at once.
        if (state == GameState::Playing && playCountDown &&
            GameplaySettings::GameplayType.Value() != GameplayType::Multiplayer && countDown) {
            // Removed before they are added, so a subscription left from an earlier hide cannot
            // call OnResume twice. Both events are needed: with the finish alone, a canceled count
            // would leave the match stopped.
            countDown->CountdownFinished.RemoveAll(this);
            countDown->CountdownCanceled.RemoveAll(this);
            countDown->CountdownFinished.Add(this, &PauseWindow::OnResume);
            countDown->CountdownCanceled.Add(this, &PauseWindow::OnResume);
            countDown->PlayCountDown();
        } else {
            manager->PauseLevel(false);
        }
        // Re-armed here, so SkipCoutDown holds for one resume.
        playCountDown = true;
    }
    _pauseStateBeforeMenuOpen = false;
}

void PauseWindow::OnResume() {
    // Both handlers go, whichever event came. StopCountDown raises its event even when nothing is
    // counting, and a handler left behind would then resume a match that has been paused again
    // since.
    if (_countDownHud) {
        _countDownHud->CountdownFinished.RemoveAll(this);
        _countDownHud->CountdownCanceled.RemoveAll(this);
    }
    if (const auto manager = GameManager::Instance())
        manager->PauseLevel(false);
}

// Called for a loaded level and for a loaded vehicle. The pause state of the match before must not
// carry over, and a count still running is canceled, which through OnResume lets the time run.
void PauseWindow::OnLevelLoaded() {
    _pauseStateBeforeMenuOpen = false;
    if (CountDownHUD* countDown = CountDown(); countDown && countDown->CountDownRunning())
        countDown->StopCountDown();
}

void PauseWindow::Describe(engine::TypeBuilder<PauseWindow>& type) {
    type.Name("Holdvane.UI.PauseWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("levelNameLabel", &PauseWindow::levelNameLabel);
    type.Field("bodyLabel", &PauseWindow::bodyLabel);
    type.Field("restartButton", &PauseWindow::restartButton);
    type.Field("aloneTextKey", &PauseWindow::aloneTextKey);
    type.Field("onlineTextKey", &PauseWindow::onlineTextKey);
    type.Field("playCountDown", &PauseWindow::playCountDown);
    type.Field("showBackground", &PauseWindow::showBackground);
    type.Command("ShowPause", &PauseWindow::ShowPause);
    type.Command("SkipCoutDown", &PauseWindow::SkipCoutDown);
    type.Command("SetStayInPause", &PauseWindow::SetStayInPause);
    type.Command("LeavePause", &PauseWindow::LeavePause);
    type.Command("ClearStayInPause", &PauseWindow::ClearStayInPause);
    type.Command("ClearStayInPauseOnAll", &PauseWindow::ClearStayInPauseOnAll);
    type.Command("PauseShown", &PauseWindow::PauseShown);
}

// Addresses the full pause; during the tutorial its ShowPause passes on to the preview. Without a
// window under that key the back request does nothing.
void GameplayWindow::ProcessBackRequest() {
    if (PauseWindow* pause = PauseWindow::Find())
        pause->ShowPause();
}

void GameplayWindow::Describe(engine::TypeBuilder<GameplayWindow>& type) {
    type.Name("Holdvane.UI.GameplayWindow");
    type.Base<Velmoran::UI::StandardWindow>();
}

void DisconnectedWindow::ProcessBackRequest() {
    MenuWindow::LeaveGame();
}

void DisconnectedWindow::Describe(engine::TypeBuilder<DisconnectedWindow>& type) {
    type.Name("Holdvane.UI.DisconnectedWindow");
    type.Base<Velmoran::UI::ModalWindow>();
}

} // namespace holdvane
