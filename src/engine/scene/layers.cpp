#include "engine/scene/layers.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"

#include <array>
#include <string>

namespace engine {
namespace {

using LayerNames = std::array<std::string, Layers::count>;

LayerNames DefaultNames() {
    LayerNames names;
    names[0] = "Default";
    names[1] = "Ignore Raycast";
    names[2] = "UI";
    return names;
}

const LayerNames& Names() {
    // Read again for each engine, since each may have other content.
    static LayerNames names = DefaultNames();
    static LifeToken readFor;
    if (!Engine::Exists() || Engine::Instance().Life() == readFor)
        return names;
    readFor = Engine::Instance().Life();
    names = DefaultNames();
    // TODO(reflect): read the names from Resources::Load<TextAsset>("Settings/Layers") once resources exist.
    return names;
}

} // namespace

int Layers::Index(std::string_view name) {
    const LayerNames& names = Names();
    for (int i = 0; i < count; ++i)
        if (!name.empty() && names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string_view Layers::Name(int index) {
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
    // TODO(reflect): a ContentShorthand for lists of names, "all" and {"except": [names]}, once JsonValue exists.
}

} // namespace engine
