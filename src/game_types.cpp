#include "game_types.h"

#include "app/app_types.h"
#include "devtools/devtools_types.h"
#include "engine/engine.h"
#include "foundation/foundation_types.h"
#include "framework/framework_types.h"
#include "menus/menus_types.h"
#include "presentation/presentation_types.h"
#include "progression/progression_types.h"
#include "ui/ui_types.h"

namespace holdvane {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    Velmoran::RegisterFrameworkTypes();
    Velmoran::RegisterFoundationTypes();
    Velmoran::RegisterUiTypes();
    Velmoran::RegisterDevtoolsTypes();
    RegisterPresentationTypes();
    RegisterProgressionTypes();
    RegisterMenusTypes();
    RegisterAppTypes();
}

} // namespace holdvane
