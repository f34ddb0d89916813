#pragma once

#include "engine/scene/component.h"
#include "ui/core/window.h"

namespace engine {
class Text;
class Transform;
} // namespace engine

namespace holdvane {

class ScrollRectSnap;

/// A developer's window shown in place of the lobby when the remote "DEBUG_LOBBY" is true: it shows and switches
/// the lobby's kind of matchmaking ("Simple" or "ELO") and opens the real lobby. The lobby reads its remote
/// parameter again when it shows, so the switch only shows here.
class LobbyDebug : public Velmoran::UI::StandardWindow {
public:
    void UpdateMatchmakingText();
    void SetToSimpleMatchmaking();
    void SetToQORVXMatchmaking();
    void OpenRealLobby();

    engine::Ref<engine::Text> matchmakingType;

    static void Describe(engine::TypeBuilder<LobbyDebug>& type);

protected:
    void OnWillShow() override;
};

/// A page of the help carousel that only a multiplayer menu shows: in a single-player one it waits outside the
/// carousel, hidden, and comes back at its place when the gameplay type is multiplayer.
class MultiplayerHelpPage : public engine::Component {
public:
    engine::Ref<ScrollRectSnap> scroll;
    engine::Ref<engine::Transform> contentParent;
    engine::Ref<engine::Transform> disabledParent;
    /// The page's place among the content's children.
    int sibling = 0;

    static void Describe(engine::TypeBuilder<MultiplayerHelpPage>& type);

protected:
    void OnCreate() override;
};

} // namespace holdvane
