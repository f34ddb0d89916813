#include "app/states/load_failure.h"

#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/level_loader.h"
#include "ui/pools/predefined_windows.h"

#include <utility>

namespace holdvane {

namespace {

constexpr std::string_view MenuStateKey = "menu";

bool InTheMenu(const Velmoran::States::StateService& states) {
    const Velmoran::States::State* current = states.CurrentState();
    return current && current->Key() == MenuStateKey;
}

/// Real seconds that the way back waits for the windows to settle before it goes anyway.
constexpr double SettleLimit = 3;

/// The screens are still changing: the switch into the match runs, or the windows' history moves from one to another.
bool Busy(const Velmoran::States::StateService& states) {
    if (states.IsSwitchingState())
        return true;
    const auto* ui = Velmoran::Core::UI.get();
    return ui && ui->IsHistoryInTransition();
}

/// A switch asked for while another runs would be lost or cut into it, and a menu that comes back while the match's
/// windows are still on their way in cannot bring its own in, which leaves the loading screen over it: the way back
/// waits for both to end. A switch is always waited for; the windows only for a while.
engine::Routine SwitchToTheMenu() {
    co_await engine::NextFrame();
    const double until = engine::Time::Realtime() + SettleLimit;
    while (true) {
        const auto states = Velmoran::States::StateService::Current();
        if (!states)
            co_return;
        if (!states->IsSwitchingState() && (!Busy(*states) || engine::Time::Realtime() > until)) {
            if (!InTheMenu(*states))
                states->SwitchState(MenuStateKey);
            else if (MenuState::MenuLoaded())
                LoadFailure::ShowPendingNotice();
            // Otherwise the menu is on its way up and shows the notice itself.
            co_return;
        }
        co_await engine::NextFrame();
    }
}

} // namespace

LoadFailure::Notice LoadFailure::LevelNotice() {
    return {"level_load_failed_title", "level_load_failed_text"};
}

LoadFailure::Notice LoadFailure::MatchSceneNotice() {
    return {"match_load_failed_title", "match_load_failed_text"};
}

void LoadFailure::ReturnToMenu(Notice notice, std::string_view reason) {
    engine::LogError("Loading is given up and the menu comes back: {}", reason);
    if (!pending)
        pending = std::move(notice);
    // The match's own loading ends at its next step; nothing of it is counted as played.
    LevelLoader::SetLevelLoading(false);
    GameplayState::wasInGame = false;
    const auto states = Velmoran::States::StateService::Current();
    if (!states) {
        engine::LogError("There is no menu to go back to: the app's states are not running");
        return;
    }
    if (InTheMenu(*states) && !states->IsSwitchingState() && MenuState::MenuLoaded()) {
        ShowPendingNotice();
        return;
    }
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(SwitchToTheMenu());
    else
        engine::LogError("There is no way back to the menu: the engine host service is not running");
}

std::optional<LoadFailure::Notice> LoadFailure::TakeNotice() {
    return std::exchange(pending, std::nullopt);
}

bool LoadFailure::ShowPendingNotice() {
    if (!pending)
        return false;
    Velmoran::UI::IMessageDialogWindow* dialog = Velmoran::UI::PredefinedWindowsFinder().MessageDialogWindow();
    if (!dialog)
        return false;
    const std::optional<Notice> notice = TakeNotice();
    // Read in the language of the moment it shows, which the player may have changed since the load failed.
    using Velmoran::Localization::LocalizedEntry;
    dialog->Show(LocalizedEntry(notice->titleKey).Value(), LocalizedEntry(notice->messageKey).Value(),
                 {LocalizedEntry("ok").Value()});
    return true;
}

} // namespace holdvane
