#include "async/screens/profile/accept_invitation_window_control.h"

#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/screens/common/sound_manager.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "ui/controls/label.h"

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

} // namespace

void AcceptInvitationWindowControl::InitializeInternal() {
    ModalWindow::InitializeInternal();
    // TODO(async): a frame after this, Matchmaking::Instance().CheckForPendingInvitations(), so that invitations that
    // came before the window existed are shown; it comes with matchmaking.
}

void AcceptInvitationWindowControl::Show(const std::string& name, const std::string& category) {
    const std::string levelId = StakeLevelIdOf(category);
    const StakeLevel* found = BettingManager::GetStakeLevelWithID(levelId);
    stakeLevel = found ? std::optional(*found) : std::nullopt;
    if (!stakeLevel)
        engine::LogWarning("An invitation names the stake level \"{}\", which is not configured", levelId);
    if (!messageLabel)
        engine::LogWarning("messageLabel not set, fix it.");
    else if (stakeLevel)
        messageLabel->SetText("SomeoneWantsToPlayText", {name, engine::FormatGrouped(stakeLevel->stakeAmount)});
    else
        // Without a known stake there is no amount to name, and the invitation can only be declined.
        messageLabel->SetText("SomeoneWantsToPlayNoStakeText", {name});
    UIElement::Show();
}

void AcceptInvitationWindowControl::AcceptButton() {
    SoundManager::ButtonSound();
    // A stake that is accepted is always paid: the free first stake is for games the player starts.
    BettingCoinsManager::CancelFreeBet();
    if (!stakeLevel || BettingCoinsManager::coins() < stakeLevel->stakeAmount)
        return;
    BettingManager::isInvitationAccepted = true;
    // TODO(async): Matchmaking::Instance().AcceptInvitation(), then hide the window; it comes with matchmaking.
}

void AcceptInvitationWindowControl::DeclineButton() {
    SoundManager::ButtonSound();
    // TODO(async): Matchmaking::Instance().CancelInvitation(); it comes with matchmaking.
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
