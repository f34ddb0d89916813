/*
 * Adds the window system's types to the engine's type registry in groups, from windows and
 * canvases to controls and lists, and finishes with the input types registered by a separate
 * function.
 */
#include "ui/ui_types.h"

#include "engine/reflect/type_builder.h"
#include "ui/canvas/safe_area_stretch.h"
#include "ui/canvas/ui_config_node.h"
#include "ui/controls/controls.h"
#include "ui/controls/label.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/lists/async_scrollable_list.h"
#include "ui/lists/scrollable_list.h"
#include "ui/modular/modular_ui.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

namespace Velmoran {

// One call covers both sets, so a caller of this function need not call RegisterUiInputTypes
// itself.
void RegisterUiTypes() {
    using namespace UI;
    // WindowGroup and PurgeableUIHierarchy are the two component types that UIService searches the
    // loaded scenes for.
    engine::TypeRegistry::Add<CallType, EnableCallType, HudLayer, UIElement, Window, FocusableWindow, StandardWindow,
                              ModalWindow, FreeWindow, HudWindow, WindowGroup, PurgeableUIHierarchy>();
    engine::TypeRegistry::Add<CanvasConfiguration, PredefinedWindowConfiguration, PredefinedWindowsConfiguration,
                              SafeAreaMode, StateEvent, UIConfigNode, SafeAreaStretch>();
    // UIService and UICommands each supply a static Describe that lists their attributes or
    // commands.
    engine::TypeRegistry::Add<ActivityWindow, LoadingWindow, MessageDialog, UIService, UICommands>();
    engine::TypeRegistry::Add<ModularUI::UIModuleSizeVariant, ModularUI::UIModuleConfig, ModularUI::UIModule,
                              ModularUI::ModularUIController>();
    engine::TypeRegistry::Add<ExpandedTransition, Selectable, Button, Slider, Toggle, WrapMode, TextCaseFormat,
                              Label>();
    engine::TypeRegistry::Add<ScrollMode, ResizeMode, IScrollableElement, ScrollableList, AsyncScrollableList,
                              ScrollableListAnchor, SelectorFrame>();
    RegisterUiInputTypes();
}

} // namespace Velmoran
