#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

/// Every few rounds, asks a player who is not on the social network to connect, for coins and an avatar of its own.
class FBPromptPopup : public engine::Component {
public:
    /// Counts one round; on every `randomRoundsToFBPrompt`-th, while allowed and logged out, opens the popup (when
    /// asked to) and starts counting again. True when it opened.
    bool IncrementCounter(bool shouldShowPopup);
    void OpenPopup(bool fromOutside);
    void ClosePopup();
    void CloseButton();
    /// Closes, then starts the social network's log-in.
    void ConnectButton();

    /// Off by default: the prompt is allowed only where a game turns it on.
    bool dontShowFbPrompt = true;
    bool popupShown = false;
    bool openedFromOutside = false;
    engine::Ref<Velmoran::UI::Label> avatarNameLabel;
    engine::Ref<Velmoran::UI::Label> coinsLabel;

    static void Describe(engine::TypeBuilder<FBPromptPopup>& type);
};

} // namespace QORVX
