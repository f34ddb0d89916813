#pragma once

#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmoran {

/// The framework's life in a test on top of `Base`: ship a configuration, start it as the game does, save
/// everything, and stop it so that the next start begins from nothing.
template <class Base = engine::EngineTest>
class WithFramework : public Base {
protected:
    /// Ships `config` as the configuration tree, with the server time taken from the device.
    void WriteConfig(std::string_view config) {
        const std::string text = WithoutOutsideTimeServers(config);
        this->WriteContent("Core/config.json", text);
        this->WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
    }

    /// Starts every configured service; holds whether the start succeeded, or nothing when it did not end within
    /// `seconds`.
    std::optional<bool> StartFramework(float seconds = 5) {
        Config::ConfigTools::ResetConfigCache();
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        if (!this->RunUntil([&] { return started.has_value(); }, seconds))
            return std::nullopt;
        return started;
    }

    /// Stops the framework if it runs and forgets it, with the cached configuration.
    void StopFramework() {
        if (Core::IsInitialized()) {
            bool stopped = false;
            Core::Deinitialize([&] { stopped = true; });
            EXPECT_TRUE(this->RunUntil([&] { return stopped; }, 5));
        }
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
    }

    /// Saves every container at once, as the game does when it quits; the writes run on real threads.
    [[nodiscard]] bool SaveEverything() {
        bool saved = false;
        Core::Data->SaveAll([&](auto&&...) { saved = true; }, true);
        return this->RunUntilReally([&] { return saved; }, 10);
    }
};

} // namespace Velmoran
