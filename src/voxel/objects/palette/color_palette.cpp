/*
 * Loads the default colour palette on first request, remembers the outcome until the engine
 * closes, and checks a palette's size when it is read. A handler on the engine's closing event
 * empties the remembered state, so the next request loads again.
 */
#include "voxel/objects/palette/color_palette.h"

#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "voxel/objects/palette/asset_util.h"

#include <string>

namespace holdvane {

namespace {

struct DefaultPalette {
    std::shared_ptr<ColorPalette> palette;
    // Tells "not looked for yet" from "looked for and missing", since the palette is null in both.
    bool loaded = false;
};

DefaultPalette& Loaded() {
    static DefaultPalette state;
    // Looked for once an engine: the next engine's content may hold another.
    static const bool forgets = (engine::Engine::Closing.AddStatic(+[] { Loaded() = {}; }), true);
    (void)forgets;
    return state;
}

} // namespace

std::shared_ptr<ColorPalette> ColorPalette::Default() {
    DefaultPalette& state = Loaded();
    if (!state.loaded) {
        state.loaded = true;
        const std::string path =
            AssetUtil::GetResourceRelativePath(std::string(defaultPath) + defaultName, true, false);
        state.palette = engine::Resources::Load<ColorPalette>(path);
    }
    return state.palette;
}

void ColorPalette::Describe(engine::TypeBuilder<ColorPalette>& type) {
    type.Base<engine::Asset>();
    type.Field("colors", &ColorPalette::colors);
    type.AfterRead([](ColorPalette& palette) {
        // A colour byte reaches from 0 to 255, so a 257th colour could not be chosen.
        if (palette.colors.size() > 256)
            throw std::runtime_error("colors: a palette holds at most 256 colours");
    });
}

} // namespace holdvane
