#pragma once

#include "engine/engine.h"

#include <vector>

namespace engine {

class Animator;
class CameraBrain;
class CameraTargetGroup;
class TimelineDirector;
class VirtualCamera;

/// Moves what animates, once a frame after the routines: animators, timelines, target groups, then the camera rig.
class AnimationSystem : public EngineSystem {
public:
    void Animate() override;

    std::vector<Ref<Animator>> animators;
    std::vector<Ref<TimelineDirector>> directors;
    std::vector<Ref<CameraTargetGroup>> groups;
    std::vector<Ref<VirtualCamera>> cameras;
    std::vector<Ref<CameraBrain>> brains;
    std::uint64_t activations = 0;

    /// The live camera by priority, then by latest activation.
    Ref<VirtualCamera> Highest() const;
};

template <class T>
void Enlist(std::vector<Ref<T>>& list, T& item, bool enabled) {
    std::erase(list, Ref<T>(item));
    if (enabled)
        list.emplace_back(item);
}

} // namespace engine
