/*
 * Gives the input tests their common ground: a fixture that starts the framework from a small
 * configuration, and a device whose readings a test sets. SetUp writes the files before the core
 * starts and then waits until the state service has come to rest. TearDown clears static state
 * left by a test before it takes down the core and the engine. The helpers build controls and
 * players, and inject input with frames run in between so that it is processed. A derived fixture
 * with its own SetUp has to call this one first.
 */
#pragma once

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/io/crypto.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "support/engine_test.h"
#include "ui/input/entity_window.h"
#include "ui/input/input_controll.h"
#include "ui/input/input_manager.h"
#include "ui/input/player_controller.h"
#include "ui/input/player_entities.h"
#include "ui/input/player_input.h"

namespace Velmoran {

/// The framework started with a menu and a gameplay state, each on an empty scene.
class InputTest : public engine::EngineTest {
protected:
    // The size is set here so that it stands before EngineTest::SetUp runs. Positions in the tests
    // rest on it: the screen's centre is (640, 360).
    InputTest() {
        options.width = 1280;
        options.height = 720;
    }
    void SetUp() override {
        holdvane::RegisterGameTypes();
        // The automatic start is off, so that the Initialize call below starts the core and its
        // callback brings the result.
        const std::string config = WithoutOutsideTimeServers(R"({
            "servicesFacade": {"initializeCoreAutomatically": false},
            "states": {"initialState": "menu", "states": [
                {"type": "Velmoran.States.State", "identifier": "menu", "scenes": ["menu"]},
                {"type": "Velmoran.States.State", "identifier": "gameplay", "scenes": ["game"]}]}})");
        WriteContent("Core/config.json", config);
        // The hash is taken of the very string that was written, after WithoutOutsideTimeServers
        // has returned it; a hash of the literal above might not fit the file.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        // The two states name these scenes, so both files have to exist before a state is entered.
        for (const char* scene : {"menu", "game"})
            WriteContent(std::string("Scenes/") + scene + ".scene", R"({"children": []})");
        EngineTest::SetUp();
        Core::Setup();
        // Empty means no answer yet. A start that fails sets false, which ends the wait and is
        // then reported by the check on the value.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        ASSERT_EQ(started, true);
        states = States::StateService::Current();
        ASSERT_TRUE(states);
        ASSERT_TRUE(Settled());
    }
    void TearDown() override {
        EntityWindow::ResetAll();
        PlayerController::ResetAll();
        LocalPlayerData::Reset();
        InputManager::Reset();
        PlayerInput::Reset();
        // Handlers and the flag are static and would carry over into the next test.
        holdvane::GameManager::InstanceInit.Clear();
        holdvane::GameManager::GameplayActive = false;
        // Let go before Core::Reset, so that the fixture does not keep the state service alive
        // past the core.
        states.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // Waits for the end of a switch and for an active state as well, because SwitchTo dereferences
    // Active() right after it.
    [[nodiscard]] bool Settled() {
        return RunUntil([&] { return !states->IsSwitchingState() && states->Active(); });
    }
    // False if the switch does not come to rest or ends in another state. Settled has to stay on
    // the left of the condition, since it guards the dereference.
    [[nodiscard]] bool SwitchTo(std::string_view key) {
        states->SwitchState(key);
        return Settled() && states->Active()->Key() == key;
    }

    /// An overlay canvas of 1280 x 720 units.
    engine::SceneObject& MakeCanvas(std::string name = "Canvas") {
        engine::SceneObject& object = engine::SceneObject::Create(std::move(name));
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::Canvas>();
        return object;
    }
    /// A button whose lower left corner is at (x, y) of the parent's lower left.
    engine::Button& MakeButton(std::string name, engine::Transform& parent, engine::Rect area) {
        engine::SceneObject& object = engine::SceneObject::Create(std::move(name), parent);
        engine::RectTransform& rect = object.AddComponent<engine::RectTransform>();
        // With both anchors in the parent's lower left corner and the pivot in the middle, the
        // anchored position is the centre's offset from that corner: the area {100, 330, 100, 60}
        // puts the centre at (150, 360).
        rect.SetAnchors(engine::Vector2(0), engine::Vector2(0));
        rect.SetPivot(engine::Vector2(0.5f));
        rect.SetSizeDelta(area.Size());
        rect.SetAnchoredPosition(area.Center());
        object.AddComponent<engine::Image>();
        return object.AddComponent<engine::Button>();
    }
    /// The shipped players' object, which makes a player when someone presses a button on a free device.
    PlayerEntities& MakePlayerEntities() {
        return engine::Instantiate(engine::Resources::RequireTemplate("Input/PlayerEntities"))
            .GetOrAddComponent<PlayerEntities>();
    }
    /// The local player, after a press on a new pad of that family, to which it switches.
    PlayerController& UsePad(engine::PadFamily family, int* padId = nullptr) {
        const int pad = engine::InjectedInput::AddPad(family);
        if (padId)
            *padId = pad;
        // Press and release get a frame each, so that both are seen, and the button is up again
        // when the player is returned.
        engine::InjectedInput::PadButton(pad, engine::PadButton::South, true);
        RunFrames(1);
        engine::InjectedInput::PadButton(pad, engine::PadButton::South, false);
        RunFrames(1);
        // One is right for a player who was there before, too: it takes the new pad over instead
        // of being joined by a second player.
        EXPECT_EQ(PlayerController::ControllersCount(), 1);
        return *PlayerController::FirstOrDefault();
    }

    std::shared_ptr<States::StateService> states;
};

/// A controller whose readings a test sets, and which notes the profiles it was given.
class FakeDevice : public IInputDevice {
public:
    std::string Name() const override { return "Fake"; }
    float LeftStickX() const override { return leftStickX; }
    float LeftStickY() const override { return 0; }
    float LeftStickButton() const override { return 0; }
    float RightStickX() const override { return 0; }
    float RightStickY() const override { return 0; }
    float RightStickButton() const override { return 0; }
    float DPadX() const override { return dpadX; }
    float DPadY() const override { return 0; }
    float Action1() const override { return action1; }
    float Action2() const override { return 0; }
    float Action3() const override { return 0; }
    float Action4() const override { return action4; }
    bool Action1WasPressed() const override { return false; }
    bool Action2WasPressed() const override { return false; }
    bool Action3WasPressed() const override { return false; }
    bool Action4WasPressed() const override { return false; }
    float LeftTrigger() const override { return leftTrigger; }
    float RightTrigger() const override { return rightTrigger; }
    float LeftBumper() const override { return leftBumper; }
    float RightBumper() const override { return rightBumper; }
    float Command() const override { return 0; }
    bool CommandWasPressed() const override { return false; }
    // Notes repeated states as well, so a test can tell whether the manager held them back.
    void SetProfileState(ProfileState state) override { profiles.push_back(state); }

    // The readings a test can set; the other getters answer a fixed 0 or false.
    float leftStickX = 0, dpadX = 0, action1 = 0, action4 = 0, leftTrigger = 0, rightTrigger = 0, leftBumper = 0,
          rightBumper = 0;
    std::vector<ProfileState> profiles;
};

} // namespace Velmoran
