#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

#include <optional>

namespace holdvane {

/// The scene choices of one class of device.
struct PerformanceHelperClassValues {
    bool sunShaftsDrivingLicense = false;
    bool sunShaftsCalifornia = false;
    bool sunShaftsCanada = false;
    /// Share of marked props to remove, 0 to 1; none keeps the share chosen before.
    std::optional<float> destroyPropsFraction;

    static void Describe(engine::TypeBuilder<PerformanceHelperClassValues>& type);
};

/// Applies the engine quality level of the device's class (level 0 for `Slow` to 4 for `Fast`) and publishes the
/// scene choices of that class: sun shafts per scenery and the share of props to remove. Applies again at every
/// classification.
class PerformanceHelper : public engine::Component {
public:
    /// The component, or the first one found in the loaded scenes.
    static engine::Ref<PerformanceHelper> Instance();

    void Initialize();
    bool IsInitialized() const { return isInitialized; }

    bool sunShaftsDrivingLicense = false;
    bool sunShaftsCalifornia = false;
    bool sunShaftsCanada = false;
    float destroyPropsFraction = 0;

    /// Raised after every application.
    engine::Event<> PerformanceHelperInitialized;

    /// Per class, slowest first.
    PerformanceHelperClassValues Slow, Medium_Slow, Medium, Medium_Fast, Fast;
    /// The values in the authoring environment, where no engine quality level is applied.
    PerformanceHelperClassValues Editor;

    static void Describe(engine::TypeBuilder<PerformanceHelper>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;

    bool isInitialized = false;
    static inline engine::Ref<PerformanceHelper> instance;
};

} // namespace holdvane
