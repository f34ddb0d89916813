#pragma once

#include "engine/math/vector.h"

namespace holdvane {

/// A place where the player must park: what the parking indicator of the HUD shows.
class IParkingPoint {
public:
    virtual ~IParkingPoint() = default;
    virtual float RequiredPrecision() const = 0;
    /// 0 to 1.
    virtual float ParkingPrecision() const = 0;
    virtual bool IsInFinishZone() const = 0;
};

/// How well a vehicle matches a marked place: the horizontal distance scores from 1 on the mark to 0 at
/// `maxRewardedDistance`; with the heading scored, the angle's share lifts it from half to whole.
struct ParkingPrecisionScore {
    float maxRewardedDistance = 20;
    float maxApproachAngle = 20; ///< degrees at which the heading share reaches its floor
    bool includeAngle = false;

    /// Degrees between two directions; 0 when either has no length.
    static float Angle(const engine::Vector3& a, const engine::Vector3& b);
    /// Horizontal (x and z) distance.
    static float FlatDistance(const engine::Vector3& a, const engine::Vector3& b);
    float DistanceMultiplier(float distance) const;
    float AngleMultiplier(float alignment) const;
    float Precision(float distance, float alignment) const;
};

} // namespace holdvane
