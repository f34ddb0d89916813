#pragma once

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

#include <set>
#include <string>
#include <vector>

namespace Velmoran {

/// A stored name of a resource that loads on first use. Every reference that has loaded something is listed, so that
/// leaving a match can release all of them at once.
class ObjectReferenceBase {
public:
    ObjectReferenceBase() = default;
    /// A copy names the same resource but has loaded nothing.
    ObjectReferenceBase(const ObjectReferenceBase&) {}
    ObjectReferenceBase& operator=(const ObjectReferenceBase&) { return *this; }
    virtual ~ObjectReferenceBase();

    virtual void Unload() {}

    /// `Unload` of every listed reference; then the list is empty.
    static void UnloadAll();

    static void Describe(engine::TypeBuilder<ObjectReferenceBase>& type);

protected:
    /// Lists this reference, once.
    void Register();

private:
    /// Never destroyed: references held by other statics leave it during the program's exit, in no fixed order.
    static std::set<ObjectReferenceBase*>& References();
};

/// The classes of devices, slowest first; `None` stands for "not chosen". The device's class comes from
/// `holdvane::DevicePerformance`.
enum class DevicePerformanceClass : std::int32_t { None = -1, Slow = 0, Medium_Slow, Medium, Medium_Fast, Fast };

/// A path to use instead on devices of that class or slower.
struct ObjectAlternative {
    std::string path;
    DevicePerformanceClass performanceClass = DevicePerformanceClass::None;
    static void Describe(engine::TypeBuilder<ObjectAlternative>& type);
};
struct ObjectAlternatives {
    std::vector<ObjectAlternative> alternatives;
    static void Describe(engine::TypeBuilder<ObjectAlternatives>& type);
};

namespace detail {

/// How a reference loads, copies and frees what it names: object templates are instantiated into the scene and
/// destroyed; assets are copied and dropped.
template <class T>
struct ReferenceKind {
    using Handle = std::shared_ptr<T>;
    static Handle Load(const std::string& path) { return engine::Resources::Load<T>(path); }
    static Handle Copy(const Handle& resource) { return std::make_shared<T>(*resource); }
    static bool Exists(const Handle& handle) { return handle != nullptr; }
    static void Destroy(Handle& handle) { handle.reset(); }
    static constexpr bool isTemplate = false;
};
template <>
struct ReferenceKind<engine::SceneObject> {
    using Handle = engine::Ref<engine::SceneObject>;
    static Handle Load(const std::string& path) { return engine::Resources::LoadTemplate(path); }
    static Handle Copy(const Handle& resource) { return &engine::Instantiate(*resource); }
    static bool Exists(const Handle& handle) { return static_cast<bool>(handle); }
    static void Destroy(Handle& handle) {
        if (handle)
            engine::Destroy(handle);
        handle = {};
    }
    static constexpr bool isTemplate = true;
};

/// The environment whose variants apply, or nothing outside a match.
std::optional<std::string> CurrentEnvironment();
bool DeviceAtMost(DevicePerformanceClass performanceClass);
void StoreDelayed(float time, std::function<void()> store);

} // namespace detail

/// A resource named by its path below the content folder, without extension: an object template
/// (`ObjectReference<engine::SceneObject>`) or an asset such as a material. It loads on first use, may take a
/// cheaper path on slow devices or the environment's variant (path + "_" + environment id), and keeps returned
/// copies for reuse. Main thread only.
template <class T>
class ObjectReference : public ObjectReferenceBase {
public:
    using Kind = detail::ReferenceKind<T>;
    using Handle = typename Kind::Handle;

    ObjectReference() = default;
    explicit ObjectReference(std::string path, std::string id = {}) : ID(std::move(id)), path(std::move(path)) {}
    ObjectReference(const ObjectReference& other)
        : ObjectReferenceBase(other), ID(other.ID), path(other.path), alternatives(other.alternatives),
          enviroVariants(other.enviroVariants) {}
    ObjectReference& operator=(const ObjectReference& other) {
        if (this != &other) {
            ID = other.ID;
            path = other.path;
            alternatives = other.alternatives;
            enviroVariants = other.enviroVariants;
        }
        return *this;
    }

