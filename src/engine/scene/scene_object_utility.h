#pragma once

#include "engine/scene/scene_object.h"

namespace engine {

/// Shows or hides the object behind a reference that a template may leave unset; an unset one is passed over.
inline void SetActive(const Ref<SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

} // namespace engine
