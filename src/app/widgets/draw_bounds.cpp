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
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

void DrawBounds::OnStart() {
    if (const auto renderer = Object().GetComponent<engine::Renderer>())
        bounds = renderer->WorldBounds();
}

void DrawBounds::Describe(engine::TypeBuilder<DrawBounds>& type) {
    type.Base<engine::Component>();
}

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
