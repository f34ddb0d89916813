#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// What a level object with health answers: its health, and how it is hurt, dies and changes mood.
class LivingElement : public engine::Component {
public:
    virtual void AdjustHealth(float value) = 0;
    virtual void Die() = 0;
    virtual float currHealth() const = 0;
    virtual float maxHealth() const = 0;
    virtual void SetStateToApproach() = 0;
    virtual void SetStateToIdle() = 0;

protected:
    float _maxHealth = 100;
    float _currHealth = 100;
};

} // namespace holdvane
