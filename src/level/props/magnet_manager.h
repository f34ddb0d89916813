#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class MagnetObject;
class MaterialManager;
class SpawnManager;
class Volume;

/// Makes a voxel object seem to assemble itself: when it starts, every solid voxel gets a loose brick from the scene's
/// brick pool that starts far below at a random spot and is drawn into its place frame by frame. It changes no voxel.
class MagnetManager : public engine::Component {
public:
    void SpawnAnchors();
    void PrepareMagnets();

    /// One per solid voxel, x outermost, then y, then z.
    std::vector<engine::Ref<engine::Transform>> anchors;
    std::vector<std::uint8_t> colors;
    engine::Ref<Volume> volume;
    engine::Ref<engine::SceneObject> anchorHolder;
    engine::Ref<engine::SceneObject> brick;
    engine::Ref<SpawnManager> cubeManager;
    engine::Ref<MaterialManager> materialManager;
    engine::Ref<MagnetObject> magnet;
    /// Bricks also turn toward their anchor's orientation.
    bool slerp = false;
    /// Bricks spin about their own forward axis.
    bool rotate = false;

    static void Describe(engine::TypeBuilder<MagnetManager>& type);

protected:
    void OnStart() override;
};

/// A brick drawn into its anchor: each frame it keeps `magnetValue` of its offset.
class MagnetObject : public engine::Component {
public:
    void DoMagnet();

    bool magnetActive = false;
    float magnetValue = 0.98f;
    int rotationSpeed = 0; ///< degrees per frame
    engine::Ref<MagnetManager> myManager;

    static void Describe(engine::TypeBuilder<MagnetObject>& type);

protected:
    void OnFrame() override {
        if (magnetActive)
            DoMagnet();
    }
};

} // namespace holdvane
