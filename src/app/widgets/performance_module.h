#pragma once

#include "foundation/modules/delayed_core_module.h"

namespace holdvane {

/// Fixes the app's frame rate once the game's modules start.
class PerformanceModule : public Velmoran::DelayedCoreModule {
public:
    static constexpr int FrameRate = 60;

    void Initialize() override;

    static void Describe(engine::TypeBuilder<PerformanceModule>& type);
};

} // namespace holdvane
