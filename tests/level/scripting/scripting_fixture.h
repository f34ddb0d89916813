/*
 * Provides the match, the scripted objects and the cars that scripting tests act on. SetUp
 * registers the types, builds one host object with the managers and waits for the level before
 * play starts. Tests then make elements, pass them to Make, and use Find to reach the copies the
 * object really runs, since changing or listening to the originals would have no effect on it.
 * Cars are built from plain colliders and a controller, with no prefab needed.
 */
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/custom_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

/// An action that only reports: it raises its events around no work.
struct ReportAction : CustomAction {
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) override {
        // Both events are raised inside the call, one after the other, so a test can look at its
        // notes straight after triggering this action without running a frame.
        PreApplied.Raise(target);
        PostApplied.Raise(target);
    }
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) override {
        PreCleared.Raise(target);
        PostCleared.Raise(target);
    }
    static void Describe(engine::TypeBuilder<ReportAction>& type) {
        type.Name("Test.ReportAction");
        type.Base<CustomAction>();
    }
};

/// A match in play, and helpers that build scripted objects and cars.
class ScriptingTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Types are registered before any component is added. The base SetUp comes first because
        // the scene objects below need a running engine.
        RegisterGameTypes();
        engine::TypeRegistry::Add<ReportAction>();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        host.AddComponent<GameRulesManager>();
        host.AddComponent<ResetPlatformManager>();
        monitor = host.AddComponent<GameplayMonitor>();
        // The level finishes loading over several frames, so the state is changed to Playing only
        // once that is done. If 5 s are not enough, the assertion leaves this method with the
        // state unchanged.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
    }

    template <class T>
    static std::shared_ptr<T> Element(std::string id) {
        // The id is what triggers and Find use to name an element, so it should be unique among
        // the elements given to one object.
        auto element = std::make_shared<T>();
        element->idKey = std::move(id);
        return element;
    }

    /// A scripted object from its lists, initialized.
    CustomObject& Make(std::string id, std::vector<std::shared_ptr<CustomTrigger>> triggers,
                       std::vector<std::shared_ptr<CustomCondition>> conditions,
                       std::vector<std::shared_ptr<CustomAction>> actions, engine::Vector3 at = engine::Vector3(0)) {
        CustomSpawnSerialized record;
        record.idKey = std::move(id);
        record.position = Velmoran::Float3(at);
        record.customTriggers = std::move(triggers);
        record.customConditions = std::move(conditions);
        record.customActions = std::move(actions);
        engine::SceneObject& object = engine::SceneObject::Create("CustomSpawn");
        CustomObject& custom = object.AddComponent<CustomObject>();
        custom.Deserialize(record);
        // Deserialize only hands over the record. Initialization needs frames, so the object is
        // returned after two of them and its lists can be searched at once.
        RunFrames(2);
        return custom;
    }

    /// The element of that class and id in the object's lists; the object works on copies of what it was given.
    template <class T>
    static std::shared_ptr<T> Find(CustomObject& object, const std::string& id) {
        // The three lists hold different element classes, so each is copied into a vector of the
        // common base to share one loop. An element with the right id but another class is passed
        // over and the search goes on.
        for (const auto& list :
             {std::vector<std::shared_ptr<CustomElement>>(object.customTriggers.begin(), object.customTriggers.end()),
              std::vector<std::shared_ptr<CustomElement>>(object.customConditions.begin(),
                                                          object.customConditions.end()),
              std::vector<std::shared_ptr<CustomElement>>(object.customActions.begin(), object.customActions.end())})
            for (const auto& element : list)
                if (element && element->idKey == id)
                    if (auto typed = std::dynamic_pointer_cast<T>(element))
                        return typed;
        // Callers that dereference the result at once rely on the id and class both being right.
        return nullptr;
    }

    /// A car body with the zone collider that volumes see.
    MultiplayerCarControllerVoxel& Car(engine::Vector3 at, bool gravity = false) {
        auto& object = engine::SceneObject::Create("Car");
        object.SetLayer(engine::Layers::Index("Vehicle"));
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::Rigidbody>().SetUseGravity(gravity);
        object.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
        auto& zone = engine::SceneObject::Create("ZoneCollider");
        zone.SetLayer(engine::Layers::Index("FakeCarCollider"));
        // Keeping the local pose puts the zone at the car's own position wherever the car is.
        // Keeping the world pose would leave it at the origin, where it was created.
        zone.GetTransform().SetParent(object.GetTransform(), engine::Keep::LocalPose);
        zone.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({2, 1, 4});
            box.SetTrigger(true);
        });
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = 0;
        car.entityID = 0;
        car.vehicleType = "vehicle01";
        car.IsLocalPlayersCar = true;
        return car;
    }

    // Set in SetUp from components of the one "Match" object.
    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;
    engine::Ref<GameplayMonitor> monitor;
};

} // namespace holdvane
