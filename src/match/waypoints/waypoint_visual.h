#pragma once

#include "engine/core/ref.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class ParticleSystem;
class Renderer;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class SpawnManager;

/// How a waypoint shows itself: the waypoint moves its visibility from 0 (hidden) to 1 (the active waypoint) and
/// may animate a size with each fade. Each kind maps size, visibility and colour onto its own parts.
class WaypointVisual : public engine::Component {
public:
    /// The extent in world units.
    virtual engine::Vector3 Size() const = 0;
    virtual void SetSize(const engine::Vector3& size) = 0;
    virtual engine::Vector3 Position() const;
    virtual void SetPosition(const engine::Vector3& position);
    /// Puts the visual exactly at the position, with none of the offset that its kind may add.
    void PlaceAt(const engine::Vector3& position);
    virtual float Visibility() const { return visibility; }
    virtual void SetVisibility(float value);
    /// The visual's object is active.
    virtual bool VisualEnabled() const;
    virtual void SetVisualEnabled(bool enabled);
    virtual engine::Color Color() const { return color; }
    virtual void SetColor(const engine::Color& value) { color = value; }
    virtual engine::Color DefaultColor() const { return defaultColor; }
    /// Remembers the animated size at the start of a fade.
    virtual void StoreCurrentSize() {}
    /// The size at the end of a fade to that visibility.
    virtual void SetTargetSize(float) {}
    /// Places the animated size at a fraction of the fade.
    virtual void AnimateSize(float) {}

    engine::Color defaultColor{0, 0, 0, 0};
    float visibility = 1;
    engine::Color color{0, 0, 0, 0};

    static void Describe(engine::TypeBuilder<WaypointVisual>& type);
};

/// A marker whose renderers are tinted: visibility scales the alpha of one colour property of its own copies of
/// their materials. At full visibility a ring may add a highlight from a pool shared by all visuals.
class ParticleWaypointVisual : public WaypointVisual {
public:
    engine::Vector3 Size() const override;
    void SetSize(const engine::Vector3& size) override;
    void SetPosition(const engine::Vector3& position) override;
    void SetVisibility(float value) override;
    void SetColor(const engine::Color& value) override;
    void SetHighlight(bool active);
    /// The re-tint of `SetColor`.
    void SetParticleColor(const engine::Color& value);

    std::vector<engine::Ref<engine::Renderer>> renderers;
    bool allowColorChanges = false;
    std::string materialColorPorperty = "_TintColor";
    std::string highlightPath = "CarGame/Particles/VoxelVFX/PositionHighlight";
    engine::Ref<engine::SceneObject> highlightInstance;

    static void Describe(engine::TypeBuilder<ParticleWaypointVisual>& type);

protected:
    void OnCreate() override;
    virtual void InitMaterials();
    virtual void SetParticleVisibility(float v);
    /// The tint recorded for a renderer's material copy; none for a renderer without one.
    const engine::Color* RecordedColor(const engine::Renderer& renderer) const;

    /// World bounds of the renderers at scale 1.
    engine::Bounds startingBounds;
    /// The tint of each material copy at creation.
    std::map<const engine::Material*, engine::Color> defaultColors;

    /// Scale 1, the bounds measured and the materials copied: the creation of every tinted marker, without the
    /// highlight pool.
    void PrepareMarker();

    static inline engine::Ref<SpawnManager> highlightPool;
};

/// A rectangle of tiles round the footprint `Size` (x wide, z deep): four corners and four stretched sides.
class FrameVisual : public ParticleWaypointVisual {
public:
    engine::Vector3 Size() const override { return size; }
    void SetSize(const engine::Vector3& value) override;
    void SetPosition(const engine::Vector3& position) override { PlaceAt(position); }
    void SetVisualEnabled(bool enabled) override;
    virtual void SetupFrame();

    engine::Ref<engine::SceneObject> frameSide;
    engine::Ref<engine::SceneObject> frameCorner;
    /// The tiles made so far, by slot.
    std::vector<engine::Ref<engine::SceneObject>> frameObjects;

    static void Describe(engine::TypeBuilder<FrameVisual>& type);

protected:
    void OnCreate() override;
    /// Lays out one tile in its slot: made on first use, placed, turned about the vertical by `turn` degrees and
    /// stretched to the lengths given (0 keeps the tile's own).
    void PlaceTile(std::size_t slot, const char* name, const engine::Ref<engine::SceneObject>& original,
                   const engine::Vector3& position, float lengthX, float lengthZ, float turn);

