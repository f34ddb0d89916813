/*
 * Adds the performance folder's types to the engine's type registry, in groups of related types.
 * The list only names the types; what each one exposes is written in its own Describe.
 * RegisterPresentationTypes runs this after the other presentation folders have added theirs.
 */
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "presentation/performance/benchmark.h"
#include "presentation/performance/device_performance.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/performance/frame_rate_meters.h"
#include "presentation/performance/performance_helper.h"
#include "presentation/performance/performance_switches.h"
#include "presentation/performance/shader_warmer.h"
#include "presentation/presentation_types.h"

namespace holdvane {

// The list is kept by hand: nothing here discovers types, so a new component or table row of this
// folder has to be named in one of the calls.
void RegisterPerformanceTypes() {
    engine::TypeRegistry::Add<Measurement, MeasurementRAM, MeasurementGPU, MeasurementCPU, Benchmark, BenchmarkingState,
                              BenchmarkThreshold, BenchmarkParameter, BenchmarkParametersList, BenchmarkingConfig>();
    engine::TypeRegistry::Add<PerformanceClassRecord, PerformanceClassConfig>();
    engine::TypeRegistry::Add<MaterialReplacement, ExampleMarkRead, ExampleResultRead, ExampleResultState>();
    engine::TypeRegistry::Add<DebrisDensityClassParameters, AvailableGraphicsSettings, QualityClassParameters,
                              CollectorProcessingClassParameters, DevicePerformanceSettings>();
    engine::TypeRegistry::Add<HUDFPS, DisplayFPSFromBenchmarking, PerformanceHelperClassValues, PerformanceHelper,
                              ShaderWarmer>();
    // The base comes ahead of the three components derived from it, and each row struct ahead of
    // the component whose tables hold it.
    engine::TypeRegistry::Add<ChangeParametersOnTargetPerformanceBaseClass, CameraClassParameters,
                              CameraDeviceParameters, ChangeCameraParamsOnTargetPerformance, PerClassLighting,
                              PerDeviceLighting, LightingHelperClass, ChangeLightingOnTargetPerformance,
                              QualityClassChange, QualityDeviceChange, ChangeQualitySettings>();
    // Two bases lead their families here: DeviceListSwitch with the three switches after it, and
    // ClassWaitingSwitch with its own three. The remaining names derive straight from Component.
    engine::TypeRegistry::Add<DeviceListSwitch, DestroyOnSpecifiedDevices, DestroyAnimOnSpecifiedDevices,
                              DisableSkyboxOnDevices, DestroyOnSlower, ClassWaitingSwitch,
                              SetActiveBasedOnDevicePerformance, EnableComponentBasedOnPerformance,
                              ChangeMaterialBasedOnDevicePerformance, TurnOnComponentsFast, DestroyPropsFraction,
                              SetActiveBasedOnPlayerChoice, SetActiveBasedOnBenchmarking>();
    engine::TypeRegistry::Add<SetActiveBasedOnSpecialEvent, SetActiveBasedOnNarrow, SwitchImageEffects,
                              DisableCameraWhenFinished>();
    engine::TypeRegistry::Add<DestroyDoFOnDevicePerformanceOrSlower, DisableImageEffects, ImageEffects>();
}

} // namespace holdvane
