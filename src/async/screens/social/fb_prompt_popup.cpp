/*
 * Counts rounds in a counter held by MultiplayerState and opens a log-in prompt once the
 * configured number is reached. IncrementCounter decides and calls OpenPopup, while both buttons
 * leave through ClosePopup, so the two state flags are cleared whichever way the player answers.
 */
#include "async/screens/social/fb_prompt_popup.h"

#include "async/client/configuration.h"
#include "async/client/facebook_client.h"
#include "async/client/multiplayer_state.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "ui/controls/label.h"

#include <string>

namespace QORVX {

bool FBPromptPopup::IncrementCounter(bool shouldShowPopup) {
    const int every = MultiplayerSettings::randomRoundsToFBPrompt;
    // Returns before the counter is touched, so rounds played while the prompt is off or the
    // player is logged in don't count. A setting of zero or less disables the prompt; without that
    // test every call would reach the threshold.
    if (dontShowFbPrompt || FacebookClient::IsLoggedIn() || every < 1)
        return false;
    const std::int32_t counter = MultiplayerState::FBPromptCounter() + 1;
    MultiplayerState::SetFBPromptCounter(counter);
    // The new count is already stored here, so a due prompt that the caller holds back stays due.
    // With a setting of 3, calls passing false can raise the counter to 3 and 4; the next call
    // passing true opens at 5 and resets it to 0.
    if (counter < every || !shouldShowPopup)
        return false;
    OpenPopup(false);
    MultiplayerState::SetFBPromptCounter(0);
    return true;
}

void FBPromptPopup::OpenPopup(bool fromOutside) {
    Object().SetActive(true);
    popupShown = true;
    openedFromOutside = fromOutside;
    if (avatarNameLabel)
        avatarNameLabel->SetTextDirectly(MultiplayerSettings::fbExclusiveAvatarName.value_or(""));
    if (coinsLabel)
        coinsLabel->SetTextDirectly("+" + std::to_string(MultiplayerSettings::coinsForFBLogin));
}

void FBPromptPopup::ClosePopup() {
    Object().SetActive(false);
    popupShown = false;
    openedFromOutside = false;
}

void FBPromptPopup::CloseButton() {
    ClosePopup();
}

void FBPromptPopup::ConnectButton() {
    ClosePopup();
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    if (plugins && plugins->IsInitialized())
        plugins->Social().facebook.Login();
}

void FBPromptPopup::Describe(engine::TypeBuilder<FBPromptPopup>& type) {
    type.Name("QORVX.FBPromptPopup");
    type.Base<engine::Component>();
    type.Field("dontShowFbPrompt", &FBPromptPopup::dontShowFbPrompt)
        .Field("avatarNameLabel", &FBPromptPopup::avatarNameLabel)
        .Field("coinsLabel", &FBPromptPopup::coinsLabel);
    type.Command("CloseButton", &FBPromptPopup::CloseButton).Command("ConnectButton", &FBPromptPopup::ConnectButton);
}

} // namespace QORVX
