#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "presentation/performance/device_performance.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class SceneObject;
} // namespace engine

namespace holdvane {

class GameManager;
class PerformanceHelper;

/// Applies key/value parameters chosen for this device: first a device entry, then the entry of the smallest class
/// that still covers the device. The feature's remote settings replace the component's own tables, step by step,
/// where they define that step. Applies when the class is established, at every classification and at every change
/// of the class.
class ChangeParametersOnTargetPerformanceBaseClass : public engine::Component {
public:
    void ChangeParameters(PerformanceFunctionality feature);
    /// Applies one entry's parameters; false when they did not fit.
    virtual bool SetParameters(const PerformanceParameters* parameters) = 0;

    PerformanceFunctionality functionality = PerformanceFunctionality::NONE;

    static void Describe(engine::TypeBuilder<ChangeParametersOnTargetPerformanceBaseClass>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    /// Builds `localParameters` from the component's tables.
    virtual void InitFunctionalityParams(PerformanceFunctionality feature) = 0;
    void HandlePerformanceInitialized() { ChangeParameters(functionality); }
    void HandlePerformanceClassChanged() { ChangeParameters(functionality); }

    /// One entry per table row, all with the one parameter `key`.
    template <class ClassRow, class DeviceRow, class Value>
    void BuildEntries(const std::vector<ClassRow>& classRows, const std::vector<DeviceRow>& deviceRows,
                      const std::string& key, Value value);

    DisabledFunctionalityParams localParameters;
};

struct CameraClassParameters {
    DevicePerformanceClass devicePerformance = DevicePerformanceClass::Slow;
    float distance = 0;
    static void Describe(engine::TypeBuilder<CameraClassParameters>& type);
};
struct CameraDeviceParameters {
    iOSDeviceType deviceType = iOSDeviceType::Undefined;
    float distance = 0;
    static void Describe(engine::TypeBuilder<CameraDeviceParameters>& type);
};

/// Gives its camera (or virtual camera) the quality row's draw distance. Its tables only decide whether an
/// application reaches it.
class ChangeCameraParamsOnTargetPerformance : public ChangeParametersOnTargetPerformanceBaseClass {
public:
    bool SetParameters(const PerformanceParameters* parameters) override;

    std::string distanceParamName = "distance";
    std::vector<CameraClassParameters> cameraClassParameters;
    std::vector<CameraDeviceParameters> cameraDeviceParameters;

    static void Describe(engine::TypeBuilder<ChangeCameraParamsOnTargetPerformance>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void InitFunctionalityParams(PerformanceFunctionality feature) override;
};

enum class LightingType : std::int32_t { NONE = 0, STATIC = 1, DYNAMIC = 2 };

struct PerClassLighting {
    DevicePerformanceClass devicePerformanceClass = DevicePerformanceClass::Slow;
    LightingType lightingType = LightingType::NONE;
    static void Describe(engine::TypeBuilder<PerClassLighting>& type);
};
struct PerDeviceLighting {
    iOSDeviceType deviceType = iOSDeviceType::Undefined;
    LightingType lightingType = LightingType::NONE;
    static void Describe(engine::TypeBuilder<PerDeviceLighting>& type);
};
struct LightingHelperClass {
    LightingType lightingType = LightingType::NONE;
    engine::Ref<engine::SceneObject> lightingObject;
    static void Describe(engine::TypeBuilder<LightingHelperClass>& type);
};

/// Shows the lighting objects of the chosen kind only, or none of them.
class ChangeLightingOnTargetPerformance : public ChangeParametersOnTargetPerformanceBaseClass {
public:
    bool SetParameters(const PerformanceParameters* parameters) override;

    std::vector<PerClassLighting> perClassParams;
    std::vector<PerDeviceLighting> perDeviceParams;
    std::vector<LightingHelperClass> lightingObjects;

