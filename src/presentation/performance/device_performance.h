#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "foundation/util/object_reference.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Renderer;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// How capable the device is; a greater value is a faster device. `None` stands for "not chosen".
using DevicePerformanceClass = Velmoran::DevicePerformanceClass;

/// The features whose class threshold and device list a remote parameter of the member's name may override.
enum class PerformanceFunctionality : std::int32_t {
    NONE = 0, ///< no feature: its settings are never applied
    MIRRORS = 1,
    LIGHTMAPS = 2,
    EVERYPLAY = 3,
    CAMERA_SETTINGS = 4,
    QUALITY_SETTINGS = 5,
    SKYBOX = 6,
    TRAFFIC = 7,
    LIGHTING = 8,
    VIDEO_ADS = 9,
};

/// Device models that remote settings and scene switches may name. Only `Undefined` is ever the current device.
enum class iOSDeviceType : std::int32_t {
    Undefined,
    iPhone1G,
    iPhone3G,
    iPhone3GS,
    iPhone4,
    iPhone4S,
    iPhone5,
    iPhone5S,
    iPod1,
    iPod2,
    iPod3,
    iPod4,
    iPod5,
    iPad1,
    iPad2,
    iPad3,
    iPad4,
    iPadAir,
    iPadMini,
    iPadMiniRetina,
    iPhone6,
    iPhone6plus,
    iPadMiniRetina3,
    iPadPro,
    iPadAir2,
    iPod6,
    iPadMiniRetina2,
    iPhoneX,
    iPhoneXr,
    iPhoneXs,
    iPhoneXsMax,
    iPhone8,
    iPhone8Plus,
    iPhone7,
    iPhone7Plus,
    iPhoneSE,
    iPadMiniRetina4,
    iPadPro2,
    iPadPro3,
    iPadAir3,
    iPhone6S,
    iPhone6SPlus,
    iPad5,
    iPad6,
    iPadPro11,
};

using PerformanceParameters = std::map<std::string, std::string, std::less<>>;

/// A class entry of a feature's settings, with its key:value parameters.
struct DisabledClassParam {
    DevicePerformanceClass performanceClass = DevicePerformanceClass::Slow;
    std::optional<PerformanceParameters> parameters;
};

/// A device entry of a feature's settings, with its key:value parameters.
struct DisabledDeviceParam {
    DisabledDeviceParam() = default;
    DisabledDeviceParam(std::string identifier, std::optional<PerformanceParameters> parameters = {})
        : deviceIdentifier(std::move(identifier)), parameters(std::move(parameters)) {}
    DisabledDeviceParam(iOSDeviceType device, std::optional<PerformanceParameters> parameters = {});

    std::optional<std::string> GetParam(std::string_view name) const;

    std::string deviceIdentifier;
    std::optional<PerformanceParameters> parameters;
};

/// A class and the device models that belong to it, as a table of classes by device lists them.
struct PerformanceClassRecord {
    DevicePerformanceClass performanceClass = DevicePerformanceClass::Slow;
    std::vector<std::string> deviceTypes; ///< `iOSDeviceType` member names, or identifiers with a comma
    static void Describe(engine::TypeBuilder<PerformanceClassRecord>& type);
};

/// A table of classes by device model; the classification does not read one.
struct PerformanceClassConfig {
    std::vector<PerformanceClassRecord> performanceClassDefinition;
    static void Describe(engine::TypeBuilder<PerformanceClassConfig>& type);
};

/// The class and device entries that decide how one feature behaves on this device.
struct DisabledFunctionalityParams {
    bool clearDeviceSettings = false; ///< "devices=clear": the device list is defined and empty
    bool clearClassSettings = false;  ///< "classes=clear": the class list is defined and empty
    std::optional<std::vector<DisabledDeviceParam>> deviceParams;
    std::optional<std::vector<DisabledClassParam>> classParams;
    PerformanceFunctionality functionalityType = PerformanceFunctionality::NONE;

    bool DevicesDefined() const { return clearDeviceSettings || (deviceParams && !deviceParams->empty()); }
    bool ClassDefined() const { return clearClassSettings || (classParams && !classParams->empty()); }
    /// The first device entry of the current device, or none.
    const DisabledDeviceParam* GetParamsForCurrentDevice() const;

    /// Reads "classes=Slow@key:value;Fast|devices=iPhone6" (whitespace anywhere is dropped). Entries whose name is
    /// not a class (exact case) or a device are dropped; none when nothing valid is left.
    static std::optional<DisabledFunctionalityParams> Parse(std::string_view value);
};

/// Devices that "PERFORMANCE_CLASS_REDEFINE" ("Fast=iPhone6;iPad5|Slow=...") would move to another class.
std::map<std::string, DevicePerformanceClass> ParseClassRedefinition(std::string_view value);

