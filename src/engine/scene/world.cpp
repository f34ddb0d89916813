/*
 * Keeps every scene object in one store and drives its components through creation, enabling,
 * start, per-frame callbacks and destruction. Components that become active pass through `Bring`,
 * which creates and enables them and puts them on the callback lists; `Walk` first starts those
 * still waiting, then calls the list. Destruction runs its callbacks at once, but ownership only
 * moves to the `freed` lists, which `Free` empties at the end of a frame or at closing. User
 * callbacks may create, disable or destroy anything, so flags are set before a callback runs and
 * batches hold `Ref`s that are looked up again at each step.
 */
#include "engine/scene/world.h"

#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/engine.h"

#include <algorithm>

namespace engine {
namespace {

// Null before `Open` and after `Close`; `Exists` and `Get` tell by this whether there is a world.
std::unique_ptr<World>& Current() {
    static std::unique_ptr<World> world;
    return world;
}

// Indexed by the enum's value, so the names must stay in the order of `World::Callback`.
const char* CallbackName(World::Callback callback) {
    static constexpr const char* names[]{"OnStep", "OnFrame", "OnLateFrame"};
    return names[static_cast<int>(callback)];
}

/// Visits an object and those below it, parents first. `visit` returns false to skip what is below.
template <class Visit>
void ForTree(SceneObject& root, Visit&& visit) {
    // The visitor must leave the object's memory in place, since its children are read after the
    // visit. The last walk of `DestroyNow` meets this by moving ownership to `freed` instead of
    // deleting.
    if (!visit(root))
        return;
    // Indexed, because a visit may add children.
    for (std::size_t i = 0; i < root.GetTransform().ChildView().size(); ++i)
        ForTree(root.GetTransform().ChildView()[i]->Object(), visit);
}

void LogCallbackFault(const Component& component, std::string_view callback) {
    LogCurrentException(fmt::format("{} of {} on {}", callback, component.GetType().name, component.Object().Path()));
}

/// Runs one of a component's callbacks and logs what it throws, so that the game goes on.
template <class Call>
void Guard(Component& component, std::string_view callback, Call&& call) {
    try {
        call();
    } catch (...) {
        LogCallbackFault(component, callback);
    }
}

} // namespace

// Leaves out the component's own `enabled` flag, which `Bring` tests separately: a disabled
// component on an active object still gets OnCreate, but not OnEnable.
bool World::ShouldRun(const Component& component) {
    const SceneObject& object = *component.owningObject;
    return object.activeInHierarchy && !object.destroying && !component.lifecycle.destroying;
}

World::World() : persistent(new Scene("KeptAcrossLoads")), templates(new Scene("Templates")) {}

World::~World() = default;

World& World::Get() {
    if (!Current()) [[unlikely]]
        throw std::logic_error("scene objects need a running engine");
    return *Current();
}

bool World::Exists() {
    return Current() != nullptr;
}

void World::Open() {
    Current().reset(new World());
}

void World::DestroyAll() {
    if (Current())
        Current()->DestroyEverything();
}

void World::Close() {
    if (!Current())
        return;
    Current()->DestroyEverything();
    // Comes before the reset, so that destructors of what was destroyed still find a world through
    // `Get`. A `unique_ptr` becomes null before it deletes.
    Current()->Free();
    Current().reset();
}

std::vector<Scene*> World::LiveScenes() {
    World& world = Get();
    std::vector<Scene*> live;
    for (const std::unique_ptr<Scene>& scene : world.scenes)
        live.push_back(scene.get());
    // The templates scene is left out, so a walk over these scenes meets no template.
    live.push_back(world.persistent.get());
    return live;
}

SceneObject& World::CreateTemplate(std::string name) {
    MainThread::Assert();
    World& world = Get();
    // Templates share the store with ordinary objects; only their scene pointer tells them apart,
    // as in `NotifyAll`.
    SceneObject& object = world.NewObject(std::move(name), *world.templates);
    world.templates->roots.push_back(&object.transform);
    return object;
}

// The new object is stored but on no list of roots or children yet. The caller has to link it, as
// `CreateTemplate` does.
SceneObject& World::NewObject(std::string name, Scene& scene) {
    std::unique_ptr<SceneObject> object(new SceneObject());
    object->name = std::move(name);
    object->scene = &scene;
    // The transform is a member of the object and does not go through `Attach`, so its owner and
    // traits are set here.
    object->transform.owningObject = object.get();
    object->transform.lifecycle.traits = &TraitsOf(TypeOf<Transform>());
    // Taken before the push, this is the index the object will get. `objects[o.storePlace]` must
    // always be `o`, because destruction finds the slot through it.
    object->storePlace = objects.size();
    objects.push_back(std::move(object));
    return *objects.back();
}

// One record per class, made on first use and shared by all its components. They keep a plain
// pointer to it, so records are held by `unique_ptr` and stay at their address. The priority is 0
// unless the class or a base of it carries an `ExecutionPriority`.
detail::ComponentTraits& World::TraitsOf(const TypeInfo& type) {
    std::unique_ptr<detail::ComponentTraits>& found = traits[&type];
    if (!found) {
        found = std::make_unique<detail::ComponentTraits>();
        found->type = &type;
        if (const auto* priority = type.FindInherited<ExecutionPriority>())
            found->priority = priority->value;
    }
    return *found;
}

// Only links the component to its object; no callback runs until it is passed to `Bring`.
void World::Attach(SceneObject& object, std::unique_ptr<Component> component, const TypeInfo& type) {
    component->owningObject = &object;
    component->lifecycle.traits = &TraitsOf(type);
    object.components.push_back(std::move(component));
}

// Creation and enabling. Each step checks again whether the component should still run, since any callback may have
// deactivated or destroyed objects.

void World::Bring(std::span<Component* const> arrived) {
    std::vector<Ref<Component>> batch(arrived.begin(), arrived.end());
    // Stable, so equal priorities keep their order of arrival: 5, 0, 5 becomes 0, first 5, second
    // 5. The unchecked `Get` is fine here because no callback has run yet.
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        return a.Get()->lifecycle.traits->priority < b.Get()->lifecycle.traits->priority;
    });
    // Creation is a pass of its own, so every OnCreate of the batch has run before the first
    // OnEnable and may prepare what the others use there.
    for (const Ref<Component>& ref : batch)
        if (Component* component = ref.Get(); component && ShouldRun(*component) && !component->lifecycle.created)
            Create(*component);
    for (const Ref<Component>& ref : batch)
        if (Component* component = ref.Get(); component && ShouldRun(*component) && component->lifecycle.created &&
                                              component->lifecycle.enabled && !component->lifecycle.live)
            Enable(*component);
}

