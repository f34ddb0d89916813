/*
 * Outlines a renderer's box for debugging and registers the types of the widget folder, which is
 * why the headers of unrelated widgets are included. The box is taken once at start and then
 * reused by each frame's drawing, so later changes of the renderer's bounds are not seen.
 */
#include "app/widgets/draw_bounds.h"

#include "app/app_types.h"
#include "app/widgets/banners.h"
#include "app/widgets/build_version.h"
#include "app/widgets/color_palettes.h"
#include "app/widgets/device_fit.h"
#include "app/widgets/display_widgets.h"
#include "app/widgets/scroll_list.h"
#include "app/widgets/voxel_loading_window.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

void DrawBounds::OnStart() {
    if (const auto renderer = Object().GetComponent<engine::Renderer>())
        bounds = renderer->WorldBounds();
}

void DrawBounds::OnFrame() {
    if (!drawOnPlay)
        return;
    // The box's twelve edges, taken into the world through the object's pose.
    const engine::Transform& transform = GetTransform();
    const engine::Vector3 center = -bounds.center;
    // Extents are half sizes, so the default 1.05 turns a half width of 2 into 2.1.
    const engine::Vector3 half = bounds.extents * boundSizeMultiplier;
    // The low three bits of `i` choose the side on x, y and z. Corner 5 is binary 101: plus on x,
    // minus on y, plus on z.
    const auto corner = [&](int i) {
        const engine::Vector3 sign((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        return transform.TransformPoint(center + sign * half);
    };
    // Joins each corner to those that differ by one bit, only where that bit is clear, so no edge
    // is drawn twice. Corner 0 leads to 1, 2 and 4, corner 7 to none, which makes twelve lines.
    for (int i = 0; i < 8; ++i)
        for (int axis = 1; axis < 8; axis <<= 1)
            if (!(i & axis))
                engine::DebugDraw::Line(corner(i), corner(i | axis), gizmoColorBase);
}

void DrawBounds::Describe(engine::TypeBuilder<DrawBounds>& type) {
    type.Base<engine::Component>()
        .Field("gizmoColorBase", &DrawBounds::gizmoColorBase)
        .Field("boundSizeMultiplier", &DrawBounds::boundSizeMultiplier)
        .Field("drawOnPlay", &DrawBounds::drawOnPlay);
}

// A type with a Describe function must also be listed here to be registered by this call.
void RegisterAppWidgetsTypes() {
    engine::TypeRegistry::Add<DrawBounds>();
    engine::TypeRegistry::Add<
        CustomColor, ColorPaletteSet, widgets::ColorPalette, UIColorPaletteConfig, ColorPicker, VoxelLoadingWindow,
        VoxelLoadingWindowOverlay, ScrollList, BuildInfoType, BuildInfoDefinition, BuildVersion, BuildVersionGUI,
        BannerAssigner, BannerUIAdjustment, FitRectToScreen, EnableObjectForDevice, MoveObjectOnDevice,
        ScaleObjectToDevice, DisplayGamesPlayed, DisplayCarsOwned, DisableBroadcaster, ShowElementOnMenu,
        WhiteSpaceRemover, PreProcessFont, DisplayQORVXNickname, DisplayQORVXPlayerID, ShowElementWithCarrerCompleted,
        ScrollRectSetElementButton::ViewPair, ScrollRectSetElementButton>();
}

} // namespace holdvane
