#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;
struct TypeInfo;
struct Collision;
class Collider;
class SceneObject;
class Transform;
namespace detail {
struct ComponentTraits;
}

/// An attribute of a component type, inherited by derived ones: lower numbers are created, started and called first.
/// The default is 0, and equal ones go in the order of their enabling. The engine's own components use `engineFirst`.
struct ExecutionPriority {
    static constexpr int engineFirst = -10000;

    int value = 0;
};

/// Whether a search also looks at inactive objects.
enum class Inactive { Skip, Include };

/// A piece of an object's behaviour. Its constructor only sets defaults: the object is not known before `OnCreate`.
/// What a callback throws is logged, and the game goes on. To use the templates below, include scene_object.h.
class Component : public Tracked {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *owningObject; }
    Transform& GetTransform() const;
    const TypeInfo& GetType() const;

    bool Enabled() const { return lifecycle.enabled; }
    void SetEnabled(bool enabled);
    /// Between `OnEnable` and `OnDisable`: it is enabled and its object is active.
    bool IsActiveAndEnabled() const { return lifecycle.live; }

    /// The same as on `Object()`.
    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInParent(Inactive inactive = Inactive::Skip) const;
    template <class T>
    Ref<T> GetComponentInChildren(Inactive inactive = Inactive::Skip) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const;

    /// Runs the routine's first step at once. It goes on while the component is disabled, and is stopped when the
    /// object is deactivated or the component destroyed. On an inactive object nothing starts, and an error is logged.
    Routine StartRoutine(Routine routine);
    void StopRoutine(const Routine& routine) { routine.Stop(); }
    /// Every routine started here whose function has this name.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    /// Calls after that much game time, also while the object is inactive. The name is for cancelling.
    void CallAfter(float delay, std::function<void()> action, std::string_view name = {});
    void CallRepeating(float delay, float period, std::function<void()> action, std::string_view name = {});
    /// An empty name stands for all.
    void CancelCalls(std::string_view name = {});
    bool HasPendingCall(std::string_view name = {}) const;

    /// Notices from the engine's systems, sent through `SceneObject::Notify`.
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnQuit() {}
    /// The object, or one above it, has another parent.
    virtual void OnParentChanged() {}
    /// A direct child came, went or changed its place.
    virtual void OnChildrenChanged() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnJointBreak(float /*force*/) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnRectResized() {}

    static void Describe(TypeBuilder<Component>& type);

protected:
    /// Once, when its object first becomes active, even if the component is disabled. Its fields are set by then.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    /// Once, before the first of its step, frame and late callbacks.
    virtual void OnStart() {}
    virtual void OnDisable() {}
    /// Only if it was created. References to it are still alive.
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;
    friend class TreeCopier;

    /// Private, since these defaults take the class off the list and so must not be called from an override.
    virtual void OnStep();
    virtual void OnFrame();
    virtual void OnLateFrame();

    struct PendingCall {
        std::string name;
        Routine routine;
    };

    SceneObject* owningObject = nullptr;
    struct {
        detail::ComponentTraits* traits = nullptr;
        bool enabled = true;
        bool created = false;
        bool live = false;
        bool started = false;
        bool destroying = false;
        bool hostsRoutines = false;
        /// Where it is on the step, frame and late lists; -1 when off one, -2 while waiting to join one.
        std::array<int, 3> listPlaces{-1, -1, -1};
        std::uint64_t enableOrder = 0;
        std::vector<PendingCall> calls;
    } lifecycle;
};

} // namespace engine
