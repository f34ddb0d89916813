#include "services/consent/consent_windows.h"

#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/states/state_service.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <array>

namespace holdvane {

bool ConsentDialogWindows::CanShow() const {
    const Velmoran::UI::PredefinedWindowsFinder windows;
    if (!windows.MessageDialogWindow())
        return false;
    // The start's loading screen takes no presses: the player answers once the menu or a match is in view.
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    const auto* menu = ui ? dynamic_cast<const Velmoran::UI::UIElement*>(ui->GetWindow("MainMenu")) : nullptr;
    const bool inMatch = states && states->Active() && states->Active()->Key() == "gameplay";
    if (!states || states->IsSwitchingState() || !((menu && menu->IsVisible()) || inMatch))
        return false;
    const auto* loading = dynamic_cast<const Velmoran::UI::UIElement*>(windows.LoadingWindow());
    return !(loading && loading->IsVisible());
}

std::string ConsentDialogWindows::Show(int layer, Chosen chosen, std::function<void(int)> pressed) {
    Velmoran::UI::IMessageDialogWindow* dialog = Velmoran::UI::PredefinedWindowsFinder().MessageDialogWindow();
    if (!dialog)
        return {};
    using Velmoran::Localization::LocalizedText;
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.titleContent = LocalizedText(std::string(layer == 1 ? "consent_banner_title" : "consent_settings_title"));
    if (layer == 1) {
        content.textContent = LocalizedText(std::string("consent_banner_text"));
    } else {
        // The detailed screen says what holds now, so that the player sees what a press would change.
        constexpr std::array<const char*, 4> now = {"consent_now_undecided", "consent_now_accepted",
                                                    "consent_now_denied", "consent_now_some"};
        content.textContent =
            LocalizedText(std::string("consent_settings_text"),
                          {Velmoran::Localization::LocalizedEntry(now[static_cast<std::size_t>(chosen)], true)});
    }
    content.buttonsContent.emplace_back(std::string("consent_accept_all"));
    content.buttonsContent.emplace_back(std::string(layer == 1 ? "consent_more_options" : "consent_deny_all"));
    // Closed without a press, the banner goes on to the detailed screen, which goes back where it came from: nothing
    // is granted or withdrawn that the player did not choose.
    content.buttonToPressWhenHiding = layer == 1 ? 1 : Closed;
    return dialog->Show(content, std::move(pressed));
}

bool ConsentDialogWindows::KeepInFront(const std::string& key) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    Velmoran::UI::Window* window = ui ? ui->GetWindow(key) : nullptr;
    if (!window)
        return false;
    engine::Transform& transform = window->GetTransform();
    if (const auto parent = transform.Parent(); parent && transform.SiblingIndex() != parent->ChildCount() - 1)
        transform.SetAsLastSibling();
    return true;
}

} // namespace holdvane
