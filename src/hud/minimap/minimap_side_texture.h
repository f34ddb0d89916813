#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/layers.h"
#include "hud/minimap/minimap.h"
#include "match/level_element.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class BoxCollider;
class Collider;
class Image;
class SceneObject;
class Texture2D;
} // namespace engine

namespace holdvane {

/// A box-shaped area of the level with a map picture of its own. While the local car is inside, the minimap shows
/// that picture in the area's own frame, with the markers of what lies inside the area.
class MinimapSideTexture : public LevelElement, public IGetMapTexture {
public:
    engine::Vector2 Ratio() const override { return ratio; }
    engine::Vector2 MapSize() const override { return {mapSize.x, mapSize.y}; }

    /// At the minimap's set-up: the collecting box, and the handlers of the minimap's later steps.
    void Init();
    /// Renders the area's picture from above, in its own frame.
    void RenderTrigger();
    /// The marker that shows the picture on the minimap, under all others.
    void CreateMarker();
    void ActivateCollector();
    /// Leaves the minimap: at its reset, and when the area goes.
    void Clear();
    /// The collider is the local player's car's zone box.
    bool IsLocalCar(const engine::Collider& collider) const;
    void AddMarker(engine::Ref<MinimapObject> marker);
    void AddToListOnCreated(engine::Ref<MinimapObject> marker);
    void Deactivate();
    /// Fades the picture in (above 0.5) or out over 20 frames.
    void ApplyFade(float alpha);
    /// The local car starts the match inside the area.
    void AssignTriggerOnStart();

    bool Active() const { return active; }
    std::shared_ptr<engine::Texture2D> Picture() const { return mapTex; }
    engine::Ref<MinimapObject> SideMarker() const { return sideMinimapMarker; }
    const std::vector<engine::Ref<MinimapObject>>& Markers() const { return markers; }

    engine::LayerMask cullingLayer = engine::LayerMask::All();
    /// Leaving the area puts the main map's frame back.
    bool revertValuesOnTriggerExtit = false;
    float cameraOffset = 15; ///< world units above the area's origin, in its frame
    engine::Color backgroundColor{0, 0, 0, 1};
    /// Outside play, keep the camera after rendering, to look at it.
    bool dontDestroyCamera = false;

    static void Describe(engine::TypeBuilder<MinimapSideTexture>& type);

protected:
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void EnterLocalCar();
    void Unsubscribe();
    engine::Routine Fade(float endAlpha);

    engine::Vector2 ratio{1, 1};
    engine::Vector3 mapSize{0};
    std::shared_ptr<engine::Texture2D> mapTex;
    engine::Ref<MinimapObject> sideMinimapMarker;
    engine::Ref<engine::Image> sideMinimapImage;
    bool active = false;
    engine::Ref<Minimap> minimap;
    std::vector<engine::Ref<MinimapObject>> markers;
    engine::Ref<engine::BoxCollider> trigger;
    engine::Ref<engine::SceneObject> collector;
    engine::Routine fade;
    /// The marker components whose marker is awaited.
    std::vector<engine::Ref<MinimapMarker>> awaited;
};

} // namespace holdvane