// Looks only at the root and below; whether the parent is active is up to the caller. Components
// are gathered first and run afterwards, so callbacks cannot disturb the walk. A child switched
// off itself is skipped with all that is below it.
void World::Activate(SceneObject& root) {
    std::vector<Component*> batch;
    ForTree(root, [&](SceneObject& object) {
        if (!object.activeSelf || object.destroying)
            return false;
        object.activeInHierarchy = true;
        for (const std::unique_ptr<Component>& component : object.components)
            if (!component->lifecycle.destroying)
                batch.push_back(component.get());
        return true;
    });
    Bring(batch);
}

void World::Deactivate(SceneObject& root) {
    std::vector<Ref<Component>> batch;
    ForTree(root, [&](SceneObject& object) {
        // Below an inactive object nothing is active, so the whole branch can be skipped.
        if (!object.activeInHierarchy)
            return false;
        object.activeInHierarchy = false;
        for (const std::unique_ptr<Component>& component : object.components)
            if (!component->lifecycle.destroying)
                batch.emplace_back(component.get());
        return true;
    });
    // An earlier OnDisable may have activated the object again; `ShouldRun` is then true and the
    // component stays live.
    for (const Ref<Component>& ref : batch)
        if (Component* component = ref.Get(); component && component->lifecycle.live && !ShouldRun(*component))
            Disable(*component);
    // Routines end when the object is deactivated, not when a component is merely disabled, which
    // is why `Disable` leaves them alone.
    for (const Ref<Component>& ref : batch)
        if (Component* component = ref.Get();
            component && component->lifecycle.hostsRoutines && !component->Object().activeInHierarchy)
            component->StopAllRoutines();
}

void World::Create(Component& component) {
    // Set before the call, so an OnCreate that throws counts as done and is not repeated.
    component.lifecycle.created = true;
    Guard(component, "OnCreate", [&] { component.OnCreate(); });
}

