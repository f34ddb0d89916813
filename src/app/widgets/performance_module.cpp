/*
 * Applies the module's target frame rate, then marks it initialized; a call in which DelayInit()
 * returns true does neither.
 */
#include "app/widgets/performance_module.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void PerformanceModule::Initialize() {
    if (DelayInit())
        return;
    engine::Time::SetTargetFrameRate(FrameRate);
    SetIsInitialized(true);
}

void PerformanceModule::Describe(engine::TypeBuilder<PerformanceModule>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
