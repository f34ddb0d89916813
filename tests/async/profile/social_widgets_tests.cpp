/*
 * Checks that FbButtonControl keeps one of two scene objects active, following SetLoggedIn and
 * then the client's static login events.
 */
#include "async/client/client.h"
#include "async/screens/profile/social_widgets.h"
#include "engine/scene/scene_object.h"
#include "profile_fixture.h"

namespace QORVX {
namespace {

class SocialButtonTest : public ProfileTest {};

TEST_F(SocialButtonTest, TheButtonShowsTheFaceForTheStateTheSocialNetworkLastReported) {
    auto& object = engine::SceneObject::Create("Social");
    auto& logIn = engine::SceneObject::Create("LogIn");
    auto& logOut = engine::SceneObject::Create("LogOut");
    engine::Ref<FbButtonControl> button = object.AddComponent<FbButtonControl>();
    button->LogIn = &logIn;
    button->LogOut = &logOut;
    button->SetLoggedIn(false);
    EXPECT_TRUE(logIn.ActiveSelf());
    EXPECT_FALSE(logOut.ActiveSelf());

    Client::FBLoggedIn.Raise();
    EXPECT_FALSE(logIn.ActiveSelf());
    EXPECT_TRUE(logOut.ActiveSelf());
    Client::FBLoggedOut.Raise();
    EXPECT_TRUE(logIn.ActiveSelf());
    EXPECT_FALSE(logOut.ActiveSelf());

    // Gone, it hears no more.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&object));
    // The event is static and outlives the button. A handler left in it would run for a destroyed
    // component and switch LogIn off, so the face must stay as the last logout left it.
    Client::FBLoggedIn.Raise();
    EXPECT_TRUE(logIn.ActiveSelf());
}

} // namespace
} // namespace QORVX
