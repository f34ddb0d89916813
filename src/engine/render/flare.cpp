/*
 * Keeps a process-wide list of the enabled flares as plain pointers that own nothing. Each flare
 * enters it in OnEnable and must leave it in OnDisable, or the list would point at a dead object.
 */
#include "engine/render/flare.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/internal/globals.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

#include <algorithm>

namespace engine {

namespace detail {

std::vector<Flare*>& EnabledFlares() {
    static std::vector<Flare*> flares;
    return flares;
}

} // namespace detail

void Flare::OnEnable() {
    detail::EnabledFlares().push_back(this);
    Engine::System<RenderSystem>();
}

void Flare::OnDisable() {
    auto& flares = detail::EnabledFlares();
    flares.erase(std::remove(flares.begin(), flares.end(), this), flares.end());
    // Starts the next enabling from hidden, so that the flare fades in again instead of appearing
    // at its old strength.
    visibility = 0;
}

void Flare::Describe(TypeBuilder<Flare>& type) {
    type.Base<Component>();
    type.Field("color", &Flare::color);
    type.Field("brightness", &Flare::brightness);
    type.Field("size", &Flare::size);
    type.Field("fadeSpeed", &Flare::fadeSpeed);
    type.Field("maxDistance", &Flare::maxDistance);
    type.Field("directional", &Flare::directional);
    type.Field("texture", &Flare::texture);
}

} // namespace engine
