#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class ParticleSystem;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarController;
class Drivetrain;

/// The exhaust smoke of a car: the harder the engine works, the thicker the smoke. Its load follows the revs over
/// the revs of peak power, and grows two and a half times while the driver holds the throttle.
class ExhaustParticleController : public engine::Component {
public:
    float Intensity() const { return intensity; }
    /// Kept within 0.1 and 1; sets the smoke's emission rate and the opacity of new puffs.
    void SetIntensity(float value);

    /// The smoke this drives; the particle system on the same object when not set.
    engine::Ref<engine::ParticleSystem> particle;
    /// The car's engine; looked up among the parents when not set.
    engine::Ref<Drivetrain> drivetrain;

    static void Describe(engine::TypeBuilder<ExhaustParticleController>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Ref<CarController> controller;
    float newIntensity = 0;
    float intensity = 0.2f;
};

} // namespace holdvane
