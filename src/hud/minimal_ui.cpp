/*
 * Reads the feature switch once the framework core is up; a missing feature counts as off.
 */
#include "hud/minimal_ui.h"

#include "framework/core/core.h"
#include "progression/live/features.h"

namespace holdvane {

bool MinimalUI() {
    if (!Velmoran::Core::IsInitialized())
        return false;
    const auto feature = Features::MinimalUI();
    return feature && feature->Enabled();
}

} // namespace holdvane
