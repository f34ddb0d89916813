/*
 * Builds a template's object tree from JSON in two passes. The first, `Apply` and the functions it
 * calls, creates or alters objects, components and children and queues each component's fields in
 * `pending`. The second reads those fields once the whole tree stands, because they can refer to
 * objects written further down. "extends" starts from a copy of another template, which
 * `CopyTemplate` also makes in two passes: structure first, then values with their references
 * redirected. `root`, `holder` and `place` carry the state between the passes.
 */
#include "engine/resources/template_builder.h"

#include "engine/reflect/copy.h"
#include "engine/resources/content_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using CopyMap = std::unordered_map<Tracked*, Tracked*>;

// Pairs noted while the structure is copied, so that the values can follow once every object has
// its copy.
struct CopiedComponent {
    const Component* original;
    Component* copy;
};

// Leaves out the transform, which every object has from the start and which is handled on its own.
// The result is a separate list, so callers can add or destroy components while going through it.
std::vector<Component*> OwnComponents(const SceneObject& object) {
    std::vector<Component*> components;
    object.Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& component) {
        if (&component != &object.GetTransform())
            components.push_back(&component);
        return false;
    });
    return components;
}

// Type and address belong together: the address is that of the whole object and can differ from
// the `Component` pointer. Code that reads or copies fields by type must use this pair.
TypedPointer RealType(Component& component) {
    return TypeOf<Component>().MostDerived(&component);
}

// Copies objects, transforms and bare components, but no component fields yet. Without a parent
// the copy becomes a new template root. Each original is entered in `copies` beside its copy, the
// transforms too, as a reference may point to any of them.
SceneObject& CopyStructure(const SceneObject& original, SceneObject* parent, CopyMap& copies,
                           std::vector<CopiedComponent>& components) {
    SceneObject& copy =
        parent ? SceneObject::Create(original.Name(), &parent->GetTransform()) : World::CreateTemplate(original.Name());
    copies[const_cast<SceneObject*>(&original)] = &copy;
    copies[&original.GetTransform()] = &copy.GetTransform();
    copy.SetTag(original.Tag());
    copy.SetLayer(original.Layer());
    const Transform& from = original.GetTransform();
    Transform& to = copy.GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    for (Component* component : OwnComponents(original)) {
        Component& added = copy.AddComponent(*RealType(*component).type);
        added.SetEnabled(component->Enabled());
        // The label has to come along, since a file that extends this template finds a component
        // by type and label.
        SetComponentLabel(added, ComponentLabel(*component));
        copies[component] = &added;
        components.push_back({component, &added});
    }
    for (Transform* child : original.GetTransform().ChildView())
        CopyStructure(child->Object(), &copy, copies, components);
    copy.SetActive(original.ActiveSelf());
    return copy;
}

/// "Type#label", "Type" or "#label".
std::pair<std::string_view, std::string_view> SplitLabel(std::string_view key) {
    // "Light#left" gives "Light" and "left", "Light" gives an empty label, and "#left" an empty
    // type. Both parts are views into `key`, which must outlive them.
    const std::size_t hash = key.find('#');
    if (hash == std::string_view::npos)
        return {key, {}};
    return {key.substr(0, hash), key.substr(hash + 1)};
}

// The type must match exactly; a component of a derived type is not found. An empty label finds
// only a component without one.
Component* FindOwn(const SceneObject& object, const TypeInfo& type, std::string_view label) {
    for (Component* component : OwnComponents(object))
        if (RealType(*component).type == &type && ComponentLabel(*component) == label)
            return component;
    return nullptr;
}

SceneObject* FindBelow(SceneObject& object, std::string_view path) {
    const Ref<Transform> found = object.GetTransform().Find(path);
    return found ? &found->Object() : nullptr;
}

// The fields an object may have. `Apply` accepts "remove" besides these and refuses any other key,
// so a misspelt field is an error rather than ignored.
const std::string_view objectFields[]{"extends",  "name",     "tag",   "layer",      "active",
                                      "position", "rotation", "scale", "components", "children"};

} // namespace

SceneObject& CopyTemplate(const SceneObject& original, SceneObject* parent) {
    CopyMap copies;
    std::vector<CopiedComponent> components;
    SceneObject& copy = CopyStructure(original, parent, copies, components);
    // A reference to something inside the original tree is turned to its copy; one that points
    // outside keeps its target. This needs the complete map, since a component may refer to an
    // object that is copied after it.
    const auto mapReference = [&](Tracked* target) -> Tracked* {
        const auto found = copies.find(target);
        return found == copies.end() ? target : found->second;
    };
    for (const auto& [from, to] : components) {
        const TypedPointer source = RealType(*const_cast<Component*>(from));
        CopyValue(*source.type, source.address, RealType(*to).address, mapReference);
    }
    return copy;
}

// The reader's callback holds `this`, so the builder must stay where it is while the reader is in
// use.
TemplateBuilder::TemplateBuilder(std::string shownAs)
    : shownAs(shownAs), reader(std::move(shownAs), [this](std::string_view path, const TypeInfo& wanted) {
          return FindReference(path, wanted);
      }) {}

