/*
 * Plays a consent dialog of two layers and keeps the player's decision for each template id. A
 * show either answers at once from what is kept or goes through Open, which holds the callbacks
 * and a draft until Choose ends the dialog, from a window's button or from the unseen choice.
 * Settle then stores the decisions and sends the answer, which is built from the stored values and
 * not from the draft. openLayer ties it together: delayed steps compare it with the layer they
 * were made for and give up when it has changed.
 */
#include "platform/consent_platform.h"

#include "engine/resources/json_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace holdvane::platform {

IConsentPlatform& IConsentPlatform::Instance() {
    return engine::Engine::System<DesktopConsentPlatform>();
}

namespace {

// One slot shared by every instance of the platform, returned by reference so that SetWindows can
// replace what it holds.
std::shared_ptr<IConsentWindows>& Windows() {
    static std::shared_ptr<IConsentWindows> windows;
    return windows;
}

} // namespace

DesktopConsentPlatform::DesktopConsentPlatform() : StandIn("Consent") {}

void DesktopConsentPlatform::SetWindows(std::shared_ptr<IConsentWindows> windows) {
    Windows() = std::move(windows);
}

DesktopConsentPlatform::~DesktopConsentPlatform() = default;

bool DesktopConsentPlatform::HasDecided() const {
    return Kept("decided").value_or("") == "true";
}

// An id with no kept decision reads as denied.
bool DesktopConsentPlatform::Decision(const std::string& templateId) const {
    return Kept("consent." + templateId).value_or("") == "true";
}

// Lists the managed template ids in their order with the decisions kept at the time of the call,
// so it must run after the decisions are stored.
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
        // A failure opens nothing and leaves a layer that is already open, with its callbacks, as
        // it was.
        Later([failed] { failed("The consent platform cannot be reached."); }, AnswerDelay());
        return;
    }
    // A player who has decided sees nothing, and the platform answers with the kept decisions.
    if (HasDecided() && !forcePopupDisplay) {
        // The text is built when the answer goes out, so it carries the decisions kept at that
        // time. The weak pointer expires with this object, which keeps a late answer from using a
        // destroyed platform.
        Later(
            [this, received, life = std::weak_ptr<bool>(alive)] {
                if (life.lock())
                    received(Answer(false));
            },
            outcome == StandInOutcome::Late ? LateDelay() : AnswerDelay());
        return;
    }
    Open(1, std::move(received), std::move(failed));
}

// Unlike the first layer, this opens for a player who has already decided too, so that decisions
// can be changed.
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
        // Taking the callback out of the member leaves it empty, so the earlier caller cannot be
        // answered a second time. Moves between the layers empty the member before they call Open
        // and therefore skip this branch.
        Received earlier = std::exchange(pendingReceived, {});
        Later([this, earlier] { earlier(Answer(false)); });
    }
    openLayer = layer;
    fromBanner = false;
    windowKey.clear();
    pendingReceived = std::move(received);
    pendingFailed = std::move(failed);
    draft.clear();
    // The draft starts from the kept decisions, so saving without touching a switch stores the
    // same values again.
    for (const std::string& id : templateIds)
        draft.emplace_back(id, Decision(id));
    // A game that draws nothing, as in the unit tests, has nobody to press a button.
    if (WindowsShown() && Windows() && engine::Engine::Options().video != engine::EngineOptions::Video::None) {
        ShowWindow(layer);
        return;
    }
    // Unseen, the banner takes the settings' choice, and the detailed screen changes nothing.
    const double delay = OutcomeOf(layer == 1 ? "ShowFirstLayerIfNeeded" : "ShowSecondLayer") == StandInOutcome::Late
                             ? LateDelay()
                             : AnswerDelay();
    // If the layer was closed or the other one opened during the delay, the choice no longer
    // applies and is dropped.
    Later(
        [this, layer, life = std::weak_ptr<bool>(alive)] {
            if (life.lock() && openLayer == layer)
                Choose(layer == 1 ? unseenChoice : "keep");
        },
        delay);
}

void DesktopConsentPlatform::BeginFrame() {
    StandIn::BeginFrame();
    if (windowKey.empty())
        return;
    // The key is forgotten once no layer is open or the window is gone, which makes WindowShown()
    // false and ends the calls to KeepInFront.
    if (openLayer == 0 || !Windows() || !Windows()->KeepInFront(windowKey))
        windowKey.clear();
}