    engine::Vector3 size{0};
    engine::Bounds cornerBounds;
    std::vector<engine::Ref<engine::Renderer>> frameRenderers;
};

/// The frame's four sides without corners; setting its size only stores it until `SetupFrame` runs.
class FrameVisualSquare : public FrameVisual {
public:
    void SetSize(const engine::Vector3& value) override { size = value; }
    void SetupFrame() override;

    static void Describe(engine::TypeBuilder<FrameVisualSquare>& type);
};

/// A ring of particles on anchors that spread out to `sizeValue` as it fades in and draw back as it fades out. All
/// its renderers share one material copy, whose alpha is the square of the visibility.
class RingWaypointVisual : public ParticleWaypointVisual {
public:
    engine::Vector3 Size() const override { return sizeValue; }
    void SetSize(const engine::Vector3& size) override;
    void StoreCurrentSize() override;
    void SetTargetSize(float value) override;
    void AnimateSize(float t) override;

    std::vector<engine::Ref<engine::Transform>> particleAnchors;
    engine::Vector3 sizeValue{10, 0, 0};

    static void Describe(engine::TypeBuilder<RingWaypointVisual>& type);

protected:
    void InitMaterials() override;
    void SetParticleVisibility(float v) override;

private:
    engine::Vector3 currentSize{0};
    engine::Vector3 targetSize{0};
    engine::Vector3 animatedSize{0};
    engine::Color shaderAlpha{1, 1, 1, 1};
    std::shared_ptr<engine::Material> instance;
};

/// A column of light, a quarter of its height sunk below the gate. It is measured by its skinned meshes; a column
/// built of plain meshes only is measured by those.
class ParticleWaypointVisualColumn : public ParticleWaypointVisual {
public:
    engine::Vector3 Size() const override { return ParticleWaypointVisual::Size() * 0.895f; }
    void SetPosition(const engine::Vector3& position) override { PlaceAt(position); }

    static void Describe(engine::TypeBuilder<ParticleWaypointVisualColumn>& type);

protected:
    void OnCreate() override;
};

/// A letter-box frame: a third of the gate's width and a fifth of its height.
class ParticleWaypointVisualLetter : public ParticleWaypointVisual {
public:
    void SetSize(const engine::Vector3& size) override;
    void SetPosition(const engine::Vector3& position) override { PlaceAt(position); }

    static void Describe(engine::TypeBuilder<ParticleWaypointVisualLetter>& type);
};

/// A marker made of plain meshes: tinted like the particle markers, without a highlight, and deaf to colour
/// changes.
class FBXWaypointVisual : public ParticleWaypointVisual {
public:
    void SetColor(const engine::Color& value) override { color = value; }

    static void Describe(engine::TypeBuilder<FBXWaypointVisual>& type);

protected:
    void OnCreate() override;
};

/// A buoy that floats at the gate with a square outline round its footprint. Its width and depth follow the gate;
/// the height given is taken as its vertical scale itself, so that a buoy keeps its own height whatever the gate's.
class ParticleWaypointVisualBuoy : public ParticleWaypointVisual {
public:
    void SetSize(const engine::Vector3& size) override;
    void SetColor(const engine::Color& value) override { color = value; }
    /// Lays a copy of `frame` round `bounds` at the buoy's foot; nothing without a frame.
    void CreateOutline(const engine::Bounds& bounds);

    /// The outline's template: a frame of four sides.
    engine::Ref<engine::SceneObject> frame;
    engine::Ref<FrameVisualSquare> outline;

    static void Describe(engine::TypeBuilder<ParticleWaypointVisualBuoy>& type);

protected:
    void OnCreate() override;
};

/// A looping particle circle of fixed size; green swaps it for its alternative effect and yellow brings it back.
class ParticleWaypointVisualCircle : public WaypointVisual {
public:
    engine::Vector3 Size() const override { return engine::Vector3(1); }
    void SetSize(const engine::Vector3&) override;
    void SetPosition(const engine::Vector3& position) override { PlaceAt(position); }
    void SetVisibility(float value) override;
    void SetVisualEnabled(bool enabled) override;
    void SetColor(const engine::Color& value) override;
    /// The start size of every effect.
    void SetStartSize(float size);

    /// 0: the looping effect, 1: the alternative.
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    bool allowColorChanges = false;

    static void Describe(engine::TypeBuilder<ParticleWaypointVisualCircle>& type);

protected:
    void OnCreate() override;

private:
    void RestartMain(bool restart);
};

} // namespace holdvane
