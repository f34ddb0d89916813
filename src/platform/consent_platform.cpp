#include "platform/consent_platform.h"

#include "engine/resources/json_value.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "platform/stand_in_settings.h"
#include "framework/localization/localized_text.h"
#include "framework/states/state_service.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane::platform {

IConsentPlatform& IConsentPlatform::Instance() {
    return engine::Engine::System<DesktopConsentPlatform>();
}

DesktopConsentPlatform::DesktopConsentPlatform() : StandIn("Consent") {
    ReadSettings();
}

DesktopConsentPlatform::~DesktopConsentPlatform() = default;

void DesktopConsentPlatform::ReadSettings() {
    const auto node = DesktopStandInsConfigNode::Current();
    node->consent.ApplyTo(*this, "desktopStandIns.consent");
    templateIds = node->consentTemplateIds;
    unseenChoice = node->consentChoice;
}

bool DesktopConsentPlatform::HasDecided() const {
    return Kept("decided").value_or("") == "true";
}

bool DesktopConsentPlatform::Decision(const std::string& templateId) const {
    return Kept("consent." + templateId).value_or("") == "true";
}

std::string DesktopConsentPlatform::Answer(bool shouldCollect) const {
    engine::JsonValue::Array consents;
    for (const std::string& id : templateIds) {
        engine::JsonValue::Members consent;
        consent.emplace_back("templateId", engine::JsonValue(id));
        consent.emplace_back("status", engine::JsonValue(Decision(id)));
        consents.emplace_back(std::move(consent));
    }
    engine::JsonValue::Members answer;
    answer.emplace_back("consents", engine::JsonValue(std::move(consents)));
    answer.emplace_back("shouldCollectConsent", engine::JsonValue(shouldCollect));
    return engine::JsonValue(std::move(answer)).ToText();
}

void DesktopConsentPlatform::ShowFirstLayerIfNeeded(bool, int popupLayout, bool forcePopupDisplay, Received received,
                                                    Failed failed) {
    const StandInOutcome outcome = OutcomeOf("ShowFirstLayerIfNeeded");
    Record("ShowFirstLayerIfNeeded", fmt::format("layout {}{}", popupLayout, forcePopupDisplay ? ", forced" : ""));
    if (outcome == StandInOutcome::Failure) {
        Later([failed] { failed("The consent platform cannot be reached."); }, AnswerDelay());
        return;
    }
    // A player who has decided sees nothing, and the platform answers with the kept decisions.
    if (HasDecided() && !forcePopupDisplay) {
        Later([this, received, life = std::weak_ptr<bool>(alive)] {
            if (life.lock())
                received(Answer(false));
        }, outcome == StandInOutcome::Late ? LateDelay() : AnswerDelay());
        return;
    }
    Open(1, std::move(received), std::move(failed));
}

void DesktopConsentPlatform::ShowSecondLayer(bool, Received received, Failed failed) {
    const StandInOutcome outcome = OutcomeOf("ShowSecondLayer");
    Record("ShowSecondLayer");
    if (outcome == StandInOutcome::Failure) {
        Later([failed] { failed("The consent platform cannot be reached."); }, AnswerDelay());
        return;
    }
    Open(2, std::move(received), std::move(failed));
}

void DesktopConsentPlatform::Reinitialize(const std::string& alternativeRuleSetId) {
    Record("Reinitialize", alternativeRuleSetId);
}

void DesktopConsentPlatform::Open(int layer, Received received, Failed failed) {
    // A show that comes while another is open takes its place; the earlier one is answered with what is kept.
    if (openLayer != 0 && pendingReceived) {
        Received earlier = std::exchange(pendingReceived, {});
        Later([this, earlier] { earlier(Answer(false)); });
    }
    openLayer = layer;
    windowKey.clear();
    pendingReceived = std::move(received);
    pendingFailed = std::move(failed);
    draft.clear();
    for (const std::string& id : templateIds)
        draft.emplace_back(id, Decision(id));
    // A game that draws nothing, as in the unit tests, has nobody to press a button.
    if (WindowsShown() && engine::Engine::Options().video != engine::EngineOptions::Video::None) {
        ShowWindow(layer);
        return;
    }
    // Unseen, the banner takes the settings' choice, and the detailed screen changes nothing.
    const double delay = OutcomeOf(layer == 1 ? "ShowFirstLayerIfNeeded" : "ShowSecondLayer") == StandInOutcome::Late
                             ? LateDelay()
                             : AnswerDelay();
    Later([this, layer, life = std::weak_ptr<bool>(alive)] {
        if (life.lock() && openLayer == layer)
            Choose(layer == 1 ? unseenChoice : "keep");
    }, delay);
}

