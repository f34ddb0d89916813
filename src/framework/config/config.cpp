/*
 * Merges patches into the settings tree and writes the same values into the objects already read
 * from it. `Config::Update` first filters the patch against the reflected field types, then merges
 * what is left into the tree, then walks the top-level sub-trees into their cached objects. That
 * walk is a recursion: `UpdateContents` picks list, map or record, and `UpdateValue` writes a leaf
 * or goes back to `UpdateContents` one level deeper. Requests for typed nodes use the same cache
 * of read objects, keyed by the address of the sub-tree, and a second one of defaults, keyed by
 * name.
 */
#include "framework/config/config.h"

#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/math/date_time.h"
#include "engine/reflect/copy.h"
#include "engine/reflect/type_registry.h"
#include "engine/resources/asset.h"
#include "framework/config/config_node.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/reflection_utility.h"

#include <charconv>
#include <unordered_map>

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
        // Only `Info` is told apart here; any other severity goes out as an error.
        if (severity == Severity::Info)
            Log::Info(text);
        else
            Log::Error(text);
    } else {
        engine::WriteLog(severity == Severity::Info ? engine::LogLevel::Info : engine::LogLevel::Error, text);
    }
}

// The object's address as an `Interface`. Callers take null to mean that the type does not
// implement it, so test the result before use.
template <class Interface>
Interface* As(const TypeInfo& type, void* object) {
    return static_cast<Interface*>(type.Upcast(object, engine::TypeOf<Interface>()));
}

