/*
 * Checks the input manager from its first use to its effect on others: the settings it loads, the
 * profile it passes to the connected devices, and the button wrappers that go on and off with
 * them. Fake devices are put straight into the list that ConnectedDevices returns by reference,
 * and they note the profiles they are given, so the order of changes can be read from those notes.
 * State switches run through the started framework, while window events are made by calling the
 * binding's functions. The manager is static, so the fixture's teardown resets it between tests.
 */
#include "input_test.h"
#include "ui/input/controller_controls.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using ::testing::ElementsAre;

class InputManagerTest : public InputTest {};

TEST_F(InputManagerTest, FirstUseLoadsTheShippedSettingsAndReportsNoActiveDevice) {
    int raised = 0;
    engine::Tracked watcher;
    // The handler goes in before the manager's first use, because the single report comes out of
    // the calls below.
    InputManager::ActiveDeviceChanged.Add(&watcher, [&](const std::shared_ptr<IInputDevice>& device) {
        EXPECT_FALSE(device);
        ++raised;
    });
    EXPECT_FALSE(InputManager::ActiveDevice());
    ASSERT_TRUE(InputManager::Instance().Settings());
    EXPECT_TRUE(InputManager::Instance().Settings()->deviceProfileSettings.customDeviceProfiles.empty());
    InputManager::ConnectedDevices();
    EXPECT_EQ(raised, 1) << "the manager is made once";
    EXPECT_EQ(InputManager::InputMode(), InputMode::Everything);
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu);
}

TEST_F(InputManagerTest, ReadsItsSettingsAsset) {
    // Written before the first use of the manager, which is when the settings are read. The
    // profile entry gives no enabled flag, so the check for true below covers the default.
    WriteContent("Configuration/InputManager/InputManagerSettings.asset", R"({"$type": "Velmoran.InputManagerSettings",
        "deviceProfileSettings": {"customDeviceProfiles": [{"profileClassName": "Arcade"}]},
        "lanContollerSettings": {"serverSettings": {"maxConnectedClients": 4}}})");
    const auto settings = InputManager::Instance().Settings();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->deviceProfileSettings.customDeviceProfiles.size(), 1u);
    EXPECT_TRUE(settings->deviceProfileSettings.customDeviceProfiles[0].enabled);
    EXPECT_EQ(settings->lanContollerSettings.serverSettings.maxConnectedClients, 4);
    RunFrames(2);
}

TEST_F(InputManagerTest, ProfilesReachTheDevicesOnlyOnARealChange) {
    auto first = std::make_shared<FakeDevice>(), second = std::make_shared<FakeDevice>();
    InputManager::ConnectedDevices() = {first, second};
    // The profile is Menu from the start, so this call and the second Gameplay change nothing:
    // four calls leave two notes.
    InputManager::SetProfileState(ProfileState::Menu);
    InputManager::SetProfileState(ProfileState::Gameplay);
    InputManager::SetProfileState(ProfileState::Gameplay);
    InputManager::SetProfileState(ProfileState::Menu);
    EXPECT_THAT(first->profiles, ElementsAre(ProfileState::Gameplay, ProfileState::Menu));
    EXPECT_EQ(second->profiles, first->profiles);
}

