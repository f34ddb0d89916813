#pragma once

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "foundation/util/progress_over_time.h"
#include "level/props/synced_animation.h"
#include "menus/widgets/auto.h"

#include <string>
#include <vector>

namespace engine {
class Material;
class ParticleSystem;
} // namespace engine

namespace holdvane {

struct SyncPositionAnimationController {
    engine::Vector3 position{0};
};
struct SyncRotationAnimationController {
    engine::Quaternion rotation = engine::Quaternion(1, 0, 0, 0);
};
struct SyncScaleAnimationController {
    engine::Vector3 scale{1};
};
struct SyncPositionRotationAnimationController {
    engine::Vector3 position{0};
    engine::Quaternion rotation = engine::Quaternion(1, 0, 0, 0);
};

/// Turns of `degrees` about x, then y, then z, each scaled by `t` and about the axes already turned, with no wrapping:
/// 360 is a whole turn.
engine::Quaternion UnclampedEulerLerp(const engine::Vector3& degrees, float t);

/// Bobs its object from where the key's first member stood by `positionOffset` and back.
class SyncPositionAnimation : public SyncedAnimation<SyncPositionAnimationController> {
public:
    void ApplyFrame() override;
    static void Describe(engine::TypeBuilder<SyncPositionAnimation>& type);

    engine::Vector3 positionOffset{0, 1, 0};
    Velmoran::ProgressHandlerType animationType = Velmoran::ProgressHandlerType::Wave;
    EaseType ease = EaseType::SineInOut;

protected:
    engine::Routine AnimationInstance(std::weak_ptr<Collector> collector) override;
};

/// Spins its object by `rotation` once per cycle.
class SyncRotationAnimation : public SyncedAnimation<SyncRotationAnimationController> {
public:
    void ApplyFrame() override;
    static void Describe(engine::TypeBuilder<SyncRotationAnimation>& type);

    Velmoran::ProgressHandlerType animationType = Velmoran::ProgressHandlerType::Loop;
    engine::Vector3 rotation{0, 360, 0}; ///< degrees per cycle

protected:
    engine::Routine AnimationInstance(std::weak_ptr<Collector> collector) override { return Rotation(collector); }
    virtual engine::Routine Rotation(std::weak_ptr<Collector> collector);
};

/// Pulses its object's scale between where the key's first member stood and `scaleOffset`, an absolute scale.
class SyncScaleAnimation : public SyncedAnimation<SyncScaleAnimationController> {
public:
    void ApplyFrame() override;
    static void Describe(engine::TypeBuilder<SyncScaleAnimation>& type);

    engine::Vector3 scaleOffset{1.25f};
    Velmoran::ProgressHandlerType animationType = Velmoran::ProgressHandlerType::Wave;
    EaseType ease = EaseType::SineInOut;

protected:
    engine::Routine AnimationInstance(std::weak_ptr<Collector> collector) override;
};

/// Bobs and spins at once, on the same phase.
class SyncPositionRotationAnimation : public SyncedAnimation<SyncPositionRotationAnimationController> {
public:
    void ApplyFrame() override;
    static void Describe(engine::TypeBuilder<SyncPositionRotationAnimation>& type);

    engine::Vector3 positionOffset{0, 1, 0};
    Velmoran::ProgressHandlerType animationType = Velmoran::ProgressHandlerType::Wave;
    EaseType ease = EaseType::SineInOut;
    Velmoran::ProgressHandlerType rotationAnimationType = Velmoran::ProgressHandlerType::Loop;
    engine::Vector3 rotation{0, 360, 0}; ///< degrees per cycle

protected:
    engine::Routine AnimationInstance(std::weak_ptr<Collector> collector) override { return Rotation(collector); }
    virtual engine::Routine Rotation(std::weak_ptr<Collector> collector);
};

/// Turns the start rotation of its object's particles with the key's spin; the object itself stays. Without a
/// particle system it switches itself off and joins nothing.
class SyncParticleRotationAnimation : public SyncRotationAnimation {
public:
    void Initialize() override;
    void ApplyFrame() override;
    static void Describe(engine::TypeBuilder<SyncParticleRotationAnimation>& type);

    engine::Ref<engine::ParticleSystem> particle;
    /// The start rotation written back each frame; its constant is the spin's y angle over 60.
    float curve = 0;
};

/// Scrolls the texture offsets of a material, one routine per key (the material's name when left empty) however many
/// objects share it. The offsets go to "<texture>_ST" as (1, 1, x, y).
class SyncMaterialAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SyncMaterialAnimation>& type);
    /// The keys now animated.
    static std::vector<std::string>& Animations();

    std::string animationKey;
    std::shared_ptr<engine::Material> _material;
    float primaryXSpeed = 0, primaryYSpeed = 0;     ///< textures per second
    float secondaryXSpeed = 0, secondaryYSpeed = 0; ///< textures per second
    engine::Vector2 primaryOffset{0}, secondaryOffset{0};

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine Scroll();

    engine::Routine running;
};

/// Swings a material's colour from `colorA` to `colorB` and back over the first half of each cycle of 2π / `speed`
/// seconds, resting at `colorA` for the second half; one routine per key.
class SyncMaterialColorAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SyncMaterialColorAnimation>& type);
    static std::vector<std::string>& Animations();

    std::string animationKey;
    std::shared_ptr<engine::Material> _material;
    engine::Color colorA = engine::Color::white;
    engine::Color colorB = engine::Color::white;
    std::string colorID = "_Color";
    float speed = 1;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine Pulse();

    engine::Routine running;
};

} // namespace holdvane
