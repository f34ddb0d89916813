#pragma once

#include "async/client/matchmaking_manager.h"
#include "async/modes/stake_level.h"
#include "engine/core/ref.h"
#include "ui/core/window.h"

#include <optional>
#include <string>

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

/// Tells the player that a friend invites them to a stake game, with the stake, and accepts or declines it.
class AcceptInvitationWindowControl : public Velmoran::UI::ModalWindow, public IAcceptInvitationWindow {
public:
    /// `category` may be "__"-separated parts, of which the second names the stake level. An invitation to a stake
    /// that is not configured is declined, and nothing shows.
    void Show(const std::string& name, const std::string& category) override;
    using ModalWindow::Show;
    /// Hides the window and tells the player that the friend's challenge is no longer open.
    void Withdraw() override;
    /// Accepts when the player has the stake that it charges; else declines it and says why.
    virtual void AcceptButton();
    void DeclineButton();

    /// The window is on its way out, or its entity has not yet let go of it.
    bool IsHidingStill() const;
    /// None when the invitation named no configured stake level.
    const std::optional<StakeLevel>& InvitationStakeLevel() const { return stakeLevel; }

    engine::Ref<Velmoran::UI::Label> messageLabel;

    static void Describe(engine::TypeBuilder<AcceptInvitationWindowControl>& type);

protected:
    void InitializeInternal() override;

private:
    std::optional<StakeLevel> stakeLevel;
    /// The inviter's name, as the window named him.
    std::string inviterName;
};

} // namespace QORVX
