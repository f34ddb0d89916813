#pragma once

#include "engine/scene/component.h"
#include "level/blueprints/volume_blueprint.h"

namespace holdvane {

/// What a blueprint of the authoring tool does, as a component of its own. The volume and state blueprints carry the
/// same operations on their level-element bases; nothing derives from this one.
class Blueprint : public engine::Component {
public:
    virtual void InitBlueprint() = 0;
    virtual void EngageBlueprint() = 0;
    virtual void ClearBlueprint() = 0;
    virtual void RemoveBlueprint() = 0;
    virtual void SaveBlueprint() = 0;

    bool isInitialized = false;
    BlueprintType myType = BlueprintType::Volume;

    static void Describe(engine::TypeBuilder<Blueprint>& type);
};

} // namespace holdvane
