#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarResetPlatform;
class MultiplayerCarControllerVoxel;

/// Keeps one reset platform for each car of the match, made when the car joins the match's registry and destroyed
/// when it leaves. The car reset shows a car's platform under it at the spawn point. Only the first manager of a
/// scene serves.
class ResetPlatformManager : public engine::Component {
public:
    /// The manager that serves; found or made (under "Singletons") when none is set, which is logged.
    static engine::Ref<ResetPlatformManager> Instance();
    /// The platform of the car with that view id; null when it has none.
    engine::Ref<CarResetPlatform> GetPlatformByOwnerID(int viewID) const;
    int PlatformCount() const { return static_cast<int>(platforms.size()); }

    /// The platform template; it carries a `CarResetPlatform`.
    engine::Ref<engine::SceneObject> platformPrefab;

    static void Describe(engine::TypeBuilder<ResetPlatformManager>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void MultiplayerInit_OnNewCarRegistered(MultiplayerCarControllerVoxel& car);
    void MultiplayerInit_OnCarUnregistered(MultiplayerCarControllerVoxel& car);

    std::vector<engine::Ref<CarResetPlatform>> platforms;
    bool serving = false;
    static inline engine::Ref<ResetPlatformManager> _instance;
};

} // namespace holdvane
