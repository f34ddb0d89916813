/*
 * Holds two independent menu helpers. The debug window keeps no matchmaking mode of its own: it
 * looks the lobby up by key for each read or switch, changes the mode there and redraws its label
 * from the lobby's answer. The help page settles its place in the carousel once, at creation, from
 * the gameplay type set at that moment.
 */
#include "multiplayer/lobby_debug.h"

#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "match/gameplay_settings.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "multiplayer/automated_lobby.h"

namespace holdvane {

namespace {

// Null without a UI service or when the lookup yields no `AutomatedLobby`; the callers then leave
// the mode and the label as they are.
AutomatedLobby* Lobby() {
    return Velmoran::Core::UI ? dynamic_cast<AutomatedLobby*>(Velmoran::Core::UI->GetWindow(AutomatedLobby::WindowKey))
                              : nullptr;
}

} // namespace

void LobbyDebug::OnWillShow() {
    StandardWindow::OnWillShow();
    UpdateMatchmakingText();
}

void LobbyDebug::UpdateMatchmakingText() {
    // The label is optional, and switching the mode works without it.
    if (!matchmakingType)
        return;
    if (const AutomatedLobby* lobby = Lobby())
        matchmakingType->SetText(lobby->IsSimpleMatchmaking() ? "Simple" : "ELO");
}

void LobbyDebug::SetToSimpleMatchmaking() {
    if (AutomatedLobby* lobby = Lobby()) {
        lobby->SetToSimpleMatchmaking();
        UpdateMatchmakingText();
    }
}

void LobbyDebug::SetToQORVXMatchmaking() {
    if (AutomatedLobby* lobby = Lobby()) {
        lobby->SetToQORVXMatchmaking();
        UpdateMatchmakingText();
    }
}

void LobbyDebug::OpenRealLobby() {
    HideWithoutTransition();
    if (Velmoran::Core::UI)
        Velmoran::Core::UI->ShowWindow(AutomatedLobby::WindowKey);
}

void LobbyDebug::Describe(engine::TypeBuilder<LobbyDebug>& type) {
    type.Name("Holdvane.Multiplayer.LobbyDebug");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("matchmakingType", &LobbyDebug::matchmakingType);
    type.Command("SetToSimpleMatchmaking", &LobbyDebug::SetToSimpleMatchmaking);
    type.Command("SetToQORVXMatchmaking", &LobbyDebug::SetToQORVXMatchmaking);
    type.Command("OpenRealLobby", &LobbyDebug::OpenRealLobby);
}

void MultiplayerHelpPage::OnCreate() {
    engine::Transform& page = GetTransform();
    if (GameplaySettings::GameplayType.Value() == GameplayType::Multiplayer) {
        // A page already under the content keeps its place and active state.
        if (contentParent && page.Parent() == contentParent) {
            if (scroll)
                scroll->RebuildSnap();
            return;
        }
        if (contentParent) {
            page.SetParent(contentParent, engine::Keep::LocalPose);
            // Set after the new parent, because the index counts among that parent's children.
            page.SetSiblingIndex(sibling);
        }
        Object().SetActive(true);
    } else {
        // Without a parent to wait under, the page stays where it is and is only hidden.
        if (disabledParent)
            page.SetParent(disabledParent, engine::Keep::LocalPose);
        Object().SetActive(false);
    }
    // Runs last, once the page's parent and active state are settled.
    if (scroll)
        scroll->RebuildSnap();
}

void MultiplayerHelpPage::Describe(engine::TypeBuilder<MultiplayerHelpPage>& type) {
    type.Name("Holdvane.Multiplayer.MultiplayerHelpPage");
    type.Base<engine::Component>();
    type.Field("scroll", &MultiplayerHelpPage::scroll);
    type.Field("contentParent", &MultiplayerHelpPage::contentParent);
    type.Field("disabledParent", &MultiplayerHelpPage::disabledParent);
    type.Field("sibling", &MultiplayerHelpPage::sibling);
}

} // namespace holdvane