// Keeps `place` in step with the reader's own nesting, so that `ReadPending` can return to it
// later. An exception skips the `pop_back`, but it also ends the build, after which `place` is not
// read again.
void TemplateBuilder::Within(std::string_view field, FunctionRef<void()> action) {
    place.emplace_back(field);
    reader.Within(field, action);
    place.pop_back();
}

SceneObject& TemplateBuilder::Build(const JsonValue& json, std::string defaultName) {
    try {
        if (!json.IsObject())
            throw ContentError("a template is an object");
        if (const JsonValue* extends = json.Find("extends")) {
            // The base template is loaded or taken from the store and then copied, so what this
            // file changes does not reach the base or others that extend it.
            Within("extends", [&] { root = &CopyTemplate(Resources::RequireTemplate(extends->AsText()), nullptr); });
            // Replaces the name copied from the base. It comes before `Apply`, where a "name" in
            // the file can still override it.
            root->SetName(std::move(defaultName));
        } else {
            root = &World::CreateTemplate(std::move(defaultName));
        }
        reader.Within("", [&] {
            place.clear();
            Apply(*root, json);
        });
        // Only now does every object and component exist that a reference may name. The queue
        // points into `json`, which must stay alive until the loop ends.
        for (const PendingComponent& component : pending)
            ReadPending(component);
    } catch (const PlacedContentError&) {
        // The half-built tree has not been handed to anyone yet, so it is destroyed here. `root`
        // is still null when the failure came before any object was made, for example because the
        // base template is missing.
        if (root)
            DestroyImmediately(Ref<SceneObject>(root));
        throw;
    } catch (const std::exception& problem) {
        if (root)
            DestroyImmediately(Ref<SceneObject>(root));
        throw PlacedContentError(fmt::format("{}: {}", shownAs, problem.what()));
    }
    return *root;
}

// Serves new and inherited objects alike: a field that is absent leaves the object as it is, so a
// file that extends another needs to write only the differences. The layer is set before the
// children, because a new child starts with its parent's layer.
void TemplateBuilder::Apply(SceneObject& object, const JsonValue& json) {
    for (const auto& entry : json.AsObject()) {
        // A plain reference, since Clang's lambdas cannot capture structured bindings.
        const std::string& key = entry.first;
        if (std::ranges::find(objectFields, key) == std::end(objectFields) && key != "remove")
            Within(key, [&] { throw ContentError(fmt::format("an object has no field \"{}\"", key)); });
    }
    Transform& transform = object.GetTransform();
    // Only the root takes its name here. For a child, "name" says which object is meant, and
    // `ApplyChild` has already dealt with it.
    if (const JsonValue* name = json.Find("name"); name && &object == root)
        Within("name", [&] { object.SetName(name->AsText()); });
    if (const JsonValue* tag = json.Find("tag"))
        Within("tag", [&] { object.SetTag(tag->AsText()); });
    if (const JsonValue* layer = json.Find("layer"))
        Within("layer", [&] {
            // A layer is given by number or by name; either way the index must lie between 0 and
            // `Layers::count` - 1.
            const int index = layer->IsNumber() ? static_cast<int>(layer->AsInteger()) : Layers::Index(layer->AsText());
            if (index < 0 || index >= Layers::count)
                throw ContentError(fmt::format("there is no layer {}", layer->ToText()));
            object.SetLayer(index);
        });
    if (const JsonValue* position = json.Find("position"))
        Within("position", [&] {
            Vector3 value;
            reader.Read(*position, value);
            transform.SetLocalPosition(value);
        });
    if (const JsonValue* rotation = json.Find("rotation"))
        Within("rotation", [&] {
            Quaternion value;
            reader.Read(*rotation, value);
            transform.SetLocalRotation(value);
        });
    if (const JsonValue* scale = json.Find("scale"))
        Within("scale", [&] {
            Vector3 value{1};
            reader.Read(*scale, value);
            transform.SetLocalScale(value);
        });
    if (const JsonValue* components = json.Find("components"))
        Within("components", [&] { ApplyComponents(object, *components); });
    if (const JsonValue* children = json.Find("children"))
        Within("children", [&] { ApplyChildren(object, *children); });
    if (const JsonValue* active = json.Find("active"))
        Within("active", [&] { object.SetActive(active->AsBool()); });
}

