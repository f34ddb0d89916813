/*
 * Tells scenery props from level props by whether their object carries a `SceneryElementTag`, so
 * the tier needs no stored field.
 */
#include "level/voxel_level_element.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

bool VoxelLevelElement::SceneryTier() const {
    return static_cast<bool>(GetComponent<SceneryElementTag>());
}

void VoxelLevelElement::SetSceneryTier(bool scenery) {
    // The tag's presence is compared with the request, so that repeated calls with the same value
    // neither add a second tag nor destroy anything.
    const engine::Ref<SceneryElementTag> tag = GetComponent<SceneryElementTag>();
    if (scenery && !tag)
        Object().AddComponent<SceneryElementTag>();
    else if (!scenery && tag)
        engine::Destroy(engine::Ref<engine::Component>(tag.Get()));
}

void SceneryElementTag::Describe(engine::TypeBuilder<SceneryElementTag>& type) {
    type.Base<engine::Component>();
}

void VoxelLevelElement::Describe(engine::TypeBuilder<VoxelLevelElement>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
