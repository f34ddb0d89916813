#include "async/screens/profile/accept_invitation_window_control.h"

#include "async/client/matchmaking.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/screens/common/notice_dialog.h"
#include "async/screens/common/sound_manager.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "ui/controls/label.h"
#include "ui/input/entity_window.h"

#include <algorithm>

namespace QORVX {

namespace {

/// A category of "__"-separated parts names its stake level in the second part; one without is the level itself.
std::string StakeLevelIdOf(const std::string& category) {
    const std::size_t first = category.find("__");
    if (first == std::string::npos)
        return category;
    const std::size_t start = first + 2;
    const std::size_t end = category.find("__", start);
    return category.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/// A frame after the window exists, the invitations that came before it are offered.
engine::Routine OfferWaitingInvitations() {
    co_await engine::NextFrame();
    if (Matchmaking* handshake = Matchmaking::Instance())
        handshake->CheckForPendingInvitations();
}

/// An invitation that arrives as the one before it goes (its withdrawal and the next challenge often come in one
/// delivery) shows once that one's window has gone: shown while it still hides, it would not take the screen's focus.
engine::Routine ShowOnceHidden(engine::Ref<AcceptInvitationWindowControl> window) {
    while (window && window->IsHidingStill())
        co_await engine::NextFrame();
    if (window && window->InvitationStakeLevel())
        window->UIElement::Show();
}

/// The word that an invitation is no longer open comes once its window has gone, so that the window going out does not
/// cover it.
engine::Routine TellOnceHidden(engine::Ref<AcceptInvitationWindowControl> window, std::string inviter) {
    co_await engine::NextFrame();
    while (window && window->IsHidingStill())
        co_await engine::NextFrame();
    ShowNotice("ChallengeFriendsTitle", "ChallengeNoLongerOpenText", {inviter});
}

} // namespace

bool AcceptInvitationWindowControl::IsHidingStill() const {
    const auto entity = GetComponent<Velmoran::EntityWindow>();
    return IsHiding() || (entity && entity->IsEnabled() && !IsShowing() && !IsVisible());
}

void AcceptInvitationWindowControl::InitializeInternal() {
    ModalWindow::InitializeInternal();
    if (auto host = Velmoran::Core::EngineHost)
        host->StartRoutine(OfferWaitingInvitations());
}

void AcceptInvitationWindowControl::Show(const std::string& name, const std::string& category) {
    const std::string levelId = StakeLevelIdOf(category);
    const StakeLevel* found = BettingManager::GetStakeLevelWithID(levelId);
    stakeLevel = found ? std::optional(*found) : std::nullopt;
    if (!stakeLevel) {
        // Nothing could be staked nor shown: the inviter hears no at once and the player sees nothing.
        engine::LogWarning("An invitation names the stake level \"{}\", which is not configured: it is declined",
                           levelId);
        if (Matchmaking* handshake = Matchmaking::Instance())
            handshake->CancelInvitation();
        return;
    }
    inviterName = name;
    if (!messageLabel)
        engine::LogWarning("messageLabel not set, fix it.");
    else
        messageLabel->SetText("SomeoneWantsToPlayText",
                              {name, Velmoran::TextUtils::NumberFormat(stakeLevel->currentStakeAmount())});
    if (IsHidingStill()) {
        if (auto host = Velmoran::Core::EngineHost)
            host->StartRoutine(ShowOnceHidden(engine::Ref<AcceptInvitationWindowControl>(this)));
        return;
    }
    UIElement::Show();
}

void AcceptInvitationWindowControl::Withdraw() {
    Hide();
    if (auto host = Velmoran::Core::EngineHost)
        host->StartRoutine(TellOnceHidden(engine::Ref<AcceptInvitationWindowControl>(this), inviterName));
    else
        ShowNotice("ChallengeFriendsTitle", "ChallengeNoLongerOpenText", {inviterName});
}

void AcceptInvitationWindowControl::AcceptButton() {
    SoundManager::ButtonSound();
    // A stake that is accepted is always paid: the free first stake is for games the player starts.
    BettingCoinsManager::CancelFreeBet();
    Matchmaking* handshake = Matchmaking::Instance();
    if (!stakeLevel) {
        if (handshake)
            handshake->CancelInvitation();
        UIElement::Hide();
        return;
    }
    const std::int32_t stake = stakeLevel->currentStakeAmount();
    if (BettingCoinsManager::coins() < stake) {
        // The friend hears no at once rather than waiting for an answer that cannot come, and the player is told
        // why the challenge went.
        if (handshake)
            handshake->CancelInvitation();
        // The notice comes once the invitation has gone, so that it stands alone and takes the focus.
        const std::string amount = Velmoran::TextUtils::NumberFormat(stake);
        const auto notice = [amount] { ShowNotice("NotEnoughCoinsTitle", "notEnoughCoinsText", {amount}); };
        if (!IsVisible() && !IsShowing()) {
            UIElement::Hide();
            notice();
            return;
        }
        UIElement::Hide(notice, notice);
        return;
    }
    BettingManager::isInvitationAccepted = true;
    if (handshake)
        handshake->AcceptInvitation();
    UIElement::Hide();
}

void AcceptInvitationWindowControl::DeclineButton() {
    SoundManager::ButtonSound();
    if (Matchmaking* handshake = Matchmaking::Instance())
        handshake->CancelInvitation();
    UIElement::Hide();
}

void AcceptInvitationWindowControl::Describe(engine::TypeBuilder<AcceptInvitationWindowControl>& type) {
    type.Name("QORVX.AcceptInvitationWindowControl");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("messageLabel", &AcceptInvitationWindowControl::messageLabel);
    type.Command("Show", static_cast<void (AcceptInvitationWindowControl::*)(const std::string&, const std::string&)>(
                             &AcceptInvitationWindowControl::Show));
    type.Command("AcceptButton", &AcceptInvitationWindowControl::AcceptButton);
    type.Command("DeclineButton", &AcceptInvitationWindowControl::DeclineButton);
}

} // namespace QORVX
