#pragma once

#include "devtools/devtools_types.h"
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "platform/stand_in.h"
#include "services/remoteconfig/firebase_remote_config.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {

/// The framework started from a small configuration, with every service of the game registered.
class BridgesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        Velmoran::RegisterFrameworkTypes();
        Velmoran::RegisterDevtoolsTypes();
        RegisterServicesTypes();
        platform::StandIn::SetWindowsShown(false);
        EngineTest::SetUp();
    }
    void TearDown() override {
        Velmoran::Core::Reset();
        FirebaseRemoteConfigWrapper::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
        platform::StandIn::SetWindowsShown(true);
    }

    /// `nodes` are more members of the configuration's object, such as `"appsFlyer": {...}`.
    void Start(std::string_view nodes = {}) {
        StartFrom(fmt::format(R"({{"servicesFacade":{{"initializeCoreAutomatically":false}}{}{}}})",
                              nodes.empty() ? "" : ",", nodes));
    }

    /// Ships `config` as the whole configuration and starts the framework on it, waiting as long as a start of
    /// services that load in the background takes.
    void StartFrom(std::string_view config) {
        const std::string text = Velmoran::WithoutOutsideTimeServers(config);
        WriteContent("Core/config.json", text);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
        Velmoran::Config::ConfigTools::ResetConfigCache();
        Velmoran::Core::Setup();
        std::optional<bool> started;
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 30));
        ASSERT_EQ(started, true);
    }

    /// Stops the framework and the engine and starts both again on the same data folder, as a second run does.
    void Restart(std::string_view nodes = {}) {
        Velmoran::Core::Reset();
        FirebaseRemoteConfigWrapper::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        StartEngine();
        Start(nodes);
    }

    engine::Tracked owner;
};

} // namespace holdvane
