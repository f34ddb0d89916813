#pragma once

#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <optional>
#include <vector>

namespace engine {

/// What a camera sees through: copied onto the `Camera` that a brain drives.
struct CameraLens {
    float fieldOfView = 60;     ///< Degrees, bottom edge to top edge.
    float orthographicSize = 5; ///< Half the height of the view, m
    float nearClipPlane = 0.3f; ///< m
    float farClipPlane = 1000;  ///< m
    float dutch = 0;            ///< Roll about the view axis, degrees.

    static CameraLens Lerp(const CameraLens& from, const CameraLens& to, float t);
    static void Describe(TypeBuilder<CameraLens>& type);
};

/// A pose and lens, as a virtual camera or a blend gives it.
struct CameraState {
    Vector3 position;
    Quaternion rotation;
    CameraLens lens;
};

/// How the follow offset is read.
enum class FollowBinding {
    World,               ///< In world axes.
    LockToTarget,        ///< In the target's axes: it turns with the target.
    LockToTargetNoRoll,  ///< In the target's axes, with world up kept up.
    LockToTargetWorldUp, ///< Turned only by the target's heading.
};

/// One shot of a camera rig: where a camera would stand and look. Its object moves to that pose every frame while it
/// is enabled; the `CameraBrain` shows the most important one, blending when that changes. With `follow` it keeps
/// `followOffset` from that target, with `lookAt` it turns towards it, each with damping; without either it stays
/// where its object is put.
class VirtualCamera : public Component {
public:
    /// The enabled camera of the highest priority is live; between equals, the one that became so last.
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    CameraLens lens;

    FollowBinding binding = FollowBinding::LockToTargetWorldUp;
    Vector3 followOffset{0, 2, -6}; ///< m
    /// Seconds in which it takes up most of a move of the goal, per axis of the target's space; 0 is rigid.
    Vector3 damping{1, 1, 1};
    float yawDamping = 0;    ///< s, of the heading that the offset turns with.
    Vector3 lookAtOffset;    ///< m, in the look-at target's axes.
    float lookAtDamping = 0; ///< s

    /// Keeps something in between from hiding the target: the camera comes forward to what a sphere cast from the
    /// target meets. The body that the target rides on never counts, and where the camera would come nearer that body
    /// than `bodyClearance` it swings up over it instead, looking down on the target.
    bool avoidObstacles = false;
    LayerMask collideAgainst = LayerMask::All();
    float cameraRadius = 0.2f;              ///< m
    float minimumDistanceFromTarget = 0.5f; ///< m
    float bodyClearance = 1.5f;             ///< m kept between the camera's sphere and the target's own body
    /// Of the distance that the camera means to keep from the target: pulled in nearer than this by an obstacle (a
    /// wall that the car is backed against, the side of a pit that it sits in), the car would fill the picture, so
    /// the camera swings up over the body as it does where it would touch the body.
    float leastDistanceKept = 0.6f;

    /// Where it stands and looks now.
    CameraState State() const;
    /// Where the follow offset would put it with no damping.
    Vector3 GoalPosition() const;
    /// Jumps to the goal, as after a cut.
    void SnapToGoal();
    /// Live, or blending in, on some brain.
    bool IsLive() const;
    /// m from the point to the box, in the body's own axes, that the meshes drawn under it fill: how near a camera
    /// stands to the body that it films. Infinite where nothing is drawn.
    static float DistanceToBody(const Vector3& point, const Transform& body);
    /// The box around what the body and its children draw, in the body's own axes; none when they draw nothing.
    static std::optional<Bounds> DrawnBounds(const Transform& body);

    static void Describe(TypeBuilder<VirtualCamera>& type);

private:
    friend class AnimationSystem;
    friend class CameraBrain;

    void OnEnable() override;
    void OnDisable() override;
    /// Moves towards its goal; after the routines and before the late callbacks.
    void Advance(float seconds);
    Vector3 AvoidObstacles(const Vector3& position) const;

    std::uint64_t activation = 0; ///< When it last became enabled or changed its priority.
    int lastPriority = 0;
    float dampedYaw = 0;
    bool fresh = true;
};

/// Several targets seen as one: its object stands at their weighted middle, for a camera to follow or look at.
class CameraTargetGroup : public Component {
public:
    struct Member {
        Ref<Transform> target;
        float weight = 1;
        float radius = 1; ///< m

        static void Describe(TypeBuilder<Member>& type);
    };
    std::vector<Member> targets;

    void AddMember(Ref<Transform> target, float weight, float radius);
    void RemoveMember(const Ref<Transform>& target);
    /// -1 when it is not a member.
    int FindMember(const Ref<Transform>& target) const;
    bool IsEmpty() const;
    /// The sphere around the members of some weight, each with its radius; its centre is the weighted middle.
    Vector3 Center() const;
    float Radius() const;

    static void Describe(TypeBuilder<CameraTargetGroup>& type);

private:
    friend class AnimationSystem;
    void OnEnable() override;
    void OnDisable() override;
};

/// The blend from one shot to the next.
struct CameraBlend {
    enum class Style { Cut, EaseInOut, Linear };
    Style style = Style::EaseInOut;
    float time = 2; ///< s

    static void Describe(TypeBuilder<CameraBlend>& type);
};

/// Sits beside a `Camera` and puts it where the live virtual camera is, blending between shots. Disabled, it leaves
/// the camera alone; enabled again, it and the live shot jump to where they belong at once.
class CameraBrain : public Component {
public:
    CameraBlend defaultBlend;
    bool ignoreTimeScale = false;

    Ref<VirtualCamera> ActiveVirtualCamera() const { return live; }
    bool IsBlending() const { return blendTime < blendDuration; }
    /// Shows this one whatever the priorities say, until cleared.
    void SetForcedCamera(Ref<VirtualCamera> camera) { forced = camera; }
    void ClearForcedCamera() { forced = {}; }
    /// What it put the camera at in the last frame.
    const CameraState& Output() const { return output; }

    static void Describe(TypeBuilder<CameraBrain>& type);

private:
    friend class AnimationSystem;
    friend class VirtualCamera;

    void OnEnable() override;
    void OnDisable() override;
    void Advance();

    Ref<VirtualCamera> live;
    Ref<VirtualCamera> forced;
    CameraState blendFrom;
    CameraState output;
    float blendTime = 0;
    float blendDuration = 0;
    bool snap = true;
};

} // namespace engine