void World::Enable(Component& component) {
    component.lifecycle.live = true;
    component.lifecycle.enableOrder = ++enablings;
    Join(component);
    // Enabling again after the first start queues nothing, so OnStart runs once in a component's
    // life.
    if (!component.lifecycle.started)
        waitingToStart.emplace_back(component);
    Guard(component, "OnEnable", [&] { component.OnEnable(); });
}

void World::Disable(Component& component) {
    // Cleared, and the lists left, before the callback: if OnDisable destroys the component, it is
    // not disabled a second time.
    component.lifecycle.live = false;
    Leave(component);
    Guard(component, "OnDisable", [&] { component.OnDisable(); });
}

void World::StartWaiting() {
    // Repeats until no OnStart enables anything more, so those newcomers are started before the
    // coming walk too. Priority orders each batch, not the batches among themselves.
    while (!waitingToStart.empty()) {
        std::vector<Ref<Component>> batch = std::exchange(waitingToStart, {});
        std::erase_if(batch, [](const Ref<Component>& ref) { return !ref; });
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            return a.Get()->lifecycle.traits->priority < b.Get()->lifecycle.traits->priority;
        });
        for (const Ref<Component>& ref : batch) {
            Component* component = ref.Get();
            // A component disabled and enabled again before its start is queued twice; the
            // `started` test drops the second entry.
            if (!component || !component->lifecycle.live || component->lifecycle.started)
                continue;
            component->lifecycle.started = true;
            Guard(*component, "OnStart", [&] { component->OnStart(); });
        }
    }
}

// Destruction. Memory stays until the end of the frame, so that whatever called stays valid.

void World::DestroyNow(Component& component) {
    if (component.lifecycle.destroying)
        return;
    if (&component == &component.Object().transform) {
        LogError("the transform of {} goes only with its object", component.Object().Path());
        return;
    }
    // Marks it first, so a callback that destroys the same component again returns at the top.
    component.lifecycle.destroying = true;
    if (component.lifecycle.live)
        Disable(component);
    if (component.lifecycle.hostsRoutines)
        component.StopAllRoutines();
    component.lifecycle.calls.clear();
    if (component.lifecycle.created)
        Guard(component, "OnDestroy", [&] { component.OnDestroy(); });
    component.Expire();
    // Queues the object, not the component: `Free` sweeps the object's components for the
    // `destroying` flag. Queuing an object twice is harmless, as the second sweep finds nothing.
    withDeadComponents.emplace_back(component.Object());
}

void World::DestroyNow(SceneObject& root) {
    if (root.destroying)
        return;
    std::vector<Ref<Component>> dying;
    ForTree(root, [&](SceneObject& object) {
        // The whole tree is marked before any callback, so `ShouldRun` is false throughout and no
        // callback can bring part of it back to life.
        object.destroying = true;
        for (const std::unique_ptr<Component>& component : object.components)
            if (!component->lifecycle.destroying)
                dying.emplace_back(component.get());
        return true;
    });
    for (const Ref<Component>& ref : dying)
        if (Component* component = ref.Get(); component && component->lifecycle.live)
            Disable(*component);
    for (const Ref<Component>& ref : dying)
        if (Component* component = ref.Get(); component && !component->lifecycle.destroying) {
            component->lifecycle.destroying = true;
            if (component->lifecycle.hostsRoutines)
                component->StopAllRoutines();
            component->lifecycle.calls.clear();
            if (component->lifecycle.created)
                Guard(*component, "OnDestroy", [&] { component->OnDestroy(); });
        }

    // Read before `Unroot`, which clears it. The parent hears of the change only after the child
    // has left its list, and not at all if it is dying too.
    Transform* parent = root.transform.parent;
    Unroot(root.transform);
    if (parent && !parent->Object().destroying)
        parent->Object().Notify(Audience::Enabled, [](Component& component) { component.OnChildrenChanged(); });

    // Also what the callbacks above may have added below it.
    ForTree(root, [&](SceneObject& object) {
        object.destroying = true;
        object.activeInHierarchy = false;
        for (const std::unique_ptr<Component>& component : object.components) {
            component->lifecycle.destroying = true;
            component->lifecycle.live = false;
            // The callback lists hold plain pointers, so a component must be off them before its
            // memory goes.
            Leave(*component);
            component->Expire();
        }
        object.transform.Expire();
        object.Expire();
        // Fills the hole with the last object instead of shifting the rest. With A, B, C, D and B
        // dying, D moves to place 1 and gets `storePlace` 1, while C keeps 2. If the dying object
        // is itself the last, its slot is already empty and is just popped.
        const std::size_t place = object.storePlace;
        freed.push_back(std::move(objects[place]));
        if (place + 1 != objects.size()) {
            objects[place] = std::move(objects.back());
            objects[place]->storePlace = place;
        }
        objects.pop_back();
        return true;
    });
}

