#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/image_effect.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Light;
class Material;
class Mesh;
class NavMeshAgent;
class SceneObject;
} // namespace engine

namespace holdvane {

class SceneObjectReference;

/// The water surface of an arena: its object's mesh drawn with `material`, which may mirror what stands above the
/// water and show what lies under it, each for its own layers. Both are drawn every frame, before the main camera,
/// by cameras of their own into pictures of half its size: the mirror from the main camera's place reflected in the
/// surface, clipped at it; what lies below from the main camera's own place, clipped at it the other way. The
/// material reads them as "_ReflectionTex" and "_RefractionTex", through the world-to-picture matrices
/// "_ReflectionMatrix" and "_RefractionMatrix", and "_ReflectionOn" and "_RefractionOn" say which are there. The
/// surface is the object's plane through its position, facing its up axis.
class LowPolyWater : public engine::Component {
public:
    void SetMaterial(std::shared_ptr<engine::Material> newMaterial);

    std::shared_ptr<engine::Material> material;
    bool enableReflection = false;
    engine::LayerMask reflectionLayers;
    bool enableRefraction = false;
    engine::LayerMask refractionLayers;
    float clipOffset = 0.05f;  ///< m the clip planes keep off the surface, so its own ripples do not show in them
    float textureScale = 0.5f; ///< the pictures' size, a share of the main camera's

    /// The cameras that draw the two pictures; none until the first frame that wants them.
    engine::Ref<engine::Camera> ReflectionCamera() const { return reflectionCamera; }
    engine::Ref<engine::Camera> RefractionCamera() const { return refractionCamera; }

    static void Describe(engine::TypeBuilder<LowPolyWater>& type);

protected:
    void OnStart() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    /// Makes, places and aims one of the two cameras after `main`, or switches it off when not wanted.
    engine::Ref<engine::Camera> Follow(engine::Ref<engine::Camera> camera, const char* name, bool wanted,
                                       engine::LayerMask layers, const engine::Camera& main, bool mirrored);

    engine::Ref<engine::Camera> reflectionCamera, refractionCamera;
};

/// Gives the water of its object the high-quality material, with its reflection and refraction, on devices whose
/// quality allows it.
class WaterQualityController : public engine::Component {
public:
    std::shared_ptr<engine::Material> hqWater;
    bool enableReflection = true;
    engine::LayerMask reflectionLayers;
    bool enableRefraction = false;
    engine::LayerMask refractionLayers;

    static void Describe(engine::TypeBuilder<WaterQualityController>& type);

protected:
    void OnEnable() override;
};

/// Scrolls the two textures of a water material, each at its own speed in texture widths per second.
class WaterAnimation : public engine::Component {
public:
    std::shared_ptr<engine::Material> waterMat; ///< the object's mesh material when not set
    float primaryXSpeed = 0, primaryYSpeed = 0;
    float secondaryXSpeed = 0, secondaryYSpeed = 0;

    engine::Vector2 PrimaryOffset() const { return primaryOffset; }
    engine::Vector2 SecondaryOffset() const { return secondaryOffset; }

    static void Describe(engine::TypeBuilder<WaterAnimation>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Vector2 primaryOffset{0}; ///< within (-1, 1), keeping the sign of its speed
    engine::Vector2 secondaryOffset{0};
};

/// A lamp of the arena: lit when the device's quality allows lamps, and with lamps kept for the night, only at night.
class EnvironmentLight : public engine::Component {
public:
    engine::Ref<engine::Light> light;

