/*
 * Hands the registration on to five folder functions, with performance types last.
 */
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterPresentationTypes() {
    RegisterAudioTypes();
    RegisterVisualsTypes();
    RegisterCamerasTypes();
    RegisterEffectsTypes();
    RegisterPerformanceTypes();
}

} // namespace holdvane
