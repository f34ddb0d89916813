#pragma once

#include "app/states/init_state.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <string>

namespace holdvane {

/// The game as the player launches it (`LaunchGame`), on the shipped configuration and content; each test starts
/// from a framework and a start-up that never ran.
class LaunchedGameTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        EngineTest::TearDown();
    }
    /// The identifier of the active app state; "none" before there is one.
    std::string ActiveKey() const {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        return states && states->Active() ? states->Active()->Identifier : "none";
    }
};

} // namespace holdvane
