/*
 * Scores how well a vehicle stands on a marked place, from a flat distance and an angle in
 * degrees. Precision combines the two shares that DistanceMultiplier and AngleMultiplier clamp to
 * 0..1.
 */
#include "match/waypoints/parking_point.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

float ParkingPrecisionScore::Angle(const engine::Vector3& a, const engine::Vector3& b) {
    const float lengths = std::sqrt(engine::Dot(a, a) * engine::Dot(b, b));
    if (lengths < 1e-15f)
        return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
    return std::acos(std::clamp(engine::Dot(a, b) / lengths, -1.f, 1.f)) * 57.29578f;
}

float ParkingPrecisionScore::FlatDistance(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float ParkingPrecisionScore::DistanceMultiplier(float distance) const {
    return std::clamp((maxRewardedDistance - distance) / maxRewardedDistance, 0.f, 1.f);
}

float ParkingPrecisionScore::AngleMultiplier(float alignment) const {
    return std::clamp((maxApproachAngle - alignment) / maxApproachAngle + 0.05f, 0.f, 1.f);
}

float ParkingPrecisionScore::Precision(float distance, float alignment) const {
    const float d = DistanceMultiplier(distance);
    if (!includeAngle)
        return d;
    // With the default limits of 20, distance 5 and angle 10 give 0.75 and 0.55, so (0.75 +
    // 0.4125) / 2 = 0.58.
    return (d + d * AngleMultiplier(alignment)) * 0.5f;
}

} // namespace holdvane
