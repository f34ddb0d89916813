/*
 * Keeps one component as the shared store of world texts: adding a text finds or creates it, while
 * clearing touches only the cached one.
 */
#include "foundation/util/text_gizmos.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Velmoran {

TextGizmos& TextGizmos::Instance() {
    if (!instance) {
        // Searching first adopts a component already in the scenes.
        instance = engine::Scenes::FindComponent<TextGizmos>();
        if (!instance)
            instance = engine::SceneObject::Create("TextGizmos").AddComponent<TextGizmos>();
    }
    return *instance;
}

void TextGizmos::DrawText(const Vector3& pos, std::string text, std::optional<Color> color) {
    Instance().Texts.push_back({pos, std::move(text), color});
}

void TextGizmos::Clear() {
    if (instance)
        instance->Texts.clear();
}

} // namespace Velmoran
