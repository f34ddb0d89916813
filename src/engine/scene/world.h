#pragma once

#include "engine/scene/scene.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

namespace engine {

class World;

namespace detail {

/// What is known of one component class: its order, and which of the callbacks it may override. A class is taken off
/// a callback's list the first time the default callback runs for one of its components.
struct ComponentTraits {
    const TypeInfo* type = nullptr;
    int priority = 0;
    std::array<bool, 3> mayOverride{true, true, true};
};

} // namespace detail

/// Copies object trees in two passes: first the objects and empty components, so that every counterpart exists, then
/// the components' fields, with references into the originals turned to the copies. Nothing is created or enabled:
/// the caller activates the copies once they are complete.
class TreeCopier {
public:
    explicit TreeCopier(World& world) : world(world) {}

    SceneObject& CopyTree(const SceneObject& original, Transform* parent, Scene& scene);
    void CopyFields();
    Tracked* CounterpartOf(const Tracked& original) const { return counterparts.at(&original); }
    /// Before the copy is first activated, so that nothing runs for it that should not.
    static void SetActiveSelf(SceneObject& copy, bool active);
    /// Creates and enables the copy, when it should run.
    void Activate(SceneObject& copy);

private:
    World& world;
    std::unordered_map<const Tracked*, Tracked*> counterparts;
    std::vector<std::pair<const Component*, Component*>> components;
};

/// The store of every scene object, template and scene, and the lists of components that take part in the frame.
/// Internal to the engine: the game reaches it through `SceneObject`, `Scenes` and the free functions of the scene.
/// One exists while an `Engine` does.
class World {
public:
    enum class Callback { Step, Frame, LateFrame };

    /// A root object that belongs to no scene and never runs. Children made below it with `SceneObject::Create` are
    /// templates too, and components added to any of them are configured but never created or enabled.
    static SceneObject& CreateTemplate(std::string name);

    static bool Exists();
    ~World();
    /// The loaded scenes in the order of loading, then the one that is never unloaded.
    static std::vector<Scene*> LiveScenes();

    // The frame's parts, called by the engine.

    /// Starts what has been enabled since, then calls the callback of every component on its list.
    static void RunCallbacks(Callback callback);
    /// Destroys what is due, and frees the memory of everything destroyed so far.
    static void EndFrame();

    /// Delivers a notice to the components of every scene, templates excepted.
    static void NotifyAll(Audience audience, FunctionRef<void(Component&)> deliver);

private:
    friend class Engine;
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class Scenes;
    friend class TreeCopier;
    friend SceneObject& Instantiate(const SceneObject&, const Placement&);
    friend Component& InstantiateComponent(const Component&, const Placement&);
    friend void Destroy(Ref<SceneObject>, float);
    friend void Destroy(Ref<Component>, float);
    friend void DestroyImmediately(Ref<SceneObject>);
    friend void DestroyImmediately(Ref<Component>);

    struct ListEntry {
        int priority;
        std::uint64_t order;
        Component* component; ///< Null once it has left the list.
    };

    struct CallbackList {
        std::vector<ListEntry> entries;
        /// Enabled while the list is being walked; they join it once the walk is over.
        std::vector<Component*> arriving;
        bool walking = false;
        bool hasGaps = false;
    };

    struct DueDestruction {
        Ref<SceneObject> object;
        Ref<Component> component;
        double time; ///< game time
    };

    World();

    static World& Get();
    /// Made and destroyed by the engine. `DestroyAll` runs the callbacks of destruction and keeps the memory, so that
    /// the engine can end the routines while what they point to still exists; `Close` frees it.
    static void Open();
    static void DestroyAll();
    static void Close();

    SceneObject& NewObject(std::string name, Scene& scene);
    detail::ComponentTraits& TraitsOf(const TypeInfo& type);

    // Lifetime of components.
    void Attach(SceneObject& object, std::unique_ptr<Component> component, const TypeInfo& type);
    static bool ShouldRun(const Component& component);
    /// Creates, then enables, those of `arrived` that should run and do not yet, in the order of priority.
    void Bring(std::span<Component* const> arrived);
    /// The same for everything at and below `root` that has just become active.
    void Activate(SceneObject& root);
    void Deactivate(SceneObject& root);
    void Enable(Component& component);
    void Disable(Component& component);
    void Create(Component& component);
    void StartWaiting();
    void DestroyNow(Component& component);
    void DestroyNow(SceneObject& object);
    void DestroyEverything();
    void Free();

    // The callback lists.
    void Join(Component& component);
    void Leave(Component& component);
    void Leave(Component& component, Callback callback);
    /// The default callback ran: its class does not override it.
    void Drop(Component& component, Callback callback);
    void Insert(CallbackList& list, int index, Component& component);
    void Tidy(int index);
    void Walk(Callback callback);

    void Unroot(Transform& transform);
    void SetScene(SceneObject& object, Scene& scene);

    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<std::unique_ptr<SceneObject>> freed;
    std::vector<Ref<SceneObject>> withDeadComponents;
    std::vector<std::unique_ptr<Scene>> scenes; ///< The loaded ones, in the order of loading.
    std::vector<std::unique_ptr<Scene>> freedScenes;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> templates;
    Scene* active = nullptr;
    std::unordered_map<const TypeInfo*, std::unique_ptr<detail::ComponentTraits>> traits;
    std::array<CallbackList, 3> lists;
    std::vector<Ref<Component>> waitingToStart;
    std::vector<DueDestruction> due;
    std::uint64_t enablings = 0;
};

} // namespace engine
