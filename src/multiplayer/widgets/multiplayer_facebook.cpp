/*
 * Keeps a login button's text and colour in step with the social plugin's login state. The state
 * is read whenever the component is enabled and after a successful login, and `SetState` turns it
 * into the look. A press goes through `LoginOrLogOut`, which asks the plugin for the current state
 * and does not trust what the button shows.
 */
#include "multiplayer/widgets/multiplayer_facebook.h"

#include "devtools/testplugins/social_plugins.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "ui/controls/label.h"

namespace holdvane {

namespace {

// Null when the plugin service is not registered, so callers must check; the button then shows the
// logged-out look and a press does nothing.
Velmoran::TestPlugins::Facebook* Social() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins ? &plugins->Social().facebook : nullptr;
}

} // namespace

void MultiplayerFacebook::OnCreate() {
    // Subscribed from creation to destruction, not just while enabled; `OnDestroy` must remove the
    // same handler.
    if (auto* facebook = Social())
        facebook->LoginSuccess.Add(this, &MultiplayerFacebook::LoggedIn);
}

void MultiplayerFacebook::OnDestroy() {
    if (auto* facebook = Social())
        facebook->LoginSuccess.Remove(this, &MultiplayerFacebook::LoggedIn);
}

void MultiplayerFacebook::OnEnable() {
    // Read afresh because only login success is subscribed to: a logout made elsewhere while the
    // button was disabled shows up here.
    const auto* facebook = Social();
    SetState(facebook && facebook->IsLoggedIn());
}

void MultiplayerFacebook::LoggedIn() {
    const auto* facebook = Social();
    SetState(facebook && facebook->IsLoggedIn());
}

void MultiplayerFacebook::SetState(bool loggedIn) {
    if (label)
        label->SetText(loggedIn ? loggedInKey : loggedOutKey);
    if (buttonImage)
        buttonImage->SetColor(loggedIn ? loggedInColor : loggedOutColor);
}

void MultiplayerFacebook::LoginOrLogOut() {
    auto* facebook = Social();
    if (!facebook)
        return;
    if (!facebook->IsLoggedIn()) {
        // The look is left alone, since the login may still fail; `LoggedIn` updates it on
        // success.
        facebook->Login();
        return;
    }
    facebook->Logout();
    // No logout event is listened to, so the look must be changed here.
    SetState(false);
}

void MultiplayerFacebook::Describe(engine::TypeBuilder<MultiplayerFacebook>& type) {
    type.Base<engine::Component>();
    type.Field("buttonImage", &MultiplayerFacebook::buttonImage);
    type.Field("label", &MultiplayerFacebook::label);
    type.Field("loggedInKey", &MultiplayerFacebook::loggedInKey);
    type.Field("loggedOutKey", &MultiplayerFacebook::loggedOutKey);
    type.Field("loggedInColor", &MultiplayerFacebook::loggedInColor);
    type.Field("loggedOutColor", &MultiplayerFacebook::loggedOutColor);
    type.Command("LoginOrLogOut", &MultiplayerFacebook::LoginOrLogOut);
}

} // namespace holdvane