TEST_F(InputManagerTest, TheAppStateAndTheWindowsOfAMatchChooseTheProfile) {
    auto pad = std::make_shared<FakeDevice>();
    InputManager::ConnectedDevices() = {pad};
    // Set by hand, because entering a match leaves the profile alone; without it the return to the
    // menu would have nothing to change.
    InputManager::SetProfileState(ProfileState::Gameplay);

    ASSERT_TRUE(SwitchTo("gameplay"));
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Gameplay) << "entering a match switches nothing";
    ASSERT_TRUE(SwitchTo("menu"));
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu);

    ASSERT_TRUE(SwitchTo("gameplay"));
    engine::SceneObject& object = engine::SceneObject::Create("Match");
    holdvane::GameManager& match = object.AddComponent<holdvane::GameManager>();
    // When the last window hides, the binding looks at the match's state, so the match is put into
    // Playing before the window events begin.
    match.SetState(holdvane::GameState::Playing);
    InputManager::SetProfileState(ProfileState::Gameplay);

    InputManagerBinding::OnWindowWillShow();
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu) << "a window opens during the match";
    // The argument says whether windows remain in the history: true keeps Menu, false lets the
    // match's state decide.
    InputManagerBinding::OnWindowHidden(true);
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu) << "another window is still in the history";
    InputManagerBinding::OnWindowHidden(false);
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Gameplay);

    InputManagerBinding::OnWindowWillShow();
    match.SetState(holdvane::GameState::EndGameScreen);
    InputManagerBinding::OnWindowHidden(false);
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu) << "the match is over";
    // In order: Gameplay by hand, Menu from the state switch, Gameplay by hand, Menu for the
    // window, Gameplay when the last one hides, Menu for the next window. The final hide adds no
    // note, since the profile is Menu already.
    EXPECT_THAT(pad->profiles, ElementsAre(ProfileState::Gameplay, ProfileState::Menu, ProfileState::Gameplay,
                                           ProfileState::Menu, ProfileState::Gameplay, ProfileState::Menu));
}

TEST_F(InputManagerTest, TheBindingFollowsTheServicesAfterARestart) {
    auto pad = std::make_shared<FakeDevice>();
    InputManager::ConnectedDevices() = {pad};
    bool restarted = false;
    // The new start is made from the callback of the shutdown, so the two cannot overlap.
    Core::Deinitialize([&] { Core::Initialize([&](bool) { restarted = true; }); });
    ASSERT_TRUE(RunUntil([&] { return restarted; }));
    // Settled and SwitchTo go through this pointer, and it still holds the service from before the
    // restart, so it is fetched again before either is used.
    states = States::StateService::Current();
    ASSERT_TRUE(Settled());
    InputManager::SetProfileState(ProfileState::Gameplay);
    ASSERT_TRUE(SwitchTo("gameplay"));
    ASSERT_TRUE(SwitchTo("menu"));
    EXPECT_EQ(InputManager::CurrentProfileState(), ProfileState::Menu) << "the new state service is followed";
}

TEST_F(InputManagerTest, ButtonWrappersFollowTheConnectedControllers) {
    engine::SceneObject& object = engine::SceneObject::Create("Controller buttons");
    const std::vector<engine::Component*> wrappers{&object.AddComponent<ControllerMenuButtonWrapper>(),
                                                   &object.AddComponent<ControllerGearShiftWrapper>(),
                                                   &object.AddComponent<ControllerFreeMoveCamWrapper>()};
    const auto enabled = [&] {
        std::vector<bool> states;
        for (engine::Component* wrapper : wrappers)
            states.push_back(wrapper->Enabled());
        return states;
    };
    // Switched off first, so that the true values below can come from the connect report alone.
    for (engine::Component* wrapper : wrappers)
        wrapper->SetEnabled(false);
    auto first = std::make_shared<FakeDevice>(), second = std::make_shared<FakeDevice>();

    InputManager::ConnectedDevices().push_back(first);
    InputManager::OnDeviceConnected(first);
    EXPECT_THAT(enabled(), ElementsAre(true, true, true)) << "the menu button, the gear shift and the camera stick";
    InputManager::ConnectedDevices().push_back(second);
    InputManager::OnDeviceConnected(second);
    // The list is changed before the report here as well. It still holds the second device, so the
    // wrappers stay on; they go off at the report that finds the list empty.
    std::erase(InputManager::ConnectedDevices(), first);
    InputManager::OnDeviceDisconnected(first);
    EXPECT_THAT(enabled(), ElementsAre(true, true, true)) << "one is left";
    InputManager::ConnectedDevices().clear();
    InputManager::OnDeviceDisconnected(second);
    EXPECT_THAT(enabled(), ElementsAre(false, false, false));
}

} // namespace
} // namespace Velmoran