void World::Unroot(Transform& transform) {
    // `Siblings` depends on the parent, so the list is fetched before the parent is cleared.
    std::vector<Transform*>& siblings = transform.Siblings();
    std::erase(siblings, &transform);
    transform.parent = nullptr;
}

void World::DestroyEverything() {
    // Callbacks of the dying may make objects in turn; after a few rounds those are let go without any.
    for (int round = 0; round < 8 && !objects.empty(); ++round) {
        std::vector<Ref<SceneObject>> roots;
        for (const std::unique_ptr<SceneObject>& object : objects)
            if (!object->transform.parent)
                roots.emplace_back(*object);
        for (const Ref<SceneObject>& root : roots)
            if (SceneObject* object = root.Get())
                DestroyNow(*object);
    }
    while (!objects.empty()) {
        SceneObject& last = *objects.back();
        last.destroying = false; // Only a callback that never returned could have left it so.
        // `DestroyNow` returns at once for an object already marked, which would leave it in the
        // store and this loop without progress.
        DestroyNow(last);
    }
    waitingToStart.clear();
    due.clear();
    for (std::unique_ptr<Scene>& scene : scenes)
        freedScenes.push_back(std::move(scene));
    scenes.clear();
    active = nullptr;
}

void World::EndFrame() {
    World& world = Get();
    constexpr double tolerance = 1e-6;
    while (true) {
        std::vector<DueDestruction> ready;
        std::erase_if(world.due, [&](DueDestruction& destruction) {
            // Something due at 2.0000005 goes when the time is 2.0, so rounding does not hold it
            // back a frame.
            if (destruction.time > Time::PreciseNow() + tolerance)
                return false;
            ready.push_back(std::move(destruction));
            return true;
        });
        // Destruction callbacks may schedule more that is due at once, so `due` is searched again
        // until nothing is ready. They run after the search, not during it, because they may add
        // to `due`.
        if (ready.empty())
            break;
        for (const DueDestruction& destruction : ready) {
            if (SceneObject* object = destruction.object.Get())
                world.DestroyNow(*object);
            if (Component* component = destruction.component.Get())
                world.DestroyNow(*component);
        }
    }
    // Routines and tasks are dealt with before `Free`, while the objects destroyed in this frame
    // still have their memory.
    Engine::Routines().Prune();
    detail::EndOrphanedTasks();
    world.Free();
}

void World::Free() {
    for (const Ref<SceneObject>& ref : std::exchange(withDeadComponents, {}))
        if (SceneObject* object = ref.Get())
            std::erase_if(object->components,
                          [](const std::unique_ptr<Component>& component) { return component->lifecycle.destroying; });
    // Destructors may destroy more; those wait for the next frame.
    const auto dead = std::exchange(freed, {});
    const auto deadScenes = std::exchange(freedScenes, {});
    (void)dead;
    (void)deadScenes;
}

// The callback lists, kept in the order of priority and then of enabling.

void World::Join(Component& component) {
    // A value in `listPlaces` is an index into the entries when it is 0 or more, -1 when off the
    // list, and -2 while waiting in `arriving`. The test for -1 prevents joining twice.
    for (int index = 0; index < 3; ++index)
        if (component.lifecycle.traits->mayOverride[index] && component.lifecycle.listPlaces[index] == -1)
            Insert(lists[index], index, component);
}

