#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "match/level_element.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class CarCameras;

/// Raises the arena's floor line for one level: the kill floor under the arena moves up by `minPosition` (down when
/// negative) and so does the chase camera's lowest height, while the level runs; both go back when it goes. Several
/// offsets add up. Stored parameter: "minPosition".
class SetLevelMinMapPosition : public LevelElement {
public:
    float minPosition = 0; ///< m

    static void Describe(engine::TypeBuilder<SetLevelMinMapPosition>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    engine::Ref<CarCameras> carCamera;
};

/// The same offset of the kill floor for a scene or template, while the component is enabled; it also holds the
/// match camera's follow target above `minPosition`, and gives back the floor it found when it is disabled.
class SetMinMapPosition : public engine::Component {
public:
    float minPosition = 0; ///< m

    static void Describe(engine::TypeBuilder<SetMinMapPosition>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<CarCameras> carCamera;
    bool floorSet = false;
    float floorBefore = 0;
};

} // namespace holdvane
