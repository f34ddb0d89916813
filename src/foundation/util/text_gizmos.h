#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/namespaces.h"

#include <optional>
#include <string>
#include <vector>

namespace Velmoran {

/// Texts placed in the world for looking at in tools; nothing in the game draws them.
class TextGizmos : public Component {
public:
    struct GizmoTexts {
        Vector3 pos{0};
        std::string text;
        std::optional<Color> color;
    };

    /// The one in the scenes, made when there is none.
    static TextGizmos& Instance();
    static void DrawText(const Vector3& pos, std::string text, std::optional<Color> color = {});
    /// Empties the texts of an existing instance; makes none.
    static void Clear();

    std::vector<GizmoTexts> Texts;

private:
    static inline Ref<TextGizmos> instance;
};

} // namespace Velmoran
