/*
 * Drives the social log-in button and the avatar pictures of a drawing reel. The button reads the
 * log-in state when it is enabled and follows the client's log-in events after that; a press just
 * starts the log-in or log-out.
 */
#include "async/screens/profile/social_widgets.h"

#include "async/client/client.h"
#include "async/screens/common/sound_manager.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/image.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"

namespace QORVX {

namespace {

// Null until the plugin service exists and is initialized. The result points into the service, so
// it is fetched anew for each use and not stored.
Velmoran::TestPlugins::Facebook* SocialNetwork() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? &plugins->Social().facebook : nullptr;
}

} // namespace

void FbButtonControl::OnCreate() {
    Client::FBLoggedIn.Add(this, [this] { SetLoggedIn(true); });
    Client::FBLoggedOut.Add(this, [this] { SetLoggedIn(false); });
}

void FbButtonControl::OnEnable() {
    const auto* social = SocialNetwork();
    // The events tell of changes only, so the present state is read here. Without a plugin the
    // button counts as logged out.
    SetLoggedIn(social && social->IsLoggedIn());
}

void FbButtonControl::SetLoggedIn(bool loggedIn) {
    if (LogIn)
        LogIn->SetActive(!loggedIn);
    if (LogOut)
        LogOut->SetActive(loggedIn);
}

void FbButtonControl::Button() {
    SoundManager::ButtonSound();
    auto* social = SocialNetwork();
    if (!social)
        return;
    // The faces are not switched here: they change once FBLoggedIn or FBLoggedOut reports the
    // result, so a refused log-in leaves them as they were.
    if (social->IsLoggedIn())
        social->Logout();
    else
        social->Login();
}

void FbButtonControl::Describe(engine::TypeBuilder<FbButtonControl>& type) {
    type.Name("QORVX.FbButtonControl");
    type.Base<engine::Component>();
    type.Field("LogIn", &FbButtonControl::LogIn);
    type.Field("LogOut", &FbButtonControl::LogOut);
    type.Command("Button", &FbButtonControl::Button);
}

void AvatarPanel::DisplayValue(const std::shared_ptr<IDrawableEntry>& value) {
    // The cast also gives null for an empty value, which leaves the picture alone too.
    const auto* avatar = dynamic_cast<const AvatarEntry*>(value.get());
    if (avatar && avatarImage)
        avatarImage->SetSprite(avatar->sprite);
}

void AvatarPanel::Describe(engine::TypeBuilder<AvatarPanel>& type) {
    type.Name("QORVX.AvatarPanel");
    type.Base<IDrawingElement>();
    type.Field("avatarImage", &AvatarPanel::avatarImage);
}

} // namespace QORVX
