#pragma once

#include "data/controllers/data_container_controller.h"
#include "data/data_types.h"
#include "data/service/data_service.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <optional>
#include <string>

namespace Velmoran::Data {

/// A local container "Local" (identifier 0) with the given extra settings, beside the default internal one.
inline std::string LocalContainer(std::string_view settings = "") {
    return fmt::format(R"({{"key": "Local", "uniqueDataIdentifier": "0"{}{}, "dataContainerDefinitionHistory": [{{
        "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}}]}})",
                       settings.empty() ? "" : ", ", settings);
}

/// The framework with the data service over the engine's preferences, on a data folder that survives restarts.
class DataTest : public WithFramework<> {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterDataTypes();
        // The cloud save starts with every framework and needs the games service.
        holdvane::RegisterServicesTypes();
        WithFramework::SetUp();
    }
    void TearDown() override {
        Stop();
        WithFramework::TearDown();
    }

    /// Starts the framework with this "data" node and waits for every container.
    void Start(std::string dataNode) {
        node = std::move(dataNode);
        WriteConfig(fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "data": {}}})", node));
        ASSERT_TRUE(StartFramework());
        ASSERT_TRUE(Service());
        EXPECT_TRUE(RunUntil(
            [&] {
                for (const auto& [key, controller] : Service()->Controllers().Controllers())
                    if (controller->IsInitializing())
                        return false;
                return true;
            },
            5));
    }
    void Stop() { StopFramework(); }
    /// As a new process on the same data folder: the engine, its preferences and the framework start again.
    void Restart() {
        Stop();
        StartEngine();
        Start(node);
    }

    /// Waits for the framework that a profile switch or a clear restarts.
    [[nodiscard]] bool Restarted() {
        const engine::Ref<DataService> before(Service());
        return RunUntilReally(
            [&] { return !before && Core::IsInitialized() && Service() && Service()->IsContainerInitialized("Local"); },
            5);
    }

    DataService* Service() const { return dynamic_cast<DataService*>(Core::Data.get()); }
    engine::Preferences& Store() { return engine::Preferences::Shared(); }

    /// Saves a container and waits for its result.
    DataOperationResult Saved(const std::string& container, bool immediate = false) {
        std::optional<DataOperationResult> result;
        Core::Data->Save(
            container, [&](const std::string&, const DataOperationResult& r) { result = r; }, immediate);
        EXPECT_TRUE(RunUntilReally([&] { return result.has_value(); }, 5));
        return result.value_or(DataOperationResult(false));
    }

    std::string node;
};

} // namespace Velmoran::Data