// The reflected name goes first and the JSON alias is only a fallback, so a field's own name beats
// another field's equal alias. Among equal aliases the first one visited wins.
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

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` can hold for bytes outside ASCII.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Declared ahead because the calls go in a circle: lists and maps update their items through it,
// and it comes back to them through `Config::UpdateContents`.
bool UpdateValue(const PropertyTree* patchTree, const StringProperty* patchLeaf, const TypeInfo& type, void* value,
                 const std::string& name);

// Patches a list by index: the keys of the patch are decimal positions, and other keys are passed
// over. Positions inside the list are edited in place; one past the end makes the whole list be
// read again.
bool UpdateList(const PropertyTree& patch, const TypeInfo& type, void* list) {
    std::size_t highest = 0;
    bool any = false;
    // The whole key has to be a number: "2" gives 2, while "2a" stops before its end and "-1" is
    // no unsigned number, so both give none.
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
    // No key was an index, so there is nothing to write, and that counts as success.
    if (!any)
        return true;
    const std::size_t size = type.list.size(list);
    if (highest >= size) {
        // A fixed array refuses every other length; a list grows, which is done by reading it whole again.
        Boxed probe = type.Create();
        // The new length is tried on a throwaway instance, so a type that refuses it leaves the
        // real list untouched.
        if (!type.list.reset(probe.Address(), highest + 1)) {
            Write(Severity::Error, "Dynamic expansion of arrays is not supported through reflection. Array will not be "
                                   "updated!");
            return false;
        }
        // Bounds the growth by what the patch brings. With 3 items, a patch of "3" and "4" needs
        // length 5 and may reach 3 + 2 = 5; a lone "9" needs 10 but may reach only 3 + 1 = 4 and
        // is refused.
        const std::size_t entries = patch.GetProperties().size() + patch.GetPropertyTrees().size();
        if (highest + 1 > size + entries) {
            Write(Severity::Error, "A patch grows a list past its own entries");
            return false;
        }
        // The present items are written out as a tree and the patch is merged over them, so items
        // that the patch does not name keep their values in the longer list.
        const auto whole = Json::GetPropertyTreeFromJson(Json::SerializeToString(type, list));
        whole->HasSequentialLayout = true;
        whole->Update(patch);
        // Nothing has been written to the living list yet, so an empty result here leaves it as it
        // was.
        const Boxed read = Json::DeserializeFromPropertyTree(type, whole);
        if (!read)
            return false;
        // Copied into the existing list, because `list` points into the object that owns it and
        // has to stay at that address.
        engine::CopyValue(type, read.Address(), list);
        return true;
    }
    // From here on each index is below `size`. The results are joined with `&=`, which does not
    // short-circuit, so one refused item does not keep the rest from being updated.
    bool updated = true;
    // `key` and `leaf` are captured through initialisers because a lambda could not capture
    // structured bindings directly before C++20.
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

// Patches the values of a map whose keys can be written as one text; other key kinds are refused
// before anything changes.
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
    // The name is first read as a real key and then written out again, so both sides of the
    // comparison are text from the same serializer and not the patch's own spelling.
    const auto has = [&](const std::string& name) {
        Boxed probe = key.Create();
        Json::SetFromText(name, key, probe.Address(), "key");
        const std::string text = Lower(Json::SerializeToString(key, probe.Address()));
        return std::find(existing.begin(), existing.end(), text) != existing.end();
    };
    // `name` is captured by value because the returned function runs after this lambda has ended.
    // `key` may stay a reference, as it belongs to the type.
    const auto fillKey = [&](const std::string& name) {
        return [&key, name](void* keyValue) { Json::SetFromText(name, key, keyValue, "key"); };
    };
    bool updated = true;
    for (const auto& [name, leaf] : patch.GetProperties())
        if (has(name))
            updated &= UpdateValue(nullptr, leaf.get(), type.element(), type.map.insert(map, fillKey(name)), name);
    // `insert` gives the address of the entry's value, and the sub-tree is then applied to that
    // value in place.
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
        // Null clears a pointer or an optional. For other kinds the word goes on to `SetFromText`
        // like any other text.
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
        // The declared element type may be a base class. The update runs on the most derived type
        // and its address, so that fields of the derived class are found as well.
        const auto object = type.shared.get(value);
        if (object && type.element().kind == TypeKind::Record) {
            const engine::TypedPointer real = type.element().MostDerived(object.get());
            return Config::UpdateContents(*patchTree, *real.type, real.address);
        }
        if (object)
            return Config::UpdateContents(*patchTree, type.element(), object.get());
        // There is no object to patch yet, so one is made from the patch alone. The reader wants a
        // shared tree and the patch is only borrowed, hence the copy.
        const auto copy = std::make_shared<PropertyTree>();
        copy->Update(*patchTree);
        const Boxed made = Json::DeserializeFromPropertyTree(type.element(), copy);
        // When nothing could be read the pointer stays null, and the call still counts as done.
        if (made)
            type.shared.set(value, made.ShareAs(type.element()));
        return true;
    }
    case TypeKind::Optional:
        // An empty optional gets a value first, because `UpdateContents` needs an existing object
        // to write into.
        if (!type.optional.get(value))
            type.optional.emplace(value);
        return Config::UpdateContents(*patchTree, type.element(), type.optional.get(value));
    case TypeKind::Record:
    case TypeKind::List:
    case TypeKind::Map: return Config::UpdateContents(*patchTree, type, value);
    default: return true;
    }
}

/// A field of a record, by its name, a former one or its JSON alias, in the record or its bases.
const engine::FieldInfo* FieldInfoNamed(const TypeInfo& type, const std::string& key) {
    // Works from the type alone, unlike `FieldNamed`, so a patch can be judged before any object
    // of that type exists.
    if (const auto found = type.FindField(key); found.info)
        return found.info;
    for (const engine::FieldInfo& field : type.fields)
        if (const auto* alias = field.attributes.Find<SerializeToJsonAs>(); alias && alias->alias == key)
            return &field;
    // Bases are searched depth first, in the order they are listed, and only after the type's own
    // aliases, so the nearest class wins.
    for (const TypeInfo::Base& base : type.bases)
        if (const engine::FieldInfo* field = FieldInfoNamed(*base.type, key))
            return field;
    return nullptr;
}

// Letter case does not matter, so "Null" counts too, but surrounding spaces do: " null" is
// ordinary text.
bool IsNull(const StringProperty& leaf) {
    return Lower(leaf.Value()) == "null";
}

/// Records that the configuration writes as one text as well as an object.
bool ReadsFromText(const TypeInfo& type) {
    // Types are compared by address, so only these four exact types match and not a type derived
    // from them.
    return &type == &engine::TypeOf<engine::DateTime>() || &type == &engine::TypeOf<engine::TimeSpan>() ||
           &type == &engine::TypeOf<engine::Color>() || &type == &engine::TypeOf<engine::Color32>();
}

// Removes spaces only; tabs and line breaks stay. A text of nothing but spaces becomes empty.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// True when the text is one whole number in the range of the type. `std::from_chars` skips no
// blanks and takes no plus sign, and the end test rejects leftovers, so " 5", "+5" and "3.5" all
// fail.
bool IsWholeInteger(const std::string& text, const TypeInfo& type) {
    const char* end = text.data() + text.size();
    // Eight-byte unsigned numbers are parsed on their own, because values above
    // 9223372036854775807 do not fit the signed parse used below.
    if (!type.isSigned && type.size == 8) {
        std::uint64_t number = 0;
        const auto [at, error] = std::from_chars(text.data(), end, number);
        return error == std::errc() && at == end;
    }
    std::int64_t number = 0;
    const auto [at, error] = std::from_chars(text.data(), end, number);
    // The parse only proves that the number fits 64 bits; `Holds` then checks it against the
    // narrower type.
    return error == std::errc() && at == end && type.Holds(number);
}

/// What a leaf of a patch is, in words for a message.
std::string Described(const StringProperty& leaf) {
    return IsNull(leaf) ? "null" : "\"" + leaf.Value() + "\"";
}

/// Why a patch value (a sub-tree or a leaf) cannot stand in a field of `type`; none when it can. Sub-trees are
/// looked into by `Fitting`; only their place is judged here.
std::optional<std::string> Misfit(const StringProperty* leaf, const TypeInfo& type) {
    const bool nullable = type.kind == TypeKind::Shared || type.kind == TypeKind::Optional;
    // No leaf means that the value is a sub-tree, which needs a field that can contain something.
    if (!leaf) {
        switch (type.kind) {
        case TypeKind::Record:
        case TypeKind::List:
        case TypeKind::Map:
        case TypeKind::Shared:
        case TypeKind::Optional: return std::nullopt;
        default: return "an object, which its field (of type " + type.name + ") cannot hold";
        }
    }
    // Judged before the kinds, so a plain text field refuses the word null as well.
    if (IsNull(*leaf))
        return nullable ? std::nullopt
                        : std::optional<std::string>("null, which its field (of type " + type.name + ") cannot hold");
    // A pointer or optional is judged by what it holds: "abc" for an optional integer is tested as
    // an integer and refused.
    const TypeInfo& value = nullable ? type.element() : type;
    const std::string text = leaf->Value();
    bool fits = true;
    switch (value.kind) {
    case TypeKind::Bool: {
        // Flags are the one kind that forgives case and outer spaces: " True " passes, while "1"
        // and "yes" do not.
        const std::string flag = Lower(Trimmed(text));
        fits = flag == "true" || flag == "false";
        break;
    }
    case TypeKind::Integer: fits = IsWholeInteger(text, value); break;
    case TypeKind::Float: {
        // "1e5" passes; "1.5f" leaves an "f" over and "1e999" is out of range for a double, so
        // both are refused.
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        fits = (error == std::errc() && end == text.data() + text.size()) || text == "NaN" || text == "Infinity" ||
               text == "-Infinity";
        break;
    }
    case TypeKind::Enum: {
        // A number passes whether or not an enumerator has that value; any other text must be the
        // name of one.
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        fits = (error == std::errc() && end == text.data() + text.size()) || value.FindEnumerator(text);
        break;
    }
    case TypeKind::Record:
        // A single text can stand for a record in two cases only: the types that read from text,
        // and an asset held by a pointer or an optional.
        fits = ReadsFromText(value) || (nullable && value.Is(engine::TypeOf<engine::Asset>()));
        break;
    case TypeKind::List:
    case TypeKind::Map: fits = false; break;
    default: break;
    }
    if (fits)
        return std::nullopt;
    return Described(*leaf) + ", which its field (of type " + value.name + ") cannot hold";
}

/// The path of a field below `path`, as the refusals name it.
std::string Below(const std::string& path, const std::string& key) {
    // The full length is reserved first, so the appends do not reallocate. "Shop" and "price" give
    // "Shop/price".
    std::string below;
    below.reserve(path.size() + 1 + key.size());
    return below.append(path).append("/").append(key);
}

// Declared ahead because it and `FittingValue` call each other, one level of the patch at a time.
std::shared_ptr<PropertyTree> Fitting(const PropertyTree& patch, const TypeInfo& type, const std::string& path,
                                      std::vector<std::string>& refused);

/// One value of a patch in a field of `type`: itself when it fits, the part of it that fits when it is an object,
/// or none.
template <class Value>
std::shared_ptr<Value> FittingValue(const std::shared_ptr<Value>& value, const TypeInfo& type, const std::string& path,
                                    std::vector<std::string>& refused) {
    const StringProperty* leaf = nullptr;
    // The template serves leaves and sub-trees alike. For a sub-tree the pointer stays null, which
    // is how `Misfit` tells the two apart.
    if constexpr (std::is_base_of_v<StringProperty, Value>)
        leaf = value.get();
    if (const auto why = Misfit(leaf, type)) {
        refused.push_back("'" + path + "' " + *why);
        return nullptr;
    }
    if constexpr (std::is_base_of_v<PropertyTree, Value>) {
        // Looks through one pointer or optional, since the keys of the sub-tree name the fields of
        // the object inside.
        const TypeInfo& inner =
            type.kind == TypeKind::Shared || type.kind == TypeKind::Optional ? type.element() : type;
        auto kept = Fitting(*value, inner, path, refused);
        // An object of which nothing fits is dropped whole: merged empty, it would empty a list or map in the tree.
        const auto size = [](const PropertyTree& tree) {
            return tree.GetProperties().size() + tree.GetPropertyTrees().size();
        };
        // An object that was empty from the start is kept, and one emptied by refusals is not.
        // `{"count": null}` for an integer field has 1 entry before and 0 after, so it is dropped.
        return size(*kept) == 0 && size(*value) != 0 ? nullptr : kept;
    } else {
        return value;
    }
}

/// The patch without the values that cannot stand in the fields of `type`, each named in `refused`. A sub-tree
/// that names its own type, or of a type that reads its own JSON, is taken whole.
std::shared_ptr<PropertyTree> Fitting(const PropertyTree& patch, const TypeInfo& type, const std::string& path,
                                      std::vector<std::string>& refused) {
    auto kept = std::make_shared<PropertyTree>();
    kept->HasSequentialLayout = patch.HasSequentialLayout;
    const bool opaque =
        patch.ContainsPropertyKey(Json::EncodedTypeKey) ||
        (type.kind == TypeKind::Record && (type.Is(engine::TypeOf<ICustomJsonSerialization>()) || ReadsFromText(type)));
    // Null means that the key is not judged, not that it is refused: such values are kept as they
    // are. This also lets through fields of a derived class that the declared type does not know.
    const auto typeOf = [&](const std::string& key) -> const TypeInfo* {
        if (opaque)
            return nullptr;
        switch (type.kind) {
        case TypeKind::Record: {
            const engine::FieldInfo* field = FieldInfoNamed(type, key);
            return field ? &field->type() : nullptr;
        }
        case TypeKind::List:
        case TypeKind::Map: return &type.element();
        default: return nullptr;
        }
    };
    for (const auto& [key, leaf] : patch.GetProperties()) {
        const TypeInfo* field = typeOf(key);
        if (!field)
            kept->AddProperty(key, leaf);
        else if (auto fits = FittingValue(leaf, *field, Below(path, key), refused))
            kept->AddProperty(key, std::move(fits));
    }
    for (const auto& [key, tree] : patch.GetPropertyTrees()) {
        const TypeInfo* field = typeOf(key);
        if (!field)
            kept->AddPropertyTree(key, tree);
        else if (auto fits = FittingValue(tree, *field, Below(path, key), refused))
            kept->AddPropertyTree(key, std::move(fits));
    }
    return kept;
}

/// The type of the node that each top-level key of the configuration is read as, as far as the registered node
/// types tell it: a `ConfigNode` by its `Key`, a `JsonConfigNode` by its type's name.
const TypeInfo* NodeTypeOf(const std::string& key) {
    static std::size_t registered = 0;
    static std::unordered_map<std::string, const TypeInfo*> byKey;
    const auto all = engine::TypeRegistry::All();
    // The table is rebuilt when the number of registered types has changed, so types registered
    // after the first call are found too.
    if (all.size() != registered) {
        registered = all.size();
        byKey.clear();
        for (const TypeInfo* type : all) {
            // Types that cannot be created are left out, as no node could be made from them.
            if (type->kind != TypeKind::Record || !type->CanCreate())
                continue;
            if (type->Is(engine::TypeOf<JsonConfigNode>())) {
                // `emplace` does not overwrite, so when two types claim the same key the first one
                // listed keeps it.
                byKey.emplace(type->name, type);
            } else if (type->Is(engine::TypeOf<ConfigNode>())) {
                // `Key` is called on an object, so a temporary node is made just to ask for it. A
                // JSON node needs none, as its type's name is enough.
                const Boxed made = type->Create();
                if (const auto* node = As<ConfigNode>(*type, made.Address()))
                    byKey.emplace(node->Key(), type);
            }
        }
    }
    const auto found = byKey.find(key);
    return found == byKey.end() ? nullptr : found->second;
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
    // A kept default serves the asked type or a base of it. For any other type a new default is
    // made below and takes over the key.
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
        // Looked up before the message is written, so repeated requests for a missing key report
        // it only once.
        if (const Boxed* kept = defaultObjectsReferences.TryGet(std::string(key)); kept && kept->Type()->Is(type))
            return *kept;
        Write(Severity::Info, "Could not find property tree data under {}. Defaulting values!", key);
        return Default(type, key);
    }
    // The address alone is not enough, because a new tree can get the address of a destroyed one.
    // The weak pointer proves that the entry belongs to this very tree.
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
    // After a type clash the tree is read again as the asked type, and on success the new object
    // takes over the cache entry. The earlier object then gets no more patches.
    return Deserialize(tree, type, key);
}

Boxed Config::Deserialize(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& type, std::string_view key) {
    try {
        Boxed made = Json::DeserializeFromPropertyTree(type, tree);
        if (!made)
            return Default(type, key);
        // Only a successful read is cached. After a failure the next request for the key tries to
        // read the tree again.
        deserializedObjectsReferences[tree.get()] = {tree, made};
        return made;
    } catch (const InvalidJsonFormatException& error) {
        Write(Severity::Error, "Json deserialization exception.\n{}", error.what());
    } catch (const std::exception& error) {
        Write(Severity::Error, "Error while deserializing config for key {}:\n{}\n{}\n{}. Defaulting values", key,
              typeid(error).name(), error.what(), "");
    }
    // Failed reads end here or in the same call above. The default is kept by name and not by
    // tree, so `Update` does not write patches into it.
    return Default(type, key);
}

// Judges the top level of a patch, where a key names a node and not a field; the levels below go
// through `FittingValue`.
std::shared_ptr<PropertyTree> Config::Fitting(const PropertyTree& patch, std::string_view source) const {
    auto kept = std::make_shared<PropertyTree>();
    kept->HasSequentialLayout = patch.HasSequentialLayout;
    std::vector<std::string> refused;
    // The type of a living node comes before the registered one, because that object is what the
    // patch will be written into. A key known to neither passes unjudged.
    const auto nodeType = [&](const std::string& key) -> const TypeInfo* {
        if (const auto mine = GetPropertyTree(key))
            if (const auto found = deserializedObjectsReferences.find(mine.get());
                found != deserializedObjectsReferences.end() && found->second.tree.lock() == mine)
                return found->second.object.Type();
        return NodeTypeOf(key);
    };
    for (const auto& [key, leaf] : patch.GetProperties()) {
        const TypeInfo* type = nodeType(key);
        if (!type)
            kept->AddProperty(key, leaf);
        else if (auto fits = FittingValue(leaf, *type, key, refused))
            kept->AddProperty(key, std::move(fits));
    }
    for (const auto& [key, tree] : patch.GetPropertyTrees()) {
        const TypeInfo* type = nodeType(key);
        if (!type)
            kept->AddPropertyTree(key, tree);
        else if (auto fits = FittingValue(tree, *type, key, refused))
            kept->AddPropertyTree(key, std::move(fits));
    }
    // Reported once the whole patch has been judged, one message for each refused value.
    for (const std::string& why : refused)
        Write(Severity::Error, "{} gives {}: that value is refused, and the field keeps the value it had.", source,
              why);
    return kept;
}

void Config::Update(const PropertyTree& whole, std::string_view source) {
    // Filtering comes first so that the tree and the living objects receive the same values; the
    // later steps use only the filtered patch.
    const std::shared_ptr<PropertyTree> fitting = Fitting(whole, source);
    const PropertyTree& patch = *fitting;
    // Calls the base merge by its qualified name. It runs before the objects are updated, so code
    // notified below already finds the new values in the tree.
    PropertyTree::Update(patch);
    for (const auto& [key, sub] : patch.GetPropertyTrees()) {
        const auto mine = GetPropertyTree(key);
        // Only sub-trees with a living object need more work. The others are read with the merged
        // values when they are first requested.
        if (!mine)
            continue;
        const auto found = deserializedObjectsReferences.find(mine.get());
        if (found == deserializedObjectsReferences.end() || found->second.tree.lock() != mine)
            continue;
        const Boxed& object = found->second.object;
        // The result is not used: an object that declines the update keeps its values, although
        // the tree has already taken the patch.
        UpdateContents(*sub, *object.Type(), object.Address());
    }
}

bool Config::UpdateContents(const PropertyTree& patch, const TypeInfo& type, void* object) {
    // Asked before anything is written. Nested objects come through here too, so each one that
    // implements the interface decides for itself.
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
            // An unknown name is reported and skipped, and the rest of the patch still applies.
            if (!field.info) {
                Write(Severity::Error, "Could not find field `{}` for object of type <{}>", key, type.name);
                continue;
            }
            // The result is dropped, so a refusal deeper down does not mark this record as
            // refused.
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
        // Runs after both loops, so that it works on an object whose sub-trees and leaves are all
        // in place.
        type.FinishReading(object);
        break;
    default: return false;
    }
    // Told last and only on success. Nested objects finish their own update first, so they are
    // notified before the object that holds them.
    if (updated)
        if (auto* notifier = As<IExternalUpdateNotifier>(type, object))
            notifier->UpdatedExternally();
    return updated;
}

// Later requests make new objects, so one key can then yield a different object from the one
// handed out before.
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
    // An object may implement both watchers; it then receives both calls, this one first.
    if (auto* watcher = As<IContainerUpdateWatcher>(*object.Type(), object.Address()))
        watcher->OwnerContainerUpdated();
    if (auto* watcher = As<IPropertyTreeUpdateWatcher>(*object.Type(), object.Address()))
        watcher->OwnerPropertyTreeUpdated();
}

} // namespace Velmoran::Config