    static void Describe(engine::TypeBuilder<ChangeLightingOnTargetPerformance>& type);

private:
    void InitFunctionalityParams(PerformanceFunctionality feature) override;
};

struct QualityClassChange {
    DevicePerformanceClass devicePerformance = DevicePerformanceClass::Slow;
    std::string qualitySettingName;
    static void Describe(engine::TypeBuilder<QualityClassChange>& type);
};
struct QualityDeviceChange {
    iOSDeviceType deviceType = iOSDeviceType::Undefined;
    std::string qualitySettingName;
    static void Describe(engine::TypeBuilder<QualityDeviceChange>& type);
};

/// Applies the engine quality level chosen for this device. A name the engine lacks still counts as applied.
class ChangeQualitySettings : public ChangeParametersOnTargetPerformanceBaseClass {
public:
    bool SetParameters(const PerformanceParameters* parameters) override;

    std::string qualityParamName = "quality";
    std::vector<QualityClassChange> qualityClass;
    std::vector<QualityDeviceChange> qualityDevices;

    static void Describe(engine::TypeBuilder<ChangeQualitySettings>& type);

private:
    void OnCreate() override;
    void InitFunctionalityParams(PerformanceFunctionality feature) override;
};

/// The rule of the device-list switches: act on a listed device, or on a device at or below the threshold (the
/// feature's remote entries replace both where they are defined).
class DeviceListSwitch : public engine::Component {
public:
    PerformanceFunctionality functionalityType = PerformanceFunctionality::NONE;
    DevicePerformanceClass performanceClass = DevicePerformanceClass::Slow;
    std::vector<iOSDeviceType> devices;

    static void Describe(engine::TypeBuilder<DeviceListSwitch>& type);

protected:
    bool ShouldAct();

private:
    std::optional<DisabledFunctionalityParams> settings;
};

/// Destroys its object on listed devices or at or below its class, also when the class drops during play.
class DestroyOnSpecifiedDevices : public DeviceListSwitch {
public:
    static void Describe(engine::TypeBuilder<DestroyOnSpecifiedDevices>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Check();
};

/// Destroys its object's animator on listed devices or at or below its class.
class DestroyAnimOnSpecifiedDevices : public DeviceListSwitch {
public:
    static void Describe(engine::TypeBuilder<DestroyAnimOnSpecifiedDevices>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Check();
};

/// Clears its camera with a plain colour instead of the sky on listed devices or at or below its class.
class DisableSkyboxOnDevices : public DeviceListSwitch {
public:
    static void Describe(engine::TypeBuilder<DisableSkyboxOnDevices>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Check();
};

/// Destroys its object when it is made on a device at or below its class.
class DestroyOnSlower : public engine::Component {
public:
    DevicePerformanceClass performanceClass = DevicePerformanceClass::Slow;
    static void Describe(engine::TypeBuilder<DestroyOnSlower>& type);

private:
    void OnCreate() override;
};

/// Base of the switches that decide once the class is known, and again at every classification.
class ClassWaitingSwitch : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ClassWaitingSwitch>& type);

protected:
    virtual void Decide() = 0;

private:
    void OnStart() override;
    void OnDestroy() override;
};

/// Its object is active exactly when (class at or below `performance`) equals `SetTo`.
class SetActiveBasedOnDevicePerformance : public ClassWaitingSwitch {
public:
    DevicePerformanceClass performance = DevicePerformanceClass::Medium;
    bool SetTo = false;
    static void Describe(engine::TypeBuilder<SetActiveBasedOnDevicePerformance>& type);

private:
    void Decide() override;
};

/// Enables its components as `SetTo` at or above `performance` (and without the low-memory flag), else the
/// opposite.
class EnableComponentBasedOnPerformance : public ClassWaitingSwitch {
public:
    DevicePerformanceClass performance = DevicePerformanceClass::Medium;
    bool SetTo = true;
    std::vector<engine::Ref<engine::Component>> Components;
    static void Describe(engine::TypeBuilder<EnableComponentBasedOnPerformance>& type);

private:
    void Decide() override;
};

/// Gives its renderer the cheaper material at or below `performance`; never reverted.
class ChangeMaterialBasedOnDevicePerformance : public ClassWaitingSwitch {
public:
    DevicePerformanceClass performance = DevicePerformanceClass::Medium;
    std::shared_ptr<engine::Material> SetTo;
    static void Describe(engine::TypeBuilder<ChangeMaterialBasedOnDevicePerformance>& type);

private:
    void Decide() override;
};

/// Enables the listed components on the fastest class only.
class TurnOnComponentsFast : public engine::Component {
public:
    std::vector<engine::Ref<engine::Component>> imageEffects;
    static void Describe(engine::TypeBuilder<TurnOnComponentsFast>& type);

private:
    void OnStart() override;
};

/// Removes its object with the chance of the class's props fraction.
class DestroyPropsFraction : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DestroyPropsFraction>& type);

private:
    void OnStart() override;
};

/// Drops the depth of field of its camera's post-processing at or below `performanceClass` (and itself with it);
/// on a faster device it turns the effect on.
class DestroyDoFOnDevicePerformanceOrSlower : public engine::Component {
public:
    DevicePerformanceClass performanceClass = DevicePerformanceClass::Medium;
    static void Describe(engine::TypeBuilder<DestroyDoFOnDevicePerformanceOrSlower>& type);

private:
    void OnStart() override;
};

/// Drops the bloom of its camera's post-processing, and its sun shafts on every device but one phone model.
class DisableImageEffects : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DisableImageEffects>& type);

private:
    void OnStart() override;
};

