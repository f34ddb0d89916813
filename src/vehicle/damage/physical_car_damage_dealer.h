#pragma once

#include "engine/math/vector.h"

namespace holdvane {

/// Anything whose hits damage a car's body by how fast and how squarely it comes at it: another car, or a wrecking
/// ball swung by one.
class IPhysicalCarDamageDealer {
public:
    /// m/s, as it moved before the impact.
    virtual engine::Vector3 GetVelocity() const = 0;
    /// Where it is in the world.
    virtual engine::Vector3 GetPosition() const = 0;
    /// The bonus it adds to the damage; the victim's armour counts against it.
    virtual int GetDamageSizeModification() const = 0;
    /// The car credited with the damage.
    virtual int CallerID() const = 0;

protected:
    ~IPhysicalCarDamageDealer() = default;
};

} // namespace holdvane
