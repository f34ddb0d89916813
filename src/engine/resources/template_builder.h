#pragma once

// Builds template object trees from their JSON. Internal to the resources.

#include "engine/resources/content_reader.h"

#include <unordered_map>

namespace engine {

class Component;
class SceneObject;

/// Reads one ".template" or ".scene" file into a new template. Components are added in the order written and then
/// read once the whole tree stands, so that "@" references may name what the file makes further down.
class TemplateBuilder {
public:
    /// `shownAs` names the file in errors.
    explicit TemplateBuilder(std::string shownAs);

    /// The root is named `defaultName` unless the JSON names it. On failure nothing of the tree is left.
    SceneObject& Build(const JsonValue& json, std::string defaultName);

private:
    struct PendingComponent {
        SceneObject* object;
        Component* component;
        const JsonValue* json;
        std::vector<std::string> place;
    };

    void Apply(SceneObject& object, const JsonValue& json);
    void ApplyComponents(SceneObject& object, const JsonValue& json);
    void ApplyChildren(SceneObject& object, const JsonValue& json);
    void ApplyChild(SceneObject& parent, const JsonValue& json);
    void ReadPending(const PendingComponent& pending);
    Tracked* FindReference(std::string_view path, const TypeInfo& wanted);
    /// Runs `action` with `field` added to the place of errors, for this builder's own steps too.
    void Within(std::string_view field, FunctionRef<void()> action);

    std::string shownAs;
    ContentReader reader;
    SceneObject* root = nullptr;
    /// The object of the component being read, which "@." and "@.." start from.
    SceneObject* holder = nullptr;
    std::vector<std::string> place;
    std::vector<PendingComponent> pending;
};

/// A template copy of `original` and all below it, under `parent` or else as a new root. References within the tree
/// point into the copy.
SceneObject& CopyTemplate(const SceneObject& original, SceneObject* parent);

} // namespace engine
