#pragma once

#include "engine/core/routine.h"
#include "framework/namespaces.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Font;
}

namespace Velmoran {

/// Warms a font's glyphs at the sizes the screens use, so that the first frame showing a text does not stall.
class FontUtils {
public:
    /// The 95 printable ASCII characters.
    static const std::string ALL_GLYPHS;
    static constexpr std::array<int, 7> supportedSizes{16, 32, 48, 55, 64, 96, 128};

    static void PrecacheFontGlyphs(const engine::Font& font, std::string_view glyphs = ALL_GLYPHS);
    /// One size a frame, one character at a time, then `callback` at the end of the frame after the last size.
    /// Started by a component, as any routine.
    static Routine PrecacheFontGlyphsCoroutine(std::shared_ptr<const engine::Font> font, std::string glyphs,
                                               std::function<void()> callback);
    static Routine GetPreCacheRoutine(std::shared_ptr<const engine::Font> font, std::function<void()> callback) {
        return PrecacheFontGlyphsCoroutine(std::move(font), ALL_GLYPHS, std::move(callback));
    }
};

} // namespace Velmoran