void DesktopConsentPlatform::BeginFrame() {
    StandIn::BeginFrame();
    if (windowKey.empty())
        return;
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    Velmoran::UI::Window* window = ui ? ui->GetWindow(windowKey) : nullptr;
    if (!window || openLayer == 0) {
        windowKey.clear();
        return;
    }
    engine::Transform& transform = window->GetTransform();
    if (const auto parent = transform.Parent(); parent && transform.SiblingIndex() != parent->ChildCount() - 1)
        transform.SetAsLastSibling();
}

void DesktopConsentPlatform::Toggle(const std::string& templateId, bool granted) {
    for (auto& [id, decision] : draft)
        if (id == templateId)
            decision = granted;
}

void DesktopConsentPlatform::Choose(const std::string& choice) {
    if (openLayer == 0)
        return;
    Record("Choose", choice);
    if (choice == "moreOptions") {
        Open(2, std::exchange(pendingReceived, {}), std::exchange(pendingFailed, {}));
        return;
    }
    std::vector<std::pair<std::string, bool>> decisions = draft;
    if (choice == "acceptAll" || choice == "denyAll") {
        for (auto& [id, decision] : decisions)
            decision = choice == "acceptAll";
    } else if (choice == "keep" && !HasDecided()) {
        // Closing the detailed screen before any decision leaves the player undecided.
        openLayer = 0;
        Received received = std::exchange(pendingReceived, {});
        pendingFailed = {};
        if (received)
            Later([this, received] { received(Answer(true)); });
        return;
    } else if (choice != "save" && choice != "keep") {
        Warn(fmt::format("\"{}\" is no choice of the consent dialog", choice));
        return;
    }
    Settle(decisions);
}

void DesktopConsentPlatform::Settle(const std::vector<std::pair<std::string, bool>>& decisions) {
    for (const auto& [id, granted] : decisions)
        Keep("consent." + id, granted ? "true" : "false");
    Keep("decided", "true");
    openLayer = 0;
    windowKey.clear();
    pendingFailed = {};
    Received received = std::exchange(pendingReceived, {});
    if (received)
        Later([this, received] { received(Answer(false)); });
}

void DesktopConsentPlatform::ShowWindow(int layer) {
    const Velmoran::UI::PredefinedWindowsFinder windows;
    Velmoran::UI::IMessageDialogWindow* dialog = windows.MessageDialogWindow();
    const auto* loading = dynamic_cast<const Velmoran::UI::UIElement*>(windows.LoadingWindow());
    // The player answers once the game is in view: its menu, or a match.
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    const auto* menu = ui ? dynamic_cast<const Velmoran::UI::UIElement*>(ui->GetWindow("MainMenu")) : nullptr;
    const bool inMatch = states && states->Active() && states->Active()->Key() == "gameplay";
    const bool starting = !states || states->IsSwitchingState() || !((menu && menu->IsVisible()) || inMatch);
    if (!dialog || starting || (loading && loading->IsVisible())) {
        // The game's windows come up after the services, and the start's loading screen takes no presses: the
        // window waits until the player can answer it.
        Later([this, layer, life = std::weak_ptr<bool>(alive)] {
            if (life.lock() && openLayer == layer)
                ShowWindow(layer);
        });
        return;
    }
    const auto pressed = [this, layer, life = std::weak_ptr<bool>(alive)](int index) {
        if (!life.lock() || openLayer != layer)
            return;
        if (layer == 1)
            Choose(index == 0 ? "acceptAll" : "moreOptions");
        else
            Choose(index == 0 ? "acceptAll" : "denyAll");
    };
    using Velmoran::Localization::LocalizedText;
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.titleContent = LocalizedText(std::string(layer == 1 ? "consent_banner_title" : "consent_settings_title"));
    content.textContent = LocalizedText(std::string(layer == 1 ? "consent_banner_text" : "consent_settings_text"));
    content.buttonsContent.emplace_back(std::string("consent_accept_all"));
    content.buttonsContent.emplace_back(std::string(layer == 1 ? "consent_more_options" : "consent_deny_all"));
    // Closed without a press, the banner goes on to the detailed screen, and the detailed screen denies: nothing is
    // granted that the player did not choose.
    content.buttonToPressWhenHiding = 1;
    windowKey = dialog->Show(content, pressed);
}

} // namespace holdvane::platform