void TemplateBuilder::ApplyComponents(SceneObject& object, const JsonValue& json) {
    // Each key leads to one of three results: null removes an inherited component, an object for a
    // present one changes it, and an object for one that is absent adds it.
    for (const auto& entry : json.AsObject()) {
        // Plain references, since Clang's lambdas cannot capture structured bindings.
        const std::string& key = entry.first;
        const JsonValue& value = entry.second;
        Within(key, [&] {
            const auto [typeName, label] = SplitLabel(key);
            const TypeInfo* type = nullptr;
            try {
                type = &TypeRegistry::Require(typeName, TypeOf<Component>());
            } catch (const TypeError& problem) {
                // Turned into a `ContentError`, the kind of error to which the reader adds the
                // file and field.
                throw ContentError(problem.what());
            }
            if (type->Is(TypeOf<Transform>()))
                throw ContentError("the transform is written as \"position\", \"rotation\" and \"scale\"");
            Component* present = FindOwn(object, *type, label);
            if (value.IsNull()) {
                if (!present)
                    throw ContentError(fmt::format("there is no inherited {} to remove", key));
                DestroyImmediately(Ref<Component>(present));
                return;
            }
            if (!value.IsObject())
                throw ContentError(fmt::format("a component is written as an object, not {}", value.ToText()));
            if (!present) {
                if (!type->CanCreate())
                    throw ContentError(fmt::format("{} cannot be made", type->name));
                present = &object.AddComponent(*type);
                SetComponentLabel(*present, std::string(label));
            }
            // Takes a copy of `place`, which changes as soon as this entry is left. The component
            // exists from here on, but its fields are read only in the second pass.
            pending.push_back({&object, present, &value, place});
        });
    }
}

void TemplateBuilder::ApplyChildren(SceneObject& object, const JsonValue& json) {
    const JsonValue::Array& children = json.AsArray();
    for (std::size_t index = 0; index < children.size(); ++index)
        Within(fmt::format("[{}]", index), [&] { ApplyChild(object, children[index]); });
}

// Decides between four cases: add a copy of another template, remove an inherited object, change
// an inherited object, or create a new one. With "extends" a child is added even if one of that
// name is present.
void TemplateBuilder::ApplyChild(SceneObject& parent, const JsonValue& json) {
    if (!json.IsObject())
        throw ContentError(fmt::format("a child is written as an object, not {}", json.ToText()));
    const JsonValue* nameValue = json.Find("name");
    const std::string name = nameValue ? nameValue->AsText() : std::string();
    const JsonValue* removeValue = json.Find("remove");
    const bool remove = removeValue && removeValue->AsBool();

    if (const JsonValue* extends = json.Find("extends")) {
        SceneObject* child = nullptr;
        Within("extends", [&] { child = &CopyTemplate(Resources::RequireTemplate(extends->AsText()), &parent); });
        if (!name.empty())
            child->SetName(name);
        Apply(*child, json);
        return;
    }
    // The name may be a path such as "Body/Arm", which reaches an object deeper in the inherited
    // tree without writing out those between.
    SceneObject* inherited = name.empty() ? nullptr : FindBelow(parent, name);
    if (remove) {
        if (!inherited)
            throw ContentError(fmt::format("there is no inherited object \"{}\" to remove", name));
        DestroyImmediately(Ref<SceneObject>(inherited));
        return;
    }
    if (inherited) {
        Apply(*inherited, json);
        return;
    }
    // A path can only point to an existing object; a new child needs a plain name and becomes a
    // direct child of `parent`.
    if (name.find('/') != std::string::npos)
        throw ContentError(fmt::format("there is no inherited object \"{}\"", name));
    if (name.empty())
        throw ContentError("a new child needs a \"name\"");
    SceneObject& child = SceneObject::Create(name, &parent.GetTransform());
    // Done before `Apply`, so that a "layer" in the file takes precedence over the parent's.
    child.SetLayer(parent.Layer());
    Apply(child, json);
}

void TemplateBuilder::ReadPending(const PendingComponent& component) {
    // Errors name the component's place in the file, as if it were read where it was written.
    const auto readAt = [&](const auto& self, std::size_t depth) -> void {
        if (depth == component.place.size()) {
            // Set before reading, since `FindReference` is called during the read and starts
            // relative paths from this object.
            holder = component.object;
            const TypedPointer real = RealType(*component.component);
            reader.Read(*component.json, *real.type, real.address);
            return;
        }
        reader.Within(component.place[depth], [&] { self(self, depth + 1); });
    };
    reader.Within("", [&] { readAt(readAt, 0); });
}

Tracked* TemplateBuilder::FindReference(std::string_view path, const TypeInfo& wanted) {
    // Text before the colon names the object, text after it the component. "../Wheel:Light" splits
    // at 8 into "../Wheel" and "Light", then goes from the holder to its parent and down to
    // "Wheel". A path that does not start with a dot is searched from the root, and an empty one
    // means the root itself.
    const std::size_t colon = path.find(':');
    const std::string_view objectPath = path.substr(0, colon);
    const std::string_view component = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
    SceneObject* target = root;
    if (objectPath.starts_with('.')) {
        target = holder;
        for (std::size_t start = 0; target && start < objectPath.size();) {
            const std::size_t end = std::min(objectPath.find('/', start), objectPath.size());
            const std::string_view part = objectPath.substr(start, end - start);
            // Going up from an object without a parent gives null, which ends the loop and leads
            // to the error below.
            if (part == "..")
                target = target->GetTransform().Parent() ? &target->GetTransform().Parent()->Object() : nullptr;
            else if (!part.empty() && part != ".")
                target = FindBelow(*target, part);
            start = end + 1;
        }
    } else if (!objectPath.empty()) {
        target = FindBelow(*root, objectPath);
    }
    if (!target)
        throw ContentError(fmt::format("\"@{}\": the file has no such object", path));
    return FindInTemplate(*target, component, wanted);
}

} // namespace engine
