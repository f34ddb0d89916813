/*
 * Turns the device's performance class into an engine quality level and a set of scene values.
 * Creation hooks Initialize to the classification event, and each run overwrites the published
 * values, then raises PerformanceHelperInitialized for listeners. A static reference gives other
 * code the live component; it is set on creation, cleared on destruction and refilled by a scene
 * search when empty.
 */
#include "presentation/performance/performance_helper.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/quality.h"
#include "engine/scene/scene.h"
#include "framework/logging/log.h"
#include "match/game_manager.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance.h"

namespace holdvane {

using Velmoran::Log;

engine::Ref<PerformanceHelper> PerformanceHelper::Instance() {
    if (!instance) {
        Log::Error("FOOOOOT");
        instance = engine::Scenes::FindComponent<PerformanceHelper>();
    }
    // Still null when the search finds no component, so callers test the result.
    return instance;
}

void PerformanceHelper::OnCreate() {
    instance = this;
    Log::Warning("PerformanceHelper Awake");
    // Made in a running match before the device is classified, it takes the values of the class that the device
    // has so far at once, rather than none.
    if (GameManager::Instance() && !isInitialized)
        Initialize();
    DevicePerformance::PerformanceInitialized.Add(this, &PerformanceHelper::Initialize);
    if (DevicePerformance::IsInitialized())
        Initialize();
}

void PerformanceHelper::OnDestroy() {
    DevicePerformance::PerformanceInitialized.Remove(this, &PerformanceHelper::Initialize);
    // A newer component may have taken the static reference, and destroying this one must not
    // clear it.
    if (instance.Get() == this)
        instance = {};
}

void PerformanceHelper::Initialize() {
    const DevicePerformanceClass c = DevicePerformance::Instance().PerformanceClass();
    Log::Warning("PerformanceHelper Initialize:PerformanceClass: " + engine::EnumName(c));
    Log::Warning("PerformanceHelper Initialize:PerformanceClassfrom string: " + engine::EnumName(c));
    // Copies a record into the published fields. The shafts are overwritten each time, but a
    // record without a fraction leaves the last one: after 0.3, such a record still leaves 0.3.
    const auto take = [this](const PerformanceHelperClassValues& record) {
        sunShaftsDrivingLicense = record.sunShaftsDrivingLicense;
        sunShaftsCalifornia = record.sunShaftsCalifornia;
        sunShaftsCanada = record.sunShaftsCanada;
        if (record.destroyPropsFraction)
            destroyPropsFraction = *record.destroyPropsFraction;
    };
    // The order must match the enum's values, because the class is used as the index: Medium is 2
    // and takes the third record.
    const PerformanceHelperClassValues* records[] = {&Slow, &Medium_Slow, &Medium, &Medium_Fast, &Fast};
    const int index = static_cast<int>(c);
    if (DeviceInfo::IsEditor) {
        take(Editor);
    } else if (index >= 0 && index < static_cast<int>(std::size(records))) {
        // With fewer engine levels than classes, the level stays as it was while the scene values
        // are still taken.
        if (index < static_cast<int>(engine::QualitySettings::Levels().size())) {
            engine::QualitySettings::SetLevel(index);
            Log::Info(fmt::format("SetQualityLevel in performancehelper: {}", index));
        }
        take(*records[index]);
    }
    // Set before the event, so listeners that ask IsInitialized get true.
    isInitialized = true;
    PerformanceHelperInitialized.Raise();
}

void PerformanceHelperClassValues::Describe(engine::TypeBuilder<PerformanceHelperClassValues>& type) {
    using T = PerformanceHelperClassValues;
    type.Field("sunShaftsDrivingLicense", &T::sunShaftsDrivingLicense);
    type.Field("sunShaftsCalifornia", &T::sunShaftsCalifornia);
    type.Field("sunShaftsCanada", &T::sunShaftsCanada);
    type.Field("destroyPropsFraction", &T::destroyPropsFraction);
}

void PerformanceHelper::Describe(engine::TypeBuilder<PerformanceHelper>& type) {
    using T = PerformanceHelper;
    type.Base<engine::Component>();
    type.Field("Slow", &T::Slow);
    type.Field("Medium_Slow", &T::Medium_Slow);
    type.Field("Medium", &T::Medium);
    type.Field("Medium_Fast", &T::Medium_Fast);
    type.Field("Fast", &T::Fast);
    type.Field("Editor", &T::Editor);
}

} // namespace holdvane
