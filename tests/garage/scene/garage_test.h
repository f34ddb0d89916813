#pragma once

#include "app/agents/application_initialization.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/modules/delayed_core_module.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "store/store_test.h"
#include "ui/service/ui_service.h"
#include "ui/ui_types.h"

#include <fmt/format.h>

namespace holdvane {

/// The framework with the store, three configured cars of which two have display templates, and the UI service; a
/// garage scene made on request. The third car, "Prototype", has no display template in the shipped content either,
/// so it stays without one whatever types an earlier test of the process registered.
class GarageTest : public StoreTest {
protected:
    GarageTest() {
        nodes = FeatureSet() + WheelContainers() + R"("UI": {"mainCanvas": {"renderMode": 0},
                   "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}},
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins", "initialCount": 100}],
                      "items": [{"itemID": "vehicle01", "costs": [{"currencyID": "Coins", "amount": 50}]},
                                {"itemID": "vehicle02"}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "StarterCoupe"},
                {"id": "Roadster", "vehicleStoreItemKey": "vehicle01"}, {"id": "Prototype", "vehicleStoreItemKey": "vehicle02"}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]})";
    }
    void SetUp() override {
        Velmoran::RegisterUiTypes();
        for (const char* id : {"StarterCoupe", "Roadster"})
            WriteContent(fmt::format("Prefabs/GarageVehicles/{}.template", id), fmt::format(R"({{"name": "{0}",
                "components": {{"GarageVehicle": {{"vehicleType": "{0}", "garageCameraOffset": [0, 0, 1], "wheels": ["@Wheel"]}}}},
                "children": [{{"name": "Body", "components": {{"MeshRenderer": {{"mesh": "Builtin/Cube"}}}},
                               "children": [{{"name": "Marker", "components": {{"GarageModelPosition": {{}}}}}}]}},
                             {{"name": "Wheel", "position": [1, 0.36, 1], "children": [{{"name": "Pivot", "children": [
                                 {{"name": "Tyre", "components": {{"MeshRenderer": {{"mesh": "Builtin/Cube"}}}}}}]}}]}}]}})",
                                                                                            id));
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
    }

    /// The garage's camera, platform and manager with its car list, as the garage scene holds them, made once the
    /// game's start-up has finished, as the menu loads it.
    GarageManager& MakeGarage() {
        ApplicationInitialization::Instance();
        for (int frame = 0; frame < 10 && !ApplicationInitialization::IsInitialized(); ++frame)
            RunFrames();
        engine::SceneObject& camera = engine::SceneObject::Create("Garage Camera");
        camera.GetTransform().SetPosition({0, 2, -6});
        engine::SceneObject& platform = engine::SceneObject::Create("Turntable");
        engine::SceneObject& garage = engine::SceneObject::Create("Garage");
        garage.AddComponent<GarageVehiclesList>();
        return garage.AddComponent<GarageManager>([&](GarageManager& manager) {
            manager.garageCamera = camera;
            manager.carPlatform = platform.GetTransform();
        });
    }
    static GarageVehiclesList& List() { return *GarageVehiclesList::Instance(); }
};

} // namespace holdvane
