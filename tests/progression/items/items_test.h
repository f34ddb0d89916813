/*
 * Fixture base that writes a configuration, or takes the shipped one, and starts the engine and
 * framework on it. A derived fixture or test calls Start or StartShipped itself, and
 * InitializeCore after that if it needs the services.
 */
#pragma once

#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "progression/items/modifiable_property_data.h"
#include "support/engine_test.h"

#include <fmt/format.h>

namespace holdvane {

/// The framework started on a configuration with the given modifier kinds (a JSON list's contents).
class ItemsTest : public engine::EngineTest {
protected:
    // Left empty because the configuration has to be written before EngineTest::SetUp runs; the
    // start methods call that one.
    void SetUp() override {}
    void TearDown() override {
        ModifiersDataConfig::Reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    /// On the shipped configuration.
    void StartShipped() {
        RegisterGameTypes();
        EngineTest::SetUp();
        Velmoran::Core::Setup();
    }
    /// Also starts the core services, the localization among them.
    void InitializeCore() {
        std::optional<bool> started;
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        ASSERT_EQ(started, true);
    }
    // The extra nodes are pasted right behind a closed node, so a non-empty text must begin with
    // its own comma.
    void Start(std::string_view modifiers, std::string_view extraNodes = {}) {
        RegisterGameTypes();
        const std::string config = fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "holdvane_modifiersDataConfig": {{"modifiers": [{}]}}{}}})",
                                               modifiers, extraNodes);
        WriteContent("Core/config.json", config);
        // The hash must be taken from exactly the text written above.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
    }
};

} // namespace holdvane
