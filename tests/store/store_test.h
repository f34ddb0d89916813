#pragma once

#include "data/data_types.h"
#include "data/service/data_service_interface.h"
#include "devtools/devtools_types.h"
#include "engine/io/crypto.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "garage/garage_types.h"
#include "progression/progression_types.h"
#include "services/services_types.h"
#include "store/store_service_interface.h"
#include "store/store_types.h"
#include "store/video_skip_time.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace holdvane {

/// Every feature flag off but the store.
inline std::string FeatureSet() {
    std::string flags;
    for (std::string_view id : {"Debug",
                                "Testing",
                                "Analytics",
                                "Leaderboards",
                                "Store",
                                "InstantCrate",
                                "ADS/Interstitial",
                                "ADS/Video",
                                "ADS/Banner",
                                "ADS/VideoRewardForFree",
                                "IAPS/Consumable",
                                "IAPS/NonConsumable",
                                "QORVX",
                                "Consent",
                                "Redeem",
                                "Vibrations",
                                "InstantBattleEvent",
                                "LowMemory",
                                "ValidateConnection",
                                "Premium",
                                "AutoXmas",
                                "MinimalUI",
                                "UIBlur",
                                "Demo",
                                "EarlyDeathSkip",
                                "EndPrizesV2",
                                "TutorialV2"})
        flags += fmt::format(R"({}{{"ID": "{}", "DefaultValue": {}, "DefaultValueInEditor": {}}})",
                             flags.empty() ? "" : ", ", id, id == "Store", id == "Store");
    return fmt::format(R"("battleGame_FeatureSet": {{"Predefined": [{}]}}, )", flags);
}

/// The shipped wheel and hub models, whose first ones every car wears from the start, and two wheel kinds:
/// "Street" with two grip stages (100 coins and 1 star, 200 coins only) and "Offroad" without stages.
inline std::string WheelContainers() {
    return R"("holdvane_wheelData": {"wheelData": [
                  {"ID": "Street", "MeshID": "Street", "gripBaseValue": 0.1, "gripUpgrades": [
                      {"statIncrease": 0.2, "SoftCurrencyPrice": 100, "HardCurrencyPrice": 1, "UpgradeCurrencyPrice": 0},
                      {"statIncrease": 0.2, "SoftCurrencyPrice": 200, "HardCurrencyPrice": 0, "UpgradeCurrencyPrice": 0}]},
                  {"ID": "Offroad", "MeshID": "Offroad"}]},
              "holdvane_wheelDataConfigContainer": {"DefaultConfig": "Wheels", "DefaultItem": "Street",
                  "references": ["Items/Wheels"]},
              "holdvane_wheelHubDataConfigContainer": {"DefaultConfig": "Hubs", "DefaultItem": "Disc",
                  "references": ["Items/WheelHubs"]}, )";
}

/// The framework with the data service on a data folder that survives restarts, and the store. A derived fixture
/// sets `nodes` in its constructor: the configuration nodes beside "data", as JSON members.
class StoreTest : public Velmoran::WithFramework<> {
protected:
    void SetUp() override {
        Velmoran::RegisterFrameworkTypes();
        Velmoran::RegisterDataTypes();
        Velmoran::RegisterDevtoolsTypes();
        RegisterServicesTypes();
        RegisterStoreTypes();
        RegisterProgressionTypes();
        RegisterGarageTypes();
        // Each test is a start of the game: the modules wait for the start-up state's release again.
        Velmoran::DelayedCoreModule::ResetForRestart();
        WithFramework::SetUp();
        Start();
    }
    void TearDown() override {
        Stop();
        WithFramework::TearDown();
    }

    void Start() {
        const std::string config = Velmoran::WithoutOutsideTimeServers(fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "data": {}, {}}})", data, nodes));
        WriteConfig(config);
        ASSERT_EQ(StartFramework(), true);
        ASSERT_TRUE(RunUntil([&] { return Velmoran::Core::Data->IsContainerInitialized("Local"); }, 5));
        ASSERT_TRUE(Velmoran::Core::Store);
    }
    void Stop() {
        StopFramework();
        VideoSkipTime::Reset();
    }
    void Restart() {
        ASSERT_TRUE(SaveEverything());
        Stop();
        StartEngine();
        Start();
    }

    Velmoran::IStoreService& Store() { return *Velmoran::Core::Store; }

    /// Owns the test's handlers.
    engine::Tracked listener;
    std::string nodes;
    /// The "data" node: one container, "Local", over the preferences store.
    std::string data = R"({"defaultDataContainerKey": "Local", "dataContainers": [{"key": "Local",
        "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
        "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]})";
};

} // namespace holdvane