    /// The resource itself (`referenceOnly`), or the one instance made of it; null when there is no resource.
    virtual Handle GetInstance(bool referenceOnly) {
        if (Kind::Exists(objectInstance) || path.empty()) {
            if (path.empty() && !ID.empty())
                engine::LogError("Object reference missing");
            // Asked for the resource, the instance would be copied in its place, wear and all.
            if (!NeedsVariant() && (!referenceOnly || path.empty()))
                return objectInstance;
        }
        if (!resourceReference)
            LoadResource();
        if (!resourceReference)
            return {};
        if (!referenceOnly)
            objectInstance = Kind::Copy(resourceReference);
        Register();
        return referenceOnly ? resourceReference : objectInstance;
    }
    Handle ObjectInstance() { return GetInstance(true); }
    void SetObjectInstance(Handle instance) { objectInstance = std::move(instance); }

    /// A kept copy that still exists, or else a new one; null when there is no resource.
    virtual Handle GetInstanceCopy() {
        while (!stack.empty()) {
            Handle copy = std::move(stack.back());
            stack.pop_back();
            if (Kind::Exists(copy))
                return copy;
        }
        Handle resource = GetInstance(true);
        return resource ? Kind::Copy(resource) : Handle();
    }
    virtual void StoreInstanceCopy(Handle copy) {
        if (Kind::Exists(copy))
            stack.push_back(std::move(copy));
    }
    /// Keeps `copy` after `time` seconds of game time, if it still exists then and the reference still lives.
    virtual void StoreInstanceCopyDelayed(Handle copy, float time) {
        try {
            detail::StoreDelayed(time, [alive = std::weak_ptr<bool>(life), this, copy]() {
                if (!alive.expired())
                    StoreInstanceCopy(copy);
            });
        } catch (const std::exception&) {
            // Not kept: the copy merely goes unused.
        }
    }

    /// The last alternative whose class is at or above the device's, or else `path`.
    virtual std::string GetPathForPerformance() const {
        if (!alternatives)
            return path;
        const std::string* chosen = nullptr;
        for (const ObjectAlternative& alternative : alternatives->alternatives)
            if (detail::DeviceAtMost(alternative.performanceClass))
                chosen = &alternative.path;
        return chosen ? *chosen : path;
    }

    /// Destroys the kept copies; the instance and the resource stay.
    void Unload() override { DestroyInstance(false); }

    /// Destroys the kept copies and, with `unloadResource`, lets go of the resource so that the next use loads it.
    void DestroyInstance(bool unloadResource) {
        try {
            for (Handle& copy : stack)
                Kind::Destroy(copy);
            stack.clear();
            if (unloadResource && resourceReference && !Kind::isTemplate) {
                engine::LogError("Resources.UnloadAsset {}", path);
                if constexpr (!Kind::isTemplate)
                    engine::Resources::Unload(*resourceReference);
            }
        } catch (const std::exception& error) {
            engine::LogError("Exception While Destroying Referenced Object: {}", error.what());
            stack.clear();
        }
        if (unloadResource) {
            engine::LogError("resourceReference = null {}", path);
            resourceReference = {};
        }
    }

    /// A hook for the kinds of reference that prepare something.
    virtual void Initialize() {}

    const std::string& LoadedVariant() const { return loadedVariant; }

    std::string ID;
    std::string path;
    std::shared_ptr<ObjectAlternatives> alternatives;
    bool enviroVariants = false;

