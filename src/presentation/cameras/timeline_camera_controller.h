#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// What an intro's or cut-scene's signals call: switch the camera between the car view, the spectator rig and the
/// clip's own two points, and place those points on the car, the car view or the cut-scene's target.
class TimelineCameraController : public engine::Component {
public:
    /// The kinds of `VirtualCameraActivator::CameraType`: 0 the car view, 1 the spectator, 2 the clip's points.
    void SetCameraType(int type);
    void SetCameraTypeWithTransition(int type);
    void SetCameraTypeWithHudEnabled(int type);
    void SetCameraTypeWithTransitionWithHudEnabled(int type);
    void MoveToPlayersCar(bool alignRotation);
    void SetTargetOnGameplayTarget();
    void SetFollowOnGameplayCamera();
    void SetTargetOnCutsceneTarget();
    void TransitionTimelineToCabinCamera(float duration);
    /// Nothing to collect: memory is released as objects go.
    void GC() {}
    static void SetTimelineActive(bool value) { TimelineActive = value; }

    /// The spectator rig looks at this in the timeline kind.
    engine::Ref<engine::Transform> Target;
    /// And follows this.
    engine::Ref<engine::Transform> Follow;
    /// A clip's signals hold it while they fly; the tutorial waits for it.
    static inline bool TimelineActive = false;

    static void Describe(engine::TypeBuilder<TimelineCameraController>& type);

private:
    void Switch(int type, bool fade, bool hud);
};

} // namespace holdvane
