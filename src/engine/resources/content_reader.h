#pragma once

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"

#include <filesystem>

namespace engine {

class ContentReader;
class Component;
class SceneObject;

/// An attribute of a type with a shorthand in content. `read` returns false to leave the value to the usual rules.
struct ContentShorthand {
    std::function<bool(const JsonValue& json, void* value, ContentReader& reader)> read;
};

/// Sets described values from JSON, by the rules in docs/content.md. A record keeps the fields that the JSON leaves
/// out. Anything unknown or ill-fitting throws a `ContentError` that names the file and the field.
class ContentReader {
public:
    /// Finds what a reference that starts with "@" names, given the rest of it and the type wanted.
    using ReferenceFinder = std::function<Tracked*(std::string_view path, const TypeInfo& type)>;

    explicit ContentReader(std::string file, ReferenceFinder findReference = {})
        : file(std::move(file)), findReference(std::move(findReference)) {}

    template <class T>
    void Read(const JsonValue& json, T& value) {
        Read(json, TypeOf<T>(), &value);
    }
    void Read(const JsonValue& json, const TypeInfo& type, void* value);

    /// A new object of the type that its "$type" names, or else of `expected` itself.
    Boxed ReadObject(const JsonValue& json, const TypeInfo& expected);

    /// Runs `action` with `field` added to the place that errors name.
    void Within(std::string_view field, FunctionRef<void()> action);

private:
    void ReadValue(const JsonValue& json, const TypeInfo& type, void* value);
    void ReadRecord(const JsonValue& json, const TypeInfo& type, void* record);
    void ReadList(const JsonValue& json, const TypeInfo& type, void* list);
    void ReadMap(const JsonValue& json, const TypeInfo& type, void* map);
    void ReadShared(const JsonValue& json, const TypeInfo& type, void* pointer);
    void ReadReference(const JsonValue& json, const TypeInfo& type, void* ref);
    Boxed ReadAny(const JsonValue& json);
    const TypeInfo& RequireType(std::string_view name, const TypeInfo& expected);

    std::string file;
    ReferenceFinder findReference;
    std::vector<std::string> place;
};

/// What a reference into an object tree names: the object itself, its transform, or its first component that fits.
/// `component` is empty, or names one component as "Type", "Type#label" or "#label". Null when nothing fits.
Tracked* FindInTemplate(SceneObject& object, std::string_view component, const TypeInfo& wanted);

/// The label that tells a template's component apart from others of its type; empty when it has none.
const std::string& ComponentLabel(const Component& component);

/// Parses a file; errors name it by `shownAs`.
JsonValue ReadJsonFile(const std::filesystem::path& file, std::string_view shownAs);

} // namespace engine