    void Refresh();
    static void Describe(engine::TypeBuilder<EnvironmentLight>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Keeps the six planes of its camera's view, worked out anew only once the camera has moved more than 5 m or
/// turned by more than 5 degrees, so that many objects can ask cheaply whether they are in view.
class FrustumCulling : public engine::Component {
public:
    struct Plane {
        engine::Vector3 normal; ///< Points into the view.
        float distance = 0;
    };

    /// False when the object stands 22 m or more outside any plane.
    bool IsObjectVisible(const engine::SceneObject& object) const;
    /// The turn between two rotations, degrees; 0 for all but identical ones within a millionth.
    static float TurnBetween(const engine::Quaternion& a, const engine::Quaternion& b);
    int Recomputations() const { return recomputations; }

    engine::Ref<engine::Camera> cam;

    static constexpr float moveThreshold = 5; ///< m
    static constexpr float turnThreshold = 5; ///< degrees
    static constexpr float margin = -22;      ///< m of signed distance below which an object is out

    static void Describe(engine::TypeBuilder<FrustumCulling>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Compute();

    std::array<Plane, 6> frustumPlanes{};
    engine::Vector3 lastFrustumCallPosition{0};
    engine::Quaternion lastFrustumCallRotation{0, 0, 0, 0};
    int recomputations = 0;
};

/// Renders its camera once, so that what it sees is ready before play, then switches its object off.
class PrerenderCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> camera;

    static void Describe(engine::TypeBuilder<PrerenderCamera>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
};

/// Trails its target each physics step and looks at it.
class ObjectSmoothFollow : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    float damping = 5; ///< 1/s

    static void Describe(engine::TypeBuilder<ObjectSmoothFollow>& type);

protected:
    void OnStep() override;
};

/// A slow orbit of the chase camera around the car, for showing a scene; scene events start and stop it.
class RotateCarCamera : public engine::Component {
public:
    float targetSpeed = 0.5f; ///< degrees a frame

    void Enable();
    void Play(engine::Ref<engine::Component> cam);
    void Disable();
    void Stop();

    static void Describe(engine::TypeBuilder<RotateCarCamera>& type);

private:
    static engine::Routine Orbit(engine::Ref<engine::Component> cam, float targetSpeed);
    engine::Routine routine;
};

/// Walks its object's navigation agent after a target, asking for a new path only when the target has moved on.
class FollowVehicle : public engine::Component {
public:
    engine::Ref<engine::Transform> target;

    static void Describe(engine::TypeBuilder<FollowVehicle>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Ref<engine::NavMeshAgent> agent;
    /// Far away at first, so that the first frame sets a destination.
    engine::Vector3 lastDestination{-123234, -42342, -23424};
};

/// Rolls small waves over a water tile of 11 x 11 vertices, each triangle coloured flat from deep to light by its
/// height.
class WaterMesh : public engine::Component {
public:
    float waveSpeed = 0.5f;
    float waveScale = 0.25f; ///< m
    float waveFreq = 13.823f;
    engine::Color botColor{0, 0, 1, 1};
    engine::Color topColor{0, 0, 1, 1};

    static void Describe(engine::TypeBuilder<WaterMesh>& type);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    std::vector<engine::Vector3> baseHeight, waterVertices;
    std::vector<engine::Color> waterColors;
    float random = 0;
    std::shared_ptr<engine::Mesh> mesh;
};

/// Wears a copy of a shared gameplay particle while it is enabled, and hands it back shortly after.
class GrabParticleOnEnable : public engine::Component {
public:
    std::string particleID;

    static void Describe(engine::TypeBuilder<GrabParticleOnEnable>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::SceneObject> particle;
    SceneObjectReference* particleRef = nullptr;
};

enum class LightsType : std::int32_t { Point = 0, Spotlight = 1, Fake = 2 };
void Describe(engine::TypeBuilder<LightsType>& type);

/// Lighting and weather options that a scene may carry.
struct Headlights {
    LightsType Type = LightsType::Point;
    static void Describe(engine::TypeBuilder<Headlights>& type);
};
struct StreetLights {
    LightsType Type = LightsType::Point;
    bool LightsSwitchByRange = false;
    std::int32_t SqrLightsDistance = 0;
    float CheckFrequency = 0;
    static void Describe(engine::TypeBuilder<StreetLights>& type);
};
struct Weather {
    bool Rain = false;
    float MaxRainIntenesity = 0;
    static void Describe(engine::TypeBuilder<Weather>& type);
};

} // namespace holdvane