void World::Insert(CallbackList& list, int index, Component& component) {
    if (list.walking) {
        list.arriving.push_back(&component);
        component.lifecycle.listPlaces[index] = -2;
        return;
    }
    const int priority = component.lifecycle.traits->priority;
    const ListEntry entry{priority, component.lifecycle.enableOrder, &component};
    // The usual case, with nothing to renumber. Gaps keep their priority, so comparing with one is
    // valid.
    if (list.entries.empty() || list.entries.back().priority <= priority) {
        component.lifecycle.listPlaces[index] = static_cast<int>(list.entries.size());
        list.entries.push_back(entry);
        return;
    }
    // Finds the place behind all equal priorities. Adding 0 to 0, 0, 5 puts it at index 2 and the
    // 5 moves to 3, so the entries from 2 on are renumbered.
    const auto place = std::upper_bound(list.entries.begin(), list.entries.end(), priority,
                                        [](int wanted, const ListEntry& present) { return wanted < present.priority; });
    // Two statements: the operands of one subtraction are unsequenced, and `begin` taken before a growing insert
    // would point into the freed buffer.
    const auto inserted = list.entries.insert(place, entry);
    const auto from = static_cast<std::size_t>(inserted - list.entries.begin());
    for (std::size_t i = from; i < list.entries.size(); ++i)
        if (Component* moved = list.entries[i].component)
            moved->lifecycle.listPlaces[index] = static_cast<int>(i);
}

void World::Leave(Component& component) {
    for (int index = 0; index < 3; ++index)
        Leave(component, static_cast<Callback>(index));
}

void World::Leave(Component& component, Callback callback) {
    const int index = static_cast<int>(callback);
    int& place = component.lifecycle.listPlaces[index];
    CallbackList& list = lists[index];
    if (place >= 0) {
        // Only blanked, not erased, so a running walk and the other components' places stay
        // correct. `Tidy` closes the gap.
        list.entries[static_cast<std::size_t>(place)].component = nullptr;
        list.hasGaps = true;
    } else if (place == -2) {
        std::erase(list.arriving, &component);
    }
    place = -1;
}

void World::Drop(Component& component, Callback callback) {
    // Applies to the whole class: components enabled later do not join this list, while those
    // already on it leave as their own default callback runs.
    component.lifecycle.traits->mayOverride[static_cast<int>(callback)] = false;
    Leave(component, callback);
}

void World::Tidy(int index) {
    CallbackList& list = lists[index];
    if (list.hasGaps) {
        std::erase_if(list.entries, [](const ListEntry& entry) { return entry.component == nullptr; });
        // Erasing has shifted the entries, so every stored place is rebuilt before arrivals are
        // inserted among them.
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            list.entries[i].component->lifecycle.listPlaces[index] = static_cast<int>(i);
        list.hasGaps = false;
    }
    for (Component* component : std::exchange(list.arriving, {})) {
        component->lifecycle.listPlaces[index] = -1;
        Insert(list, index, *component);
    }
}

void World::Walk(Callback callback) {
    // Before `walking` is set, so what OnStart enables joins the list directly and is called in
    // this same walk.
    StartWaiting();
    const int index = static_cast<int>(callback);
    CallbackList& list = lists[index];
    list.walking = true;
    // Arrivals wait aside and leavers leave a gap, so the entries neither move nor grow during the walk.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        Component* component = list.entries[i].component;
        if (!component)
            continue;
        try {
            switch (callback) {
            case Callback::Step: component->OnStep(); break;
            case Callback::Frame: component->OnFrame(); break;
            case Callback::LateFrame: component->OnLateFrame(); break;
            }
        } catch (...) {
            // The component may have destroyed itself before throwing; it can still be named,
            // because its memory lasts until `Free`.
            LogCallbackFault(*component, CallbackName(callback));
        }
    }
    list.walking = false;
    Tidy(index);
}

void World::RunCallbacks(Callback callback) {
    Get().Walk(callback);
}

void World::NotifyAll(Audience audience, FunctionRef<void(Component&)> deliver) {
    World& world = Get();
    // A snapshot, since a notice may create or destroy objects and so move the store's slots.
    // Objects made meanwhile do not get the notice, and those destroyed are skipped.
    std::vector<Ref<SceneObject>> everyone;
    for (const std::unique_ptr<SceneObject>& object : world.objects)
        if (object->scene != world.templates.get())
            everyone.emplace_back(*object);
    for (const Ref<SceneObject>& ref : everyone)
        if (SceneObject* object = ref.Get())
            object->Notify(audience, deliver);
}

// Changes the scene pointers only. A root finds its list of siblings through its scene, so it must
// be taken off the old scene's roots before this.
void World::SetScene(SceneObject& root, Scene& scene) {
    ForTree(root, [&](SceneObject& object) {
        object.scene = &scene;
        return true;
    });
}

} // namespace engine
