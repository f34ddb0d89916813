#pragma once

#include "engine/scene/scene_object.h"

namespace engine {

/// A set of root objects that are loaded and unloaded together.
class Scene final : public Tracked {
public:
    const std::string& Name() const { return name; }
    std::vector<Ref<SceneObject>> RootObjects() const;

private:
    friend class Scenes;
    friend class SceneObject;
    friend class Transform;
    friend class TreeCopier;
    friend class World;

    explicit Scene(std::string name) : name(std::move(name)) {}

    std::string name;
    std::vector<Transform*> roots;
};

/// Work of the engine that takes some frames. A routine waits for it with `Until`.
struct AsyncOperation {
    float progress = 0; ///< 0 to 1
    bool isDone = false;
    bool failed = false; ///< The reason has been logged.
    Event<> Completed;
};

enum class LoadMode {
    Additive,
    Single, ///< Unloads all other scenes and becomes the active one.
};

/// The loaded scenes, and searches across them. The scene "garage" is the resource "Scenes/garage".
class Scenes {
public:
    static Scene& Create(std::string name);
    /// None, with an error logged, when it is missing or broken.
    static Ref<Scene> Load(std::string_view name, LoadMode mode = LoadMode::Additive);
    static std::shared_ptr<AsyncOperation> LoadAsync(std::string name, LoadMode mode = LoadMode::Additive);
    static void Unload(Ref<Scene> scene);
    static std::shared_ptr<AsyncOperation> UnloadAsync(Ref<Scene> scene);

    static Ref<Scene> Find(std::string_view name);
    /// In the order of loading.
    static std::vector<Ref<Scene>> All();

    /// Where new root objects go. While no scene is loaded it is the one that is never unloaded.
    static Scene& Active();
    static void SetActive(Scene& scene);

    /// Makes the object a root of that scene.
    static void Move(SceneObject& object, Scene& scene);
    /// Moves the object's whole tree to a scene that is never unloaded.
    static void KeepAcrossLoads(SceneObject& object);

    /// After its objects have been created and enabled, before they start.
    static inline Event<Scene&> Loaded;
    /// After its objects have been destroyed.
    static inline Event<Scene&> Unloaded;
    static inline Event<Scene&> ActiveChanged;

    /// How many scene objects exist, the loaded templates' included: what a leak of objects makes grow.
    static std::size_t ObjectCount();

    /// By its name, or by the last names of its path: "Car/Body".
    static Ref<SceneObject> FindObject(std::string_view path, Inactive inactive = Inactive::Skip);
    static Ref<SceneObject> FindWithTag(std::string_view tag, Inactive inactive = Inactive::Skip);
    static std::vector<Ref<SceneObject>> FindAllWithTag(std::string_view tag, Inactive inactive = Inactive::Skip);

    /// `T` is a component class or an interface. These walk every object: keep the result.
    template <class T>
    static Ref<T> FindComponent(Inactive inactive = Inactive::Skip) {
        T* found = nullptr;
        Search(inactive, [&](Component& component) { return (found = CastComponent<T>(component)) != nullptr; });
        return found;
    }
    template <class T>
    static std::vector<Ref<T>> FindComponents(Inactive inactive = Inactive::Skip) {
        std::vector<Ref<T>> found;
        Search(inactive, [&](Component& component) {
            if (T* match = CastComponent<T>(component))
                found.emplace_back(match);
            return false;
        });
        return found;
    }

    /// Visits the components of all scenes until `visit` returns true. `visit` must change nothing.
    static void Search(Inactive inactive, FunctionRef<bool(Component&)> visit);
};

} // namespace engine