    static void Describe(engine::TypeBuilder<ObjectReference>& type) {
        type.Name("Velmoran.ObjectReference<" + engine::TypeOf<T>().name + ">");
        type.template Base<ObjectReferenceBase>();
        type.Field("ID", &ObjectReference::ID);
        type.Field("path", &ObjectReference::path);
        type.Field("alternatives", &ObjectReference::alternatives);
        type.Field("enviroVariants", &ObjectReference::enviroVariants);
    }

private:
    /// Whether the instance at hand is not the one for the environment now in play.
    bool NeedsVariant() const {
        if (!enviroVariants)
            return false;
        const std::optional<std::string> environment = detail::CurrentEnvironment();
        const std::string id = environment.value_or("");
        return loadedVariant != id && !variantBlackList.contains(id);
    }

    void LoadResource() {
        const std::string chosen = GetPathForPerformance();
        const std::optional<std::string> environment = detail::CurrentEnvironment();
        loadedVariant.clear();
        if (chosen.empty())
            return;
        if (environment && enviroVariants) {
            resourceReference = Kind::Load(chosen + "_" + *environment);
            if (resourceReference) {
                loadedVariant = *environment;
                return;
            }
            variantBlackList.insert(*environment);
        }
        resourceReference = Kind::Load(chosen);
    }

    Handle resourceReference;
    Handle objectInstance;
    std::string loadedVariant;
    std::set<std::string> variantBlackList;
    std::vector<Handle> stack;
    /// Lets a delayed store find out that the reference has gone.
    std::shared_ptr<bool> life = std::make_shared<bool>();
};

/// A reference that belongs to an item of the store.
template <class T>
class StoreObjectReference : public ObjectReference<T> {
public:
    std::string storeKeyID;

    static void Describe(engine::TypeBuilder<StoreObjectReference>& type) {
        type.Name("Velmoran.StoreObjectReference<" + engine::TypeOf<T>().name + ">");
        type.template Base<ObjectReference<T>>();
        type.Field("storeKeyID", &StoreObjectReference::storeKeyID);
    }
};

/// References found by their `ID`; "None" stands for nothing where `allowNone` is set.
template <class Reference>
class ObjectReferences {
public:
    static constexpr std::string_view NoneKey = "None";
    using Handle = typename Reference::Handle;

    ObjectReferences() = default;
    explicit ObjectReferences(bool allowNone) : allowNone(allowNone) {}

    /// "None" first where allowed, then each non-empty ID once, in list order.
    std::vector<std::string> GetObjectIDs() const {
        std::vector<std::string> ids;
        if (allowNone)
            ids.emplace_back(NoneKey);
        for (const Reference& object : objects)
            if (!object.ID.empty() && std::find(ids.begin(), ids.end(), object.ID) == ids.end())
                ids.push_back(object.ID);
        return ids;
    }
    Handle GetInstance(std::string_view id, bool referenceOnly) {
        if (allowNone && id == NoneKey)
            return {};
        Reference* found = GetReferenceObject(id);
        return found ? found->GetInstance(referenceOnly) : Handle();
    }
    Handle GetInstanceCopy(std::string_view id) {
        if (allowNone && id == NoneKey)
            return {};
        Reference* found = GetReferenceObject(id);
        return found ? found->GetInstanceCopy() : Handle();
    }
    int GetIndex(std::string_view id) const {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].ID == id)
                return static_cast<int>(i);
        return -1;
    }
    Reference* GetReferenceObject(std::string_view id) {
        const int index = GetIndex(id);
        return index < 0 ? nullptr : &objects[static_cast<std::size_t>(index)];
    }
    void InitializeAll() {
        for (Reference& object : objects)
            object.Initialize();
    }

    std::vector<Reference> objects;
    bool allowNone = false;

    static void Describe(engine::TypeBuilder<ObjectReferences>& type) {
        type.Name("Velmoran.ObjectReferences<" + engine::TypeOf<Reference>().name + ">");
        type.Field("objects", &ObjectReferences::objects);
        type.Field("allowNone", &ObjectReferences::allowNone);
    }
};

} // namespace Velmoran
