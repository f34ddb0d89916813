/*
 * Registers the common screens' sound effect enum and window types with the engine's type
 * registry, in a single call.
 */
#include "async/async_types.h"
#include "async/screens/common/loading_window_control.h"
#include "async/screens/common/sound_manager.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterScreensCommonTypes() {
    engine::TypeRegistry::Add<SoundEffect, LoadingWindowControl, LoadingWindowControlExtension, ItemLockedPopupControl,
                              ItemLockedPopupControlExtension>();
}

} // namespace QORVX
