#pragma once

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Mesh;
}

namespace holdvane {

/// A pickup's claim on a slot of the pickup drawer.
class PowerUpVisualHandler {
public:
    explicit PowerUpVisualHandler(int slot) : index(slot) {}
    int index;
};

/// Draws every power-up pickup of the level in one instanced call: each grows in over half a second, bobs 3.5
/// units above its anchor by one unit either way, turns once every 10 s, fades out between 300 and 350 units from
/// the camera and is left out beyond that or behind the view; a released one swells a little and shrinks away in a
/// quarter second. Slots are handed out as a ring, so the 1001st pickup takes over the first slot.
class PowerUpProcessor : public engine::Component {
public:
    enum SlotState : std::uint8_t { Free = 0, Growing = 1, Shown = 2, Shrinking = 3 };

    static engine::Ref<PowerUpProcessor> Instance() { return instance; }
    static constexpr int objectCount = 1000;

    std::shared_ptr<PowerUpVisualHandler> GetVisualHandler(engine::Ref<engine::Transform> transform,
                                                           const engine::Color& color, const engine::Vector4& uv);
    void ReleaseHandler(const std::shared_ptr<PowerUpVisualHandler>& handler);
    /// A new level: the ring starts again at slot 0.
    void Reset();

    /// One slot's matrix for a frame: its state and progress step on. `step` and `time` are the job's, already
    /// scaled; `spin` the shared turn.
    static engine::Matrix4 AnimateSlot(SlotState& state, float& progress, const engine::Vector3& position,
                                       const engine::Quaternion& rotation, float phase, float step, float time,
                                       const engine::Quaternion& spin, const engine::Vector3& cameraPosition,
                                       const engine::Vector3& cameraForward);
    /// x² (2.70158 x - 1.70158): dips below 0 before it rises to 1.
    static float BackIn(float x);

    const engine::Matrix4& Matrix(int slot) const { return renderMatrixArray[static_cast<std::size_t>(slot)]; }
    SlotState State(int slot) const { return static_cast<SlotState>(active[static_cast<std::size_t>(slot)]); }
    /// The colour and the icon's atlas rectangle that a slot is drawn with.
    const engine::Vector4& SlotColor(int slot) const { return colors[static_cast<std::size_t>(slot)]; }
    const engine::Vector4& SlotUV(int slot) const { return uvs[static_cast<std::size_t>(slot)]; }
    int HighestActive() const { return highestActiveCache; }

    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;

    static constexpr float cullDistance = 350; ///< m
    static constexpr float fadeDistance = 300; ///< m, where the fade begins
    static constexpr float coneDot = -0.3f;    ///< of the view direction and the way back to the camera
    static constexpr float drawnSize = 4;      ///< m, the full size
    static constexpr float hoverHeight = 3.5f; ///< m above the anchor
    static constexpr float spinPeriod = 10;    ///< s of game time a turn

    static void Describe(engine::TypeBuilder<PowerUpProcessor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    bool StepData();
    void Draw();

    static inline engine::Ref<PowerUpProcessor> instance;

    std::vector<engine::Vector3> positions;
    std::vector<engine::Quaternion> rotations;
    std::vector<float> scales;
    std::vector<float> spawnTime;
    std::vector<std::uint8_t> active;
    std::vector<engine::Matrix4> renderMatrixArray;
    std::vector<std::shared_ptr<PowerUpVisualHandler>> handlers;
    std::vector<engine::Ref<engine::Transform>> transforms;
    std::vector<engine::Vector4> colors;
    std::vector<engine::Vector4> uvs;
    engine::MaterialPropertyBlock matProps;
    bool propsDirty = false;
    int layer = 0;
    int lastSpawnIndex = -1;
    int highestActiveCache = 0;
    int highestActiveValue = 0;
};

/// A field of 32 x 32 flattened cloud puffs over the arena whose sizes follow a slowly drifting noise field.
class CloudProcessor : public engine::Component {
public:
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
    int xSize = 32;
    int zSize = 32;
    float noiseThreshold = 0.3f; ///< below it a cell has no cloud
    float spread = 32;           ///< m between cells
    float scale = 96;            ///< m, a puff's width at full noise
    float timeMulti = 0.1f;      ///< drift of the noise field per second
    float noiseXScale = 0.1f;
    float noiseZScale = 0.2f;

    /// One cell's matrix; `noise` is the field's value there, from -1 to 1.
    engine::Matrix4 CellMatrix(const engine::Vector3& point, float noise, const engine::Vector3& cameraPosition,
                               const engine::Vector3& cameraForward) const;
    const std::vector<engine::Matrix4>& Matrices() const { return renderMatrixArray; }

    static constexpr float cullDistance = 650; ///< m
    static constexpr float fadeDistance = 600; ///< m

    static void Describe(engine::TypeBuilder<CloudProcessor>& type);

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    int count = 0;
    int layer = 0;
    std::vector<engine::Vector2> positions;
    std::vector<engine::Matrix4> renderMatrixArray;
    engine::MaterialPropertyBlock tint;
};

} // namespace holdvane