/// A record of image-effect choices.
struct ImageEffects {
    bool BloomOptimized = false;
    bool BlurOptimized = false;
    static void Describe(engine::TypeBuilder<ImageEffects>& type);
};

/// Its object is active exactly while the player's quality choice is `performance`.
class SetActiveBasedOnPlayerChoice : public engine::Component {
public:
    DevicePerformanceClass performance = DevicePerformanceClass::Medium;
    static void Describe(engine::TypeBuilder<SetActiveBasedOnPlayerChoice>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Apply(std::int32_t choice);
};

/// Its object is active exactly when the benchmark's class is `performance`.
class SetActiveBasedOnBenchmarking : public engine::Component {
public:
    DevicePerformanceClass performance = DevicePerformanceClass::Medium;
    static void Describe(engine::TypeBuilder<SetActiveBasedOnBenchmarking>& type);

private:
    void OnEnable() override;
};

/// Its target is active as `SetTo` while the live event `eventID` runs, and the other way otherwise.
class SetActiveBasedOnSpecialEvent : public engine::Component {
public:
    std::string eventID;
    bool SetTo = true;
    /// Its own object when empty.
    engine::Ref<engine::SceneObject> target;

    static void Describe(engine::TypeBuilder<SetActiveBasedOnSpecialEvent>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Apply(const std::string& currentEventID);
};

/// On a narrow menu with both purchases and rewarded videos offered, only one side's element shows at a time: its
/// target is active unless all of that holds and the menu shows the other side.
class SetActiveBasedOnNarrow : public engine::Component {
public:
    bool side = false;
    engine::Ref<engine::SceneObject> target;

    static void Describe(engine::TypeBuilder<SetActiveBasedOnNarrow>& type);

private:
    void OnEnable() override;
};

/// Waits for the performance helper's initialisation, and leaves its image effects as they are then.
class SwitchImageEffects : public engine::Component {
public:
    std::vector<engine::Ref<engine::Component>> imageEffects;

    static void Describe(engine::TypeBuilder<SwitchImageEffects>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPerformanceHelperInitialized() {}

    engine::Ref<PerformanceHelper> helper;
};

/// Switches its camera off whenever an end screen or the loading window shows, and on again at every level load.
class DisableCameraWhenFinished : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DisableCameraWhenFinished>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine Subscribe();
    void OnLevelLoaded();
    void OnWindowShown();

    engine::Ref<GameManager> match;
    std::vector<engine::Ref<engine::Component>> windows;
    bool windowsFollowed = false;
};

} // namespace holdvane
