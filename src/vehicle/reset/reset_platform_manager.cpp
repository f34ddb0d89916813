/*
 * Creates one platform object from a template whenever the match announces a car, and destroys it
 * when that car leaves, pairing the two by view id. Two static events of the match drive both
 * changes, and a lookup only reads the resulting list. Starting claims the shared slot and
 * subscribes; destruction undoes both, so only the manager that claimed the slot hears the events.
 */
#include "vehicle/reset/reset_platform_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/reset/car_reset_platform.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <algorithm>

namespace holdvane {

// Nothing is stored here: `_instance` is set in OnStart, so calls made before that search the
// scene again.
engine::Ref<ResetPlatformManager> ResetPlatformManager::Instance() {
    if (_instance)
        return _instance;
    engine::LogError("FOOOOOT");
    if (const auto found = engine::Scenes::FindComponent<ResetPlatformManager>())
        return found;
    const auto singletons = engine::Scenes::FindWithTag("Singletons");
    engine::SceneObject& made = engine::SceneObject::Create(
        "ResetPlatformManager",
        singletons ? engine::Ref<engine::Transform>(&singletons->GetTransform()) : engine::Ref<engine::Transform>());
    return made.AddComponent<ResetPlatformManager>();
}

void ResetPlatformManager::OnStart() {
    // A later manager switches itself off with `serving` still false, so it never subscribes and
    // the first keeps the slot.
    if (_instance && _instance.Get() != this) {
        SetEnabled(false);
        return;
    }
    _instance = this;
    serving = true;
    MultiplayerInitVoxel::OnNewCarRegistered.Add(this, &ResetPlatformManager::MultiplayerInit_OnNewCarRegistered);
    MultiplayerInitVoxel::OnCarUnregistered.Add(this, &ResetPlatformManager::MultiplayerInit_OnCarUnregistered);
}

void ResetPlatformManager::OnDestroy() {
    // A manager that never claimed the slot has no subscriptions to take back.
    if (!serving)
        return;
    MultiplayerInitVoxel::OnNewCarRegistered.Remove(this, &ResetPlatformManager::MultiplayerInit_OnNewCarRegistered);
    MultiplayerInitVoxel::OnCarUnregistered.Remove(this, &ResetPlatformManager::MultiplayerInit_OnCarUnregistered);
    if (_instance.Get() == this)
        _instance = {};
}

void ResetPlatformManager::MultiplayerInit_OnNewCarRegistered(MultiplayerCarControllerVoxel& car) {
    if (!platformPrefab)
        return;
    engine::SceneObject& copy = engine::Instantiate(*platformPrefab, {.parent = &GetTransform()});
    const auto platform = copy.GetComponent<CarResetPlatform>();
    if (!platform) {
        engine::LogError("The reset platform template {} has no CarResetPlatform", platformPrefab->Name());
        // The copy already hangs under this object, so a template without the component must not
        // leave it there.
        engine::Destroy(&copy);
        return;
    }
    // The view id is the key that both the removal and the lookup compare.
    platform->viewID = car.myID;
    platform->myCar = &car.GetTransform();
    platforms.push_back(platform);
}

void ResetPlatformManager::MultiplayerInit_OnCarUnregistered(MultiplayerCarControllerVoxel& car) {
    // The null test skips platforms whose objects are already gone.
    const auto found = std::find_if(platforms.begin(), platforms.end(),
                                    [&](const auto& platform) { return platform && platform->viewID == car.myID; });
    if (found == platforms.end())
        return;
    // Taken before the erase, which invalidates `found`.
    engine::SceneObject& object = (*found)->Object();
    platforms.erase(found);
    engine::DestroyImmediately(&object);
}

engine::Ref<CarResetPlatform> ResetPlatformManager::GetPlatformByOwnerID(int viewID) const {
    for (const auto& platform : platforms)
        if (platform && platform->viewID == viewID)
            return platform;
    return {};
}

void ResetPlatformManager::Describe(engine::TypeBuilder<ResetPlatformManager>& type) {
    type.Base<engine::Component>();
    type.Field("platformPrefab", &ResetPlatformManager::platformPrefab);
    type.Command("PlatformCount", &ResetPlatformManager::PlatformCount);
}

} // namespace holdvane
