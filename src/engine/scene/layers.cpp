/*
 * Translates between layer names and numbers and reads layer masks from content. The names are
 * loaded from the Settings/Layers asset on first use under each engine and kept in a static table
 * inside Names, through which Index and Name both go. Masks in content are written with names,
 * which Index resolves while they are read.
 */
#include "engine/scene/layers.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/resources.h"

#include <array>
#include <string>

namespace engine {
namespace {

using LayerNames = std::array<std::string, Layers::count>;

// The remaining entries stay empty, which marks a layer as unnamed.
LayerNames DefaultNames() {
    LayerNames names;
    names[0] = "Default";
    names[1] = "Ignore Raycast";
    names[2] = "UI";
    return names;
}

/// A list of names by their number, with null or "" for the unnamed, or an object of names and numbers.
LayerNames ReadNames(std::string_view text) {
    const JsonValue json = JsonValue::Parse(text);
    // Starts empty, not from the defaults: a file with only {"Water": 4} leaves layers 0 to 2
    // without names.
    LayerNames names;
    const auto set = [&](std::int64_t index, const std::string& name) {
        // Checked before the cast below, which would turn -1 into a huge index.
        if (index < 0 || index >= Layers::count)
            throw ContentError(fmt::format("layer {} is not 0 to {}", index, Layers::count - 1));
        names[static_cast<std::size_t>(index)] = name;
    };
    if (json.IsArray()) {
        // Nulls are skipped before the range check, so a list may run past the last layer as long
        // as the surplus is null.
        const JsonValue::Array& list = json.AsArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i].IsNull())
                set(static_cast<std::int64_t>(i), list[i].AsText());
    } else {
        for (const auto& [name, index] : json.AsObject())
            set(index.AsInteger(), name);
    }
    return names;
}

const LayerNames& Names() {
    // Read again for each engine, since each may have other content.
    static LayerNames names = DefaultNames();
    static LifeToken readFor;
    // Without an engine nothing is loaded, and the names read last, or else the defaults, are
    // given.
    if (!Engine::Exists() || Engine::Instance().Life() == readFor)
        return names;
    // Marked as read before loading, so a missing or faulty asset is not tried again at every
    // call, and a lookup made during the load does not start another.
    readFor = Engine::Instance().Life();
    // Clears what an earlier engine's content left behind.
    names = DefaultNames();
    if (const auto asset = Resources::Load<TextAsset>("Settings/Layers")) {
        try {
            // The list is built apart and assigned only when complete, so an error halfway leaves
            // the defaults whole.
            names = ReadNames(asset->contents);
        } catch (const std::exception& error) {
            LogError("Settings/Layers: {}; the default layers stand", error.what());
        }
    }
    return names;
}

} // namespace

int Layers::Index(std::string_view name) {
    const LayerNames& names = Names();
    // An empty name is refused, as it would otherwise match the first unnamed layer. If two layers
    // share a name, the lower number wins.
    for (int i = 0; i < count; ++i)
        if (!name.empty() && names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string_view Layers::Name(int index) {
    // The view points into the shared table, so it should not be kept until another engine has its
    // names read.
    return index >= 0 && index < count ? std::string_view(Names()[static_cast<std::size_t>(index)]) : "";
}

LayerMask LayerMask::Of(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (const std::string_view name : names)
        mask = mask | Only(Layers::Index(name));
    return mask;
}

void LayerMask::Describe(TypeBuilder<LayerMask>& type) {
    type.Field("bits", &LayerMask::bits);
    type.Attribute(ContentShorthand{[](const JsonValue& json, void* value, ContentReader&) {
        const auto layerOf = [](const JsonValue& name) {
            const int layer = Layers::Index(name.AsText());
            // Index gives -1 for an unknown name, which must not reach Only.
            if (layer < 0)
                throw ContentError(fmt::format("there is no layer \"{}\"", name.AsText()));
            return Only(layer);
        };
        const auto maskOf = [&](const JsonValue& names) {
            LayerMask mask;
            for (const JsonValue& name : names.AsArray())
                mask = mask | layerOf(name);
            return mask;
        };
        LayerMask& mask = *static_cast<LayerMask*>(value);
        // "UI" gives that layer alone, ["Default", "UI"] both, and {"except": ["UI"]} all others.
        // Since "all" is tested first, a layer of that name has to be written as ["all"]. Other
        // forms, such as {"bits": 5}, return false with the mask untouched.
        if (json.IsText() && json.AsText() == "all")
            mask = All();
        else if (json.IsText())
            mask = layerOf(json);
        else if (json.IsArray())
            mask = maskOf(json);
        else if (const JsonValue* except = json.Find("except"); except && json.AsObject().size() == 1)
            mask = ~maskOf(*except);
        else
            return false;
        return true;
    }});
}

} // namespace engine
