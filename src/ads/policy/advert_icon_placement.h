#pragma once

#include "ads/policy/advert_icon_manager.h"
#include "engine/math/bounds.h"
#include "engine/scene/component.h"

namespace holdvane {

class DrawBounds;

/// A place for an ad icon on one menu screen. It joins the manager when it starts on a screen of its shape; the
/// plug-in knows the icon by the pixel position of its last registration.
class AdvertIconPlacement : public engine::Component {
public:
    IconPlacementVariant iconVariant = IconPlacementVariant::MenuScenePlayMenu;
    AdIconScreenVariant iconScreenVariant = AdIconScreenVariant::Aspect_Any;
    int priority = 0; ///< ascending order among the places of one variant

    int PositionX = 0; ///< px
    int PositionY = 0; ///< px

    /// The box of the object's bounds component, empty without one.
    engine::Bounds Bounds();

    static void Describe(engine::TypeBuilder<AdvertIconPlacement>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    engine::Ref<DrawBounds> drawBounds;
};

} // namespace holdvane