void DesktopConsentPlatform::Toggle(const std::string& templateId, bool granted) {
    // Changes only the draft; an id that is not managed matches nothing and is ignored.
    for (auto& [id, decision] : draft)
        if (id == templateId)
            decision = granted;
}

void DesktopConsentPlatform::Choose(const std::string& choice) {
    if (openLayer == 0)
        return;
    Record("Choose", choice);
    if (choice == "moreOptions") {
        // Both callbacks move on to the detailed screen, so the one answer is given there. The
        // flag is set after Open because Open clears it.
        Open(2, std::exchange(pendingReceived, {}), std::exchange(pendingFailed, {}));
        fromBanner = true;
        return;
    }
    // With a draft of a=true and b=false, "acceptAll" stores true for both, "denyAll" false for
    // both, and "save" the draft as it stands.
    std::vector<std::pair<std::string, bool>> decisions = draft;
    if (choice == "acceptAll" || choice == "denyAll") {
        for (auto& [id, decision] : decisions)
            decision = choice == "acceptAll";
    } else if (choice == "keep" && !HasDecided()) {
        // Closing the detailed screen before any decision leaves the player undecided.
        openLayer = 0;
        // Nothing is stored, and the answer says that consent must still be collected.
        Received received = std::exchange(pendingReceived, {});
        pendingFailed = {};
        if (received)
            Later([this, received] { received(Answer(true)); });
        return;
    } else if (choice != "save" && choice != "keep") {
        // An unknown choice leaves the layer open and its callbacks waiting, so a valid one can
        // still follow.
        Warn(fmt::format("\"{}\" is no choice of the consent dialog", choice));
        return;
    }
    Settle(decisions);
}

void DesktopConsentPlatform::Settle(const std::vector<std::pair<std::string, bool>>& decisions) {
    // Stored before the answer is scheduled, since the answer reads the kept values.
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
    const std::shared_ptr<IConsentWindows> windows = Windows();
    if (!windows)
        return;
    if (!windows->CanShow()) {
        // While the player cannot answer a window, this tries again through Later until one can be
        // shown or the layer is no longer open.
        Later([this, layer, life = std::weak_ptr<bool>(alive)] {
            if (life.lock() && openLayer == layer)
                ShowWindow(layer);
        });
        return;
    }
    // A press that arrives after the layer has changed is ignored. On the banner each index but 0
    // leads to the detailed screen, so closing the banner does too.
    windowKey = windows->Show(layer, ChosenSoFar(), [this, layer, life = std::weak_ptr<bool>(alive)](int index) {
        if (!life.lock() || openLayer != layer)
            return;
        if (layer == 1) {
            Choose(index == 0 ? "acceptAll" : "moreOptions");
        } else if (index == IConsentWindows::Closed) {
            // Closed without a choice: the banner that led here asks again, and a screen opened from the settings
            // leaves the decisions as they were.
            if (fromBanner) {
                Record("Choose", "back");
                // Goes back with the same callbacks; the banner now owes the answer.
                Open(1, std::exchange(pendingReceived, {}), std::exchange(pendingFailed, {}));
            } else {
                Choose("keep");
            }
        } else {
            Choose(index == 0 ? "acceptAll" : "denyAll");
        }
    });
}

IConsentWindows::Chosen DesktopConsentPlatform::ChosenSoFar() const {
    if (!HasDecided() || templateIds.empty())
        return IConsentWindows::Chosen::Nothing;
    const auto granted =
        std::count_if(templateIds.begin(), templateIds.end(), [&](const std::string& id) { return Decision(id); });
    // Of three services, 0 granted is AllDenied, 3 is AllAccepted and 1 or 2 is Some. An empty
    // list has returned above, as its count of 0 would otherwise read as all denied.
    if (granted == 0)
        return IConsentWindows::Chosen::AllDenied;
    return static_cast<std::size_t>(granted) == templateIds.size() ? IConsentWindows::Chosen::AllAccepted
                                                                   : IConsentWindows::Chosen::Some;
}

} // namespace holdvane::platform
