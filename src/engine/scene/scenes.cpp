/*
 * Loads, unloads and finds scenes, and moves objects between them. The ordinary scenes stand in
 * the World's list in the order of loading, while the persistent one and the one for templates are
 * held apart, so that unloading cannot reach them. Loading copies the children of a scene template
 * in stages and activates them last. The versions over frames are routines that end in the same
 * Load and Unload and report through a shared AsyncOperation. Lookups by path, tag or component
 * share one walk over the objects.
 */
#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

/// How many root objects an unloading over frames destroys in each.
constexpr std::size_t rootsPerFrame = 64;

/// Visits the objects of every scene, kept ones last, parents first, until `visit` returns true.
bool VisitObjects(Inactive inactive, FunctionRef<bool(SceneObject&)> visit) {
    const auto walk = [&](const auto& self, SceneObject& object) -> bool {
        // An object that is inactive in the hierarchy has nothing active below it, so its whole
        // branch can be left out.
        if (inactive == Inactive::Skip && !object.ActiveInHierarchy())
            return false;
        if (visit(object))
            return true;
        for (Transform* child : object.GetTransform().ChildView())
            if (self(self, child->Object()))
                return true;
        return false;
    };
    for (Scene* scene : World::LiveScenes())
        for (const Ref<SceneObject>& root : scene->RootObjects())
            if (root && walk(walk, *root))
                return true;
    return false;
}

// Compares whole names from the end of the path upwards. For "Car/Body", the object must be named
// "Body" and its parent "Car"; what lies above "Car" does not matter. Running out of parents
// before the path is used up is no match.
bool EndsWithPath(const SceneObject& object, std::string_view path) {
    const Transform* at = &object.GetTransform();
    while (!path.empty()) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!at || at->Object().Name() != last)
            return false;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        at = at->Parent().Get();
    }
    return true;
}

Routine LoadOverFrames(std::string name, LoadMode mode, std::shared_ptr<AsyncOperation> operation) {
    operation->progress = 0.1f;
    co_await NextFrame();
    const Ref<Scene> loaded = Scenes::Load(name, mode);
    operation->progress = 1;
    operation->failed = !loaded;
    operation->isDone = true;
    // Raised last, so that listeners find the result fields already filled in.
    operation->Completed.Raise();
}

Routine UnloadOverFrames(Ref<Scene> scene, std::shared_ptr<AsyncOperation> operation) {
    // Counted once at the start, as the measure for the progress.
    const std::size_t total = scene ? scene->RootObjects().size() : 0;
    std::size_t destroyed = 0;
    while (scene && !scene->RootObjects().empty()) {
        co_await NextFrame();
        // Something else may have unloaded the scene during the wait.
        if (!scene)
            break;
        // A copy, since destroying roots changes the scene's own list.
        const std::vector<Ref<SceneObject>> roots = scene->RootObjects();
        for (std::size_t i = 0; i < roots.size() && i < rootsPerFrame; ++i, ++destroyed)
            DestroyImmediately(roots[i]);
        // With 130 roots, the three rounds give 64/130 = 0.49, 128/130 = 0.98 and then 0.99. The
        // cap keeps 1 for the time after Unload, also when callbacks add roots beyond the first
        // count.
        operation->progress = total ? std::min(0.99f, static_cast<float>(destroyed) / total) : 0.99f;
    }
    Scenes::Unload(scene);
    operation->progress = 1;
    operation->isDone = true;
    operation->Completed.Raise();
}

} // namespace

// Returns references in a list of its own, so callers can destroy or move roots while they walk
// it.
std::vector<Ref<SceneObject>> Scene::RootObjects() const {
    std::vector<Ref<SceneObject>> objects;
    objects.reserve(roots.size());
    for (Transform* root : roots)
        objects.emplace_back(root->Object());
    return objects;
}

Scene& Scenes::Create(std::string name) {
    MainThread::Assert();
    World& world = World::Get();
    world.scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    Scene& scene = *world.scenes.back();
    // The first scene becomes active by itself; later ones need SetActive.
    if (!world.active)
        SetActive(scene);
    return scene;
}

Ref<Scene> Scenes::Load(std::string_view name, LoadMode mode) {
    MainThread::Assert();
    // Looked up before anything is unloaded, so a wrong name in Single mode leaves the present
    // scenes as they are.
    const Ref<SceneObject> source = Resources::LoadSceneTemplate(name);
    if (!source) {
        LogError("there is no scene {}", name);
        return {};
    }
    World& world = World::Get();
    if (mode == LoadMode::Single)
        for (const Ref<Scene>& other : All())
            Unload(other);

    Scene& scene = Create(std::string(name));
    // If the unloading left no scene active, Create has already done this and the call returns
    // early. It matters when a callback has made another scene meanwhile.
    if (mode == LoadMode::Single)
        SetActive(scene);
    TreeCopier copier(world);
    std::vector<Ref<SceneObject>> roots;
    // The template's top object is just a holder: its children become the roots of the new scene.
    for (const Transform* root : source->GetTransform().ChildView())
        roots.emplace_back(copier.CopyTree(root->Object(), nullptr, scene));
    // Fields are copied once every tree exists, so that a reference from one root's tree to
    // another's has a counterpart to point to. Activation follows, so callbacks see finished
    // fields. It may destroy a later root, hence the check of each reference.
    copier.CopyFields();
    for (const Ref<SceneObject>& root : roots)
        if (root)
            copier.Activate(*root);
    Loaded.Raise(scene);
    return scene;
}

std::shared_ptr<AsyncOperation> Scenes::LoadAsync(std::string name, LoadMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    Engine::Routines().Start(Engine::Instance(), LoadOverFrames(std::move(name), mode, operation));
    return operation;
}

