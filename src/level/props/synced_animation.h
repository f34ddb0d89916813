#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A prop animated on the shared clock: every member of one kind, key and offset count copies the values that one
/// routine computed for the frame.
class SyncedAnimationBase : public engine::Component {
public:
    /// Copies the member's current values to its object.
    virtual void ApplyFrame() {}

    static void Describe(engine::TypeBuilder<SyncedAnimationBase>& type);
};

/// The value sets of one key, the members that take them, and the routine that fills them once per frame. Value
/// set i runs i / count of a cycle ahead of set 0.
template <class T>
struct SyncedAnimationControllerCollector {
    std::vector<std::shared_ptr<T>> controllers;
    /// The set that the next member to join receives.
    int lastIndex = 0;
    /// In the order they joined.
    std::vector<engine::Ref<SyncedAnimationBase>> objects;
    engine::Routine instance;

    /// Every member that is active and enabled copies its set, in joining order.
    void ApplyAllFrames() {
        for (const auto& member : std::vector(objects))
            if (member && member->IsActiveAndEnabled())
                member->ApplyFrame();
    }
};

/// The members of one value type `T`. The routine of a key reads the settings of the member that created it, copied
/// when it starts, so the key goes on moving when that member is gone; the other members' settings do not count.
template <class T>
class SyncedAnimation : public SyncedAnimationBase {
public:
    using Collector = SyncedAnimationControllerCollector<T>;

    /// The type's key, then `animationKey`, then `offsetCount`: SyncPositionAnimationDefault1.
    std::string RegistryKey() const;
    /// Joins the collector of its key, creating it and its routine when there is none.
    virtual void Initialize();

    /// The collectors by registry key; they outlive levels.
    static std::unordered_map<std::string, std::shared_ptr<Collector>>& Animations() {
        static std::unordered_map<std::string, std::shared_ptr<Collector>> animations;
        return animations;
    }

    std::string animationKey = "Default";
    std::string keyUsed;
    float duration = 3; ///< s of one cycle
    /// Phase-shifted value sets of the key; below 1 counts as 1.
    int offsetCount = 1;
    std::shared_ptr<T> myController;
    engine::Ref<engine::Transform> myTransform;
    /// The routine this member started, when it created the collector.
    engine::Routine controllerInstance;
    std::shared_ptr<Collector> collector;

protected:
    /// The routine that fills a new collector's sets; the base's ends at once.
    virtual engine::Routine AnimationInstance(std::weak_ptr<Collector> /*collector*/) { return {}; }

    void OnEnable() override { Initialize(); }
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace holdvane
