#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {
class SceneObject;
}

namespace holdvane {

class Volume;
struct VoxelState;

/// The editing helper of a scene: the guide planes of the drawing tool's drags, the state that its `State` shape
/// stamps and the values that drawing writes.
class VoxelEditorHelperManager : public engine::Component {
public:
    /// Found in the scene, else made under the "Singletons" object.
    static VoxelEditorHelperManager& Instance();
    static bool Exists();

    /// The child objects "Plane" and "PlaneVertical"; none when the scene did not give them.
    engine::SceneObject* plane();
    engine::SceneObject* planeVertical();

    /// Writes `byteValue` into the voxel.
    static void SetValues(Volume& volume, int x, int y, int z);
    /// Forwards to the modification zone.
    void SelectModZone();

    static inline std::uint8_t byteValue = 1;
    static inline std::uint8_t byteColorValue = 0;

    engine::Ref<Volume> currVolume;
    engine::Ref<engine::Component> currStatesBlueprint;
    bool isPasting = false;
    /// What the `State` shape stamps.
    std::shared_ptr<VoxelState> attachedState;
    /// Outline colours of a blueprint's states; state i in colour i modulo 10.
    static constexpr std::array<engine::Color, 10> colorArray{engine::Color{1, 0.92156863f, 0.015686275f, 1},
                                                              engine::Color{0, 0, 1, 1},
                                                              engine::Color{1, 1, 1, 1},
                                                              engine::Color{0, 0, 0, 1},
                                                              engine::Color{0, 1, 1, 1},
                                                              engine::Color{0.5f, 0.5f, 0.5f, 1},
                                                              engine::Color{0.5f, 0.5f, 0.5f, 1},
                                                              engine::Color{0, 1, 0, 1},
                                                              engine::Color{1, 0, 1, 1},
                                                              engine::Color{1, 0, 0, 1}};

    static void Describe(engine::TypeBuilder<VoxelEditorHelperManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<VoxelEditorHelperManager> _instance;
    engine::Ref<engine::SceneObject> _plane;
    engine::Ref<engine::SceneObject> _planeVertical;
};

} // namespace holdvane