/// The one judge of the device's performance class for the whole run. The class comes from the player's quality
/// choice, or, while there is none, from the benchmark's RAM and FPS marks; remote parameters may, per feature,
/// replace the class threshold that a switch uses and single out devices. Main thread only.
///
/// Until the benchmark has left its marks no choice is stored, so that a first run that classifies early is
/// classified again, for good, once the benchmark is over (`Reclassify`).
class DevicePerformance : public engine::Tracked {
public:
    static DevicePerformance& Instance();
    /// True from the end of a classification until the player's choice changes.
    static bool IsInitialized() { return isInitialized; }
    /// "QUALITY_SETTING_CHOICE" of the local container, a class's number; `None` (-1) until a choice or a benchmark
    /// result is stored. A change classifies again.
    static Velmoran::SmartProperty<std::int32_t>& SelectedPerformance();
    static DevicePerformanceClass PlayersChoice();
    static void SetPlayersChoice(DevicePerformanceClass choice);
    /// The name of the quality level that the game draws at now, as the classes' settings chose it.
    static std::string QualityLevelName();
    /// The class that the game plays in now: the choice, or lower where the frame-rate watchdog took it down.
    static DevicePerformanceClass CurrentClass() { return Instance().PerformanceClass(); }

    /// Classifies unless that is done, then raises `PerformanceInitialized`.
    void InitPerformance();
    /// Classifies again, as after a change of the choice: for when the benchmark has just left its marks.
    void Reclassify();

    DevicePerformanceClass PerformanceClass() const { return performanceClass; }
    bool ClassSlowerEqual(DevicePerformanceClass c) const { return performanceClass <= c; }
    /// The same test with the feature's remote threshold, when it has one, in place of `c`.
    bool ClassSlowerEqual(PerformanceFunctionality feature, DevicePerformanceClass c);
    bool ClassSlowerEqual(DisabledFunctionalityParams* settings, DevicePerformanceClass c);
    bool ClassHigherEqual(DevicePerformanceClass c) const { return performanceClass >= c; }

    DisabledFunctionalityParams* GetRemoteSettings(PerformanceFunctionality feature);
    /// The threshold of a feature: `defaultClass` without class entries, `None` when cleared, else the first
    /// entry's class in the entries' present order.
    DevicePerformanceClass GetDefaultFunctionalityClass(PerformanceFunctionality feature,
                                                        DevicePerformanceClass defaultClass);
    static DevicePerformanceClass GetDefaultFunctionalityClass(const DisabledFunctionalityParams* settings,
                                                               DevicePerformanceClass defaultClass);
    /// The entry of the smallest class that still covers this device; sorts the entries by class as it goes.
    const DisabledClassParam* GetValueForCurrentClass(PerformanceFunctionality feature);
    const DisabledClassParam* GetValueForCurrentClass(DisabledFunctionalityParams* settings) const;
    bool ContainsCurrentDevice(const DisabledFunctionalityParams* settings) const;
    bool IsFunctionalityDisabledOnDevice(PerformanceFunctionality feature);
    std::string GetCurrentStringIdentifier() const;
    bool IsOpenGL1() const { return false; }

    /// The smaller of the RAM and FPS marks, at least `Slow`. Stores it as the choice only when both marks exist.
    static DevicePerformanceClass EstablishDeviceClassBasedOnBenchmarking();
    /// The same for a graphics device of that name: a software renderer takes at most the configured
    /// `SoftwareRendererClass` of the benchmark's settings.
    static DevicePerformanceClass EstablishDeviceClassBasedOnBenchmarking(std::string_view rendererName);
    /// The share of the range under a frame-rate mark by which a measure must clear that mark to take its class.
    static constexpr float kFrameRateMarkMargin = 0.2f;

    /// Changes the class for the rest of the run, as the frame-rate watchdog does; raises `PerformanceClassChanged`
    /// on a real change.
    void SetPerformanceClass(DevicePerformanceClass c);
    /// Gives cheap shaders to the materials of slow devices (below `Medium`), or always with `isForced`.
    void SetShaders();
    void SetShaders(bool isForced, std::span<const engine::Ref<engine::Renderer>> renderers);

    /// For the buttons of the quality window.
    static void SetPlayersChoiceVeryLow();
    static void SetPlayersChoiceLow();
    static void SetPlayersChoiceMedium();
    static void SetPlayersChoiceHigh();
    static void SetPlayersChoiceVeryHigh();

    /// Raised by `SetPerformanceClass` on a real change.
    engine::Event<> PerformanceClassChanged;
    /// Raised at the end of every classification.
    static inline engine::Event<> PerformanceInitialized;

    /// The device table read from "PERFORMANCE_CLASS_REDEFINE"; nothing applies it.
    const std::map<std::string, DevicePerformanceClass>& ClassRedefinition() const { return classRedefinition; }
    std::string DeviceIndentifier = "Undefined";
    iOSDeviceType DeviceType = iOSDeviceType::Undefined;

    /// Forgets the run: the class, the settings and the bound choice, for a process that starts the game again.
    static void ResetForRestart();

private:
    void ReadRemoteSettings();
    static void PerformanceChanged(std::int32_t choice);

    DevicePerformanceClass performanceClass = DevicePerformanceClass::Slow;
    std::optional<std::map<PerformanceFunctionality, DisabledFunctionalityParams>> remotePerformanceSettings;
    std::map<std::string, DevicePerformanceClass> classRedefinition;

    static inline bool isInitialized = false;
};

} // namespace holdvane
