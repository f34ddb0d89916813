#include "framework/config/config.h"

#include "engine/core/log.h"
#include "engine/reflect/copy.h"
#include "framework/config/config_node.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/reflection_utility.h"

#include <charconv>

namespace Velmoran::Config {

using engine::Boxed;
using engine::TypeInfo;
using engine::TypeKind;

namespace {

/// The tree is read before the framework's logger exists, so its lines fall back on the engine's log.
template <class... Args>
void Write(Severity severity, fmt::format_string<Args...> format, Args&&... arguments) {
    const std::string text = fmt::format(format, std::forward<Args>(arguments)...);
    if (Log::IsCreated() && Log::Instance()) {
        if (severity == Severity::Info)
            Log::Info(text);
        else
            Log::Error(text);
    } else {
        engine::WriteLog(severity == Severity::Info ? engine::LogLevel::Info : engine::LogLevel::Error, text);
    }
}

template <class Interface>
Interface* As(const TypeInfo& type, void* object) {
    return static_cast<Interface*>(type.Upcast(object, engine::TypeOf<Interface>()));
}

TypeInfo::BoundField FieldNamed(const TypeInfo& type, void* object, const std::string& key) {
    TypeInfo::BoundField found = type.FindField(key, object);
    if (found.info)
        return found;
    type.ForEachField(object, [&](const engine::FieldInfo& field, void* value) {
        const auto* alias = field.attributes.Find<SerializeToJsonAs>();
        if (!found.info && alias && alias->alias == key)
            found = {&field, value};
    });
    return found;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool UpdateValue(const PropertyTree* patchTree, const StringProperty* patchLeaf, const TypeInfo& type, void* value,
                 const std::string& name);

bool UpdateList(const PropertyTree& patch, const TypeInfo& type, void* list) {
    std::size_t highest = 0;
    bool any = false;
    const auto indexOf = [](const std::string& key) -> std::optional<std::size_t> {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
        return error == std::errc() && end == key.data() + key.size() ? std::optional(index) : std::nullopt;
    };
    for (const auto& [key, leaf] : patch.GetProperties())
        if (const auto index = indexOf(key))
            highest = std::max(highest, *index), any = true;
    for (const auto& [key, tree] : patch.GetPropertyTrees())
        if (const auto index = indexOf(key))
            highest = std::max(highest, *index), any = true;
    if (!any)
        return true;
    const std::size_t size = type.list.size(list);
    if (highest >= size) {
        // A fixed array refuses every other length; a list grows, which is done by reading it whole again.
        Boxed probe = type.Create();
        if (!type.list.reset(probe.Address(), highest + 1)) {
            Write(Severity::Error, "Dynamic expansion of arrays is not supported through reflection. Array will not be "
                                   "updated!");
            return false;
        }
        const std::size_t entries = patch.GetProperties().size() + patch.GetPropertyTrees().size();
        if (highest + 1 > size + entries) {
            Write(Severity::Error, "A patch grows a list past its own entries");
            return false;
        }
        const auto whole = Json::GetPropertyTreeFromJson(Json::SerializeToString(type, list));
        whole->HasSequentialLayout = true;
        whole->Update(patch);
        const Boxed read = Json::DeserializeFromPropertyTree(type, whole);
        if (!read)
            return false;
        engine::CopyValue(type, read.Address(), list);
        return true;
    }
    bool updated = true;
    for (const auto& [key, leaf] : patch.GetProperties())
        if (const auto index = indexOf(key))
            type.list.edit(list, *index, [&, &key = key, &leaf = leaf](void* item) {
                updated &= UpdateValue(nullptr, leaf.get(), type.element(), item, "array[" + key + "]");
            });
    for (const auto& [key, tree] : patch.GetPropertyTrees())
        if (const auto index = indexOf(key))
            type.list.edit(list, *index, [&, &key = key, &tree = tree](void* item) {
                updated &= UpdateValue(tree.get(), nullptr, type.element(), item, "array[" + key + "]");
            });
    return updated;
}

bool UpdateMap(const PropertyTree& patch, const TypeInfo& type, void* map) {
    const TypeInfo& key = type.key();
    if (key.kind != TypeKind::Text && key.kind != TypeKind::Integer && key.kind != TypeKind::Enum &&
        key.kind != TypeKind::Bool) {
        Write(Severity::Error,
              "Can't update contents in dictionary of type <{}>. The key needs to be a string, enum, or a primitive",
              type.name);
        return false;
    }
    // Only entries that exist are updated; a patch adds none.
    std::vector<std::string> existing;
    type.map.forEach(map, [&](const void* entryKey, const void*) {
        existing.push_back(Lower(Json::SerializeToString(key, entryKey)));
    });
    const auto has = [&](const std::string& name) {
        Boxed probe = key.Create();
        Json::SetFromText(name, key, probe.Address(), "key");
        const std::string text = Lower(Json::SerializeToString(key, probe.Address()));
        return std::find(existing.begin(), existing.end(), text) != existing.end();
    };
    const auto fillKey = [&](const std::string& name) {
        return [&key, name](void* keyValue) { Json::SetFromText(name, key, keyValue, "key"); };
    };
    bool updated = true;
    for (const auto& [name, leaf] : patch.GetProperties())
        if (has(name))
            updated &= UpdateValue(nullptr, leaf.get(), type.element(), type.map.insert(map, fillKey(name)), name);
    for (const auto& [name, tree] : patch.GetPropertyTrees())
        if (has(name))
            updated &= UpdateValue(tree.get(), nullptr, type.element(), type.map.insert(map, fillKey(name)), name);
    return updated;
}

/// One field's or element's new value: a patch sub-tree updates what is there, a leaf replaces it.
bool UpdateValue(const PropertyTree* patchTree, const StringProperty* patchLeaf, const TypeInfo& type, void* value,
                 const std::string& name) {
    if (patchLeaf) {
        const bool isNull = Lower(patchLeaf->Value()) == "null";
        if (isNull && (type.kind == TypeKind::Shared || type.kind == TypeKind::Optional)) {
            if (type.kind == TypeKind::Shared)
                type.shared.set(value, nullptr);
            else
                type.optional.reset(value);
            return true;
        }
        Json::SetFromText(patchLeaf->Value(), type, value, name);
        return true;
    }
    if (!patchTree) // neither a leaf nor a tree: nothing to change
        return true;
    switch (type.kind) {
    case TypeKind::Shared: {
        const auto object = type.shared.get(value);
        if (object && type.element().kind == TypeKind::Record) {
            const engine::TypedPointer real = type.element().MostDerived(object.get());
            return Config::UpdateContents(*patchTree, *real.type, real.address);
        }
        if (object)
            return Config::UpdateContents(*patchTree, type.element(), object.get());
        const auto copy = std::make_shared<PropertyTree>();
        copy->Update(*patchTree);
        const Boxed made = Json::DeserializeFromPropertyTree(type.element(), copy);
        if (made)
            type.shared.set(value, made.ShareAs(type.element()));
        return true;
    }
    case TypeKind::Optional:
        if (!type.optional.get(value))
            type.optional.emplace(value);
        return Config::UpdateContents(*patchTree, type.element(), type.optional.get(value));
    case TypeKind::Record:
    case TypeKind::List:
    case TypeKind::Map: return Config::UpdateContents(*patchTree, type, value);
    default: return true;
    }
}

} // namespace

void Describe(engine::TypeBuilder<Config>& type) {
    type.Base<PropertyTree>();
}

std::string Config::GetConfigNodeKey(const TypeInfo& type) {
    if (type.Is(engine::TypeOf<JsonConfigNode>()))
        return type.name;
    Write(Severity::Error,
          "Unable to retrieve config node key for config node of type '{}'. Please provide config node explicitly for "
          "this type.",
          type.name);
    return {};
}

Boxed Config::Default(const TypeInfo& type, std::string_view key) {
    const std::string name(key);
    if (const Boxed* kept = defaultObjectsReferences.TryGet(name); kept && kept->Type()->Is(type))
        return *kept;
    if (!type.CanCreate()) {
        Write(Severity::Error, "Cannot make a default {} for key {}", type.name, key);
        return {};
    }
    Boxed made(type, ReflectionUtility::CreateInstance(type, type));
    defaultObjectsReferences.insert_or_assign(name, made);
    return made;
}

Boxed Config::GetDeserializedPropertyTree(const TypeInfo& type, std::string_view key) {
    const auto tree = GetPropertyTree(key);
    if (!tree) {
        if (const Boxed* kept = defaultObjectsReferences.TryGet(std::string(key)); kept && kept->Type()->Is(type))
            return *kept;
        Write(Severity::Info, "Could not find property tree data under {}. Defaulting values!", key);
        return Default(type, key);
    }
    if (const auto found = deserializedObjectsReferences.find(tree.get());
        found != deserializedObjectsReferences.end() && found->second.tree.lock() == tree) {
        if (found->second.object.Type()->Is(type))
            return found->second.object;
        Write(Severity::Error,
              "Requested property tree as type '{}' is incompatible with instance cache (type '{}'). This error might "
              "be caused because an incorrect type or property tree key was selected for getting a deserialized "
              "property tree from Config.",
              type.name, found->second.object.Type()->name);
    }
    return Deserialize(tree, type, key);
}

Boxed Config::Deserialize(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& type, std::string_view key) {
    try {
        Boxed made = Json::DeserializeFromPropertyTree(type, tree);
        if (!made)
            return Default(type, key);
        deserializedObjectsReferences[tree.get()] = {tree, made};
        return made;
    } catch (const InvalidJsonFormatException& error) {
        Write(Severity::Error, "Json deserialization exception.\n{}", error.what());
    } catch (const std::exception& error) {
        Write(Severity::Error, "Error while deserializing config for key {}:\n{}\n{}\n{}. Defaulting values", key,
              typeid(error).name(), error.what(), "");
    }
    return Default(type, key);
}

void Config::Update(const PropertyTree& patch) {
    PropertyTree::Update(patch);
    for (const auto& [key, sub] : patch.GetPropertyTrees()) {
        const auto mine = GetPropertyTree(key);
        if (!mine)
            continue;
        const auto found = deserializedObjectsReferences.find(mine.get());
        if (found == deserializedObjectsReferences.end() || found->second.tree.lock() != mine)
            continue;
        const Boxed& object = found->second.object;
        UpdateContents(*sub, *object.Type(), object.Address());
    }
}

bool Config::UpdateContents(const PropertyTree& patch, const TypeInfo& type, void* object) {
    if (const auto* controller = As<IExternalUpdateController>(type, object);
        controller && !controller->WantsExternalUpdates())
        return false;
    bool updated = true;
    switch (type.kind) {
    case TypeKind::List: updated = UpdateList(patch, type, object); break;
    case TypeKind::Map: updated = UpdateMap(patch, type, object); break;
    case TypeKind::Record:
        // A change of the concrete type cannot be made in place.
        if (patch.ContainsPropertyKey(Json::EncodedTypeKey))
            return false;
        for (const auto& [key, sub] : patch.GetPropertyTrees()) {
            const auto field = FieldNamed(type, object, key);
            if (!field.info) {
                Write(Severity::Error, "Could not find field `{}` for object of type <{}>", key, type.name);
                continue;
            }
            UpdateValue(sub.get(), nullptr, field.info->type(), field.value, key);
        }
        for (const auto& [key, leaf] : patch.GetProperties()) {
            const auto field = FieldNamed(type, object, key);
            if (!field.info) {
                Write(Severity::Error, "Could not find field `{}` for object of type <{}>", key, type.name);
                continue;
            }
            UpdateValue(nullptr, leaf.get(), field.info->type(), field.value, key);
        }
        type.FinishReading(object);
        break;
    default: return false;
    }
    if (updated)
        if (auto* notifier = As<IExternalUpdateNotifier>(type, object))
            notifier->UpdatedExternally();
    return updated;
}

void Config::ClearWeakReferences() {
    deserializedObjectsReferences.clear();
    defaultObjectsReferences.clear();
}

void Config::OnObjectChanged() {
    PropertyTree::OnObjectChanged();
    const auto found = deserializedObjectsReferences.find(this);
    if (found == deserializedObjectsReferences.end())
        return;
    const Boxed& object = found->second.object;
    if (auto* watcher = As<IContainerUpdateWatcher>(*object.Type(), object.Address()))
        watcher->OwnerContainerUpdated();
    if (auto* watcher = As<IPropertyTreeUpdateWatcher>(*object.Type(), object.Address()))
        watcher->OwnerPropertyTreeUpdated();
}

} // namespace Velmoran::Config
