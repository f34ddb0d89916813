#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class PowerUp;

/// Every car's own jump: when the start lights come up it takes the car's instance of the default jump power-up,
/// applies it to the car and announces it.
class BaseCarJump : public engine::Component {
public:
    /// Takes and applies the car's jump; nothing without a car controller or a default jump.
    void ApplyJump();
    void OnJumpApplied() { JumpApplied.Raise(jump); }
    const std::shared_ptr<PowerUp>& Jump() const { return jump; }
    /// The jump's charge, 0..1; 0 before the car has its jump.
    float Fill() const;

    /// On while the jump pedal is held.
    bool Active = false;
    engine::Event<std::shared_ptr<PowerUp>> JumpApplied;

    static void Describe(engine::TypeBuilder<BaseCarJump>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    std::shared_ptr<PowerUp> jump;
};

/// Every car's own nitro, taken like the jump. While `Active` (pedal held, or a bot boosting) the touch car
/// controller holds the throttle fully down.
class BaseCarNitro : public engine::Component {
public:
    void ApplyNitro();
    void OnNitroApplied() { NitroApplied.Raise(nitro); }
    const std::shared_ptr<PowerUp>& Nitro() const { return nitro; }
    /// The nitro's charge, 0..1; 0 before the car has its nitro.
    float Fill() const;
    /// Frames the car has been pushed since the nitro was last pressed.
    int BoostedFrames() const;

    bool Active = false;
    engine::Event<std::shared_ptr<PowerUp>> NitroApplied;

    static void Describe(engine::TypeBuilder<BaseCarNitro>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    std::shared_ptr<PowerUp> nitro;
};

} // namespace holdvane
