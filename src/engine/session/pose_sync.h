#pragma once

#include "engine/session/session_behaviour.h"

#include <deque>

namespace engine {

/// Replicates its object's position and rotation: the state authority sends them while they change, and every other
/// peer follows, shown `interpolationDelay` behind the sender so that it moves between two received poses.
class PoseSync : public SessionBehaviour {
public:
    static void Describe(TypeBuilder<PoseSync>& type);

    bool Interpolates() const { return interpolate; }
    /// Off: each pose is taken as it arrives.
    void SetInterpolates(bool on) { interpolate = on; }
    /// Moves at once to the last pose received, as after a teleport.
    void SnapToLatest();
    /// On a copy whose sender announced a jump: moves there at once and forgets the poses held and those still on
    /// the way from before the jump, which would pull the copy back across the map.
    void Teleport(Vector3 position, Quaternion rotation);

    float sendRate = 20;             ///< poses per second at most
    float interpolationDelay = 0.1f; ///< s
    bool interpolate = true;
    float keepAlive = 1; ///< s between poses of an object at rest

private:
    friend class Session;

    void OnLateFrame() override;
    void OnSpawned() override;
    void Arrive(float time, Vector3 position, Quaternion rotation);
    void Follow();

    struct Sample {
        double time;
        Vector3 position;
        Quaternion rotation;
    };
    std::deque<Sample> samples;
    double lastSent = -1e9;
    /// Poses sent at or before this time of the sender's are dropped.
    double forgetUntil = -1e9;
    Vector3 sentPosition{0};
    Quaternion sentRotation{1, 0, 0, 0};
};

} // namespace engine