void Scenes::Unload(Ref<Scene> scene) {
    MainThread::Assert();
    Scene* unloaded = scene.Get();
    if (!unloaded)
        return;
    World& world = World::Get();
    const auto place = std::find_if(world.scenes.begin(), world.scenes.end(),
                                    [&](const std::unique_ptr<Scene>& loaded) { return loaded.get() == unloaded; });
    // The persistent scene and the templates' scene are not in this list and end up here.
    if (place == world.scenes.end()) {
        LogError("the scene {} is never unloaded", unloaded->Name());
        return;
    }
    // The callbacks of the dying may make new objects in this scene: those go too.
    for (int round = 0; round < 8 && !unloaded->roots.empty(); ++round)
        for (const Ref<SceneObject>& root : unloaded->RootObjects())
            DestroyImmediately(root);

    // The scene changes owner instead of being deleted, because the events below still use it. It
    // leaves the list before a new active scene is picked, so it cannot be picked itself.
    world.freedScenes.push_back(std::move(*place));
    world.scenes.erase(place);
    if (world.active == unloaded) {
        // The most recently loaded scene takes over. With none left, the null makes Active() fall
        // back to the persistent scene.
        world.active = world.scenes.empty() ? nullptr : world.scenes.back().get();
        ActiveChanged.Raise(Active());
    }
    // Listeners are told before the scene expires, while references to it still hold.
    Unloaded.Raise(*unloaded);
    unloaded->Expire();
}

std::shared_ptr<AsyncOperation> Scenes::UnloadAsync(Ref<Scene> scene) {
    auto operation = std::make_shared<AsyncOperation>();
    Engine::Routines().Start(Engine::Instance(), UnloadOverFrames(std::move(scene), operation));
    return operation;
}

// Searches the ordinary scenes only. Of several with the same name, the one loaded first is given.
Ref<Scene> Scenes::Find(std::string_view name) {
    for (const std::unique_ptr<Scene>& scene : World::Get().scenes)
        if (scene->Name() == name)
            return *scene;
    return {};
}

// The list is a copy, which lets Load unload scenes while it goes through it.
std::vector<Ref<Scene>> Scenes::All() {
    std::vector<Ref<Scene>> all;
    for (const std::unique_ptr<Scene>& scene : World::Get().scenes)
        all.emplace_back(*scene);
    return all;
}

Scene& Scenes::Active() {
    World& world = World::Get();
    return world.active ? *world.active : *world.persistent;
}

void Scenes::SetActive(Scene& scene) {
    World& world = World::Get();
    // The persistent scene is active only by default, when `active` is null, and is refused here
    // like the templates' scene and an expired one.
    if (&scene == world.templates.get() || &scene == world.persistent.get() || !scene.Life().IsAlive()) {
        LogError("the scene {} cannot be the active one", scene.Name());
        return;
    }
    if (world.active == &scene)
        return;
    world.active = &scene;
    ActiveChanged.Raise(scene);
}

void Scenes::Move(SceneObject& object, Scene& scene) {
    MainThread::Assert();
    World& world = World::Get();
    if (&scene == world.templates.get() || object.IsTemplate() || !scene.Life().IsAlive()) {
        LogError("{} cannot move to the scene {}", object.Path(), scene.Name());
        return;
    }
    Transform& transform = object.GetTransform();
    // Only a root can be listed in a scene, so a child is first taken from its parent without
    // changing its place in the world.
    if (transform.Parent())
        transform.SetParent({}, Keep::WorldPose);
    // Detaching sends notices whose callbacks may destroy the object. It also makes the object a
    // root of its present scene, so there is nothing left to do if that is the target.
    if (&object.GetScene() == &scene || !object.Life().IsAlive())
        return;
    // Taken out of the old scene's roots while the object still names that scene; only then does
    // it get the new one and a place at the end of its roots.
    world.Unroot(transform);
    world.SetScene(object, scene);
    scene.roots.push_back(&transform);
}

void Scenes::KeepAcrossLoads(SceneObject& object) {
    // Starts from the root, since Move would tear a child away from its tree.
    Move(object.GetTransform().Root().Object(), *World::Get().persistent);
}

Ref<SceneObject> Scenes::FindObject(std::string_view path, Inactive inactive) {
    SceneObject* found = nullptr;
    VisitObjects(inactive, [&](SceneObject& object) {
        if (!EndsWithPath(object, path))
            return false;
        found = &object;
        return true;
    });
    return found;
}

Ref<SceneObject> Scenes::FindWithTag(std::string_view tag, Inactive inactive) {
    SceneObject* found = nullptr;
    VisitObjects(inactive, [&](SceneObject& object) {
        if (object.Tag() != tag)
            return false;
        found = &object;
        return true;
    });
    return found;
}

std::vector<Ref<SceneObject>> Scenes::FindAllWithTag(std::string_view tag, Inactive inactive) {
    std::vector<Ref<SceneObject>> found;
    VisitObjects(inactive, [&](SceneObject& object) {
        if (object.Tag() == tag)
            found.emplace_back(object);
        // Returning false keeps the walk going, so the result has parents before their children.
        return false;
    });
    return found;
}

void Scenes::Search(Inactive inactive, FunctionRef<bool(Component&)> visit) {
    // Own scope does not look at `inactive`; the filtering is done by VisitObjects. A true from
    // `visit` is passed on and ends the walk through all scenes.
    VisitObjects(inactive,
                 [&](SceneObject& object) { return object.Search(SceneObject::Scope::Own, inactive, visit); });
}

std::size_t Scenes::ObjectCount() {
    return World::Get().objects.size();
}

} // namespace engine
