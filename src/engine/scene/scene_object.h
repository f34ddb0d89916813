#pragma once

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

/// Which of an object's created components hear a notice.
enum class Audience { Enabled, All };

/// A named thing in a scene: a transform and its components. The scene owns it; keep a `Ref`.
/// A `T` below is a component class or any interface that components implement.
class SceneObject final : public Tracked {
public:
    /// A new active object, below `parent` or else in the active scene.
    static SceneObject& Create(std::string name, Ref<Transform> parent = {});
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string newName) { name = std::move(newName); }
    /// The names from the root down, separated by "/".
    std::string Path() const;
    /// Empty unless it was given one.
    const std::string& Tag() const { return tag; }
    void SetTag(std::string newTag) { tag = std::move(newTag); }
    int Layer() const { return layer; }
    /// A number outside 0 to 31 is refused with an error.
    void SetLayer(int newLayer);

    Transform& GetTransform() const { return transform; }
    Scene& GetScene() const { return *scene; }
    bool IsTemplate() const;

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    /// Components are created, enabled and disabled inside this call.
    void SetActive(bool active);

    /// On an active object it is created and enabled inside this call; `configure` runs before that.
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(TypeOf<T>()));
    }
    template <class T, class Configure>
    T& AddComponent(Configure&& configure) {
        return static_cast<T&>(AddComponent(TypeOf<T>(), [&](Component& added) { configure(static_cast<T&>(added)); }));
    }
    Component& AddComponent(const TypeInfo& type);
    Component& AddComponent(const TypeInfo& type, FunctionRef<void(Component&)> configure);

    template <class T>
    T& GetOrAddComponent() {
        const Ref<T> present = GetComponent<T>();
        return present ? *present : AddComponent<T>();
    }

    template <class T>
    Ref<T> GetComponent() const {
        return First<T>(Scope::Own, Inactive::Include);
    }
    Ref<Component> GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        return All<T>(Scope::Own, Inactive::Include);
    }

    /// These begin with the object itself, whether it is active or not. Children are searched depth first.
    template <class T>
    Ref<T> GetComponentInParent(Inactive inactive = Inactive::Skip) const {
        return First<T>(Scope::Parents, inactive);
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInParent(Inactive inactive = Inactive::Skip) const {
        return All<T>(Scope::Parents, inactive);
    }
    template <class T>
    Ref<T> GetComponentInChildren(Inactive inactive = Inactive::Skip) const {
        return First<T>(Scope::Children, inactive);
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const {
        return All<T>(Scope::Children, inactive);
    }

    /// Calls `deliver` for each component of the audience, logging what it throws. It may change or destroy the object.
    void Notify(Audience audience, FunctionRef<void(Component&)> deliver);

    enum class Scope { Own, Parents, Children };
    /// Visits components until `visit` returns true, and says whether it did. `visit` must change nothing.
    bool Search(Scope scope, Inactive inactive, FunctionRef<bool(Component&)> visit) const;

private:
    friend class Transform;
    friend class World;
    friend class TreeCopier;

    SceneObject() = default;

    template <class T>
    Ref<T> First(Scope scope, Inactive inactive) const {
        T* found = nullptr;
        Search(scope, inactive, [&](Component& component) { return (found = CastComponent<T>(component)) != nullptr; });
        return found;
    }
    template <class T>
    std::vector<Ref<T>> All(Scope scope, Inactive inactive) const {
        std::vector<Ref<T>> found;
        Search(scope, inactive, [&](Component& component) {
            if (T* match = CastComponent<T>(component))
                found.emplace_back(match);
            return false;
        });
        return found;
    }

    std::string name;
    std::string tag;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool destroying = false;
    Scene* scene = nullptr;
    std::size_t storePlace = 0;
    mutable Transform transform;
    /// Destroyed ones stay in the list until the frame ends.
    std::vector<std::unique_ptr<Component>> components;
};

/// Where a copy is put. What is left out stays as the original's local pose.
struct Placement {
    Ref<Transform> parent;
    std::optional<Vector3> position;    ///< In the world.
    std::optional<Quaternion> rotation; ///< In the world.
    std::optional<bool> active;
};

/// Copies a template or a live object with all below it, and names the copy "X(Clone)". Described fields are copied,
/// and references into the original then point into the copy. An active copy is created inside this call.
SceneObject& Instantiate(const SceneObject& original, const Placement& placement = {});
Component& InstantiateComponent(const Component& original, const Placement& placement);

/// Copies the component's whole object, and gives the component's counterpart.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T& Instantiate(const T& original, const Placement& placement = {}) {
    return static_cast<T&>(InstantiateComponent(original, placement));
}

/// At the end of the frame in which that much game time has passed. Until then it lives on as before.
/// These do nothing for what is already gone.
void Destroy(Ref<SceneObject> object, float delay = 0);
void Destroy(Ref<Component> component, float delay = 0);
/// Disables and destroys inside this call. The memory is still only freed at the end of the frame.
void DestroyImmediately(Ref<SceneObject> object);
void DestroyImmediately(Ref<Component> component);

template <class T>
Ref<T> Component::GetComponent() const {
    return Object().GetComponent<T>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
    return Object().GetComponents<T>();
}
template <class T>
Ref<T> Component::GetComponentInParent(Inactive inactive) const {
    return Object().GetComponentInParent<T>(inactive);
}
template <class T>
Ref<T> Component::GetComponentInChildren(Inactive inactive) const {
    return Object().GetComponentInChildren<T>(inactive);
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(Inactive inactive) const {
    return Object().GetComponentsInChildren<T>(inactive);
}

} // namespace engine
