#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterPresentationTypes() {
    RegisterAudioTypes();
    RegisterVisualsTypes();
    RegisterPerformanceTypes();
}

} // namespace holdvane
