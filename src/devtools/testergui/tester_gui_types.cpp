/*
 * Makes the overlay's types known to the engine's type registry, so that services, components and
 * panels can be found and created by type. It has to run before the service first makes its
 * panels, since that step searches the registered types for those deriving from ITesterGUIFoldout.
 */
#include "devtools/testergui/tester_gui_types.h"

#include "devtools/testergui/advertisements_foldout.h"
#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/crosspromo_foldout.h"
#include "devtools/testergui/debug_components.h"
#include "devtools/testergui/dev_gui_tools.h"
#include "devtools/testergui/fps_counter.h"
#include "devtools/testergui/haptics_foldout.h"
#include "devtools/testergui/launcher_service.h"
#include "devtools/testergui/level_play_foldouts.h"
#include "devtools/testergui/open_tester_gui_button.h"
#include "devtools/testergui/service_foldouts.h"
#include "devtools/testergui/tester_gui_config_node.h"
#include "devtools/testergui/tester_gui_service.h"
#include "devtools/testergui/tool_foldouts.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace Velmoran::TesterGUI {

// Names ICoreService as the base, the link between TesterGUIService, which lists this interface
// among its own bases, and the core's services.
void Describe(engine::TypeBuilder<ITesterGUIService>& type) {
    type.Base<ICoreService>();
}
// Left empty because the interface has no fields or bases to describe; it serves as the type that
// panels are searched by.
void Describe(engine::TypeBuilder<ITesterGUIFoldout>&) {}

void RegisterTesterGUITypes() {
    engine::TypeRegistry::Add<ScreenCorner, GeneralConfiguration, LauncherConfiguration, DisplayConfiguration,
                              ColorFilterConfiguration, ConsoleConfiguration, NormalizedRect, FPSCounterSettings,
                              FoldoutVisibilityPreference, FoldoutVisibility, TesterGUIConfigNode>();
    engine::TypeRegistry::Add<ITesterGUIService, TesterGUIService, TesterGUIDocumentHandler, FpsCounterService,
                              TesterGUILauncherService>();
    engine::TypeRegistry::Add<DevGUITools, OpenTesterGUIButton, PlayerCords, Scree, DebugSplineTool, EditorPointer,
                              SkinnedMeshTest>();
    // A new panel has to be added to one of these lists to appear in the overlay. The order here
    // does not matter for display, because the service sorts the panels by short type name.
    engine::TypeRegistry::Add<ITesterGUIFoldout, ApplicationMetadataFoldout, BasicAppInfoFoldout, BasicInspectorFoldout,
                              CleanupFoldout, ConsoleFoldout, ConsoleLogReplayFoldout, CustomParameters,
                              FacebookSDKFoldout, FpsCounterFoldout, GarageUpgradesFoldout, ModuleInfoFoldout,
                              TimeFoldout>();
    engine::TypeRegistry::Add<FirebaseRemoteConfigFoldout, FirebaseSDKFoldout, GameServicesFoldout, RateMeFoldout,
                              FirebaseCrashlyticsFoldout, PlatformServicesFoldout>();
    engine::TypeRegistry::Add<Advertisements::LevelPlayFoldout, Advertisements::UserJourneyFoldout>();
    engine::TypeRegistry::Add<Advertisements::AdvertisementsFoldout>();
    engine::TypeRegistry::Add<CrossPromo::CrossPromoTesterGUIFoldout>();
    engine::TypeRegistry::Add<Haptics::HapticsFoldout>();
}

} // namespace Velmoran::TesterGUI
