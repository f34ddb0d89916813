#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
class Material;
} // namespace engine

namespace holdvane {

/// Where a measurement hands its result: parameter id and value.
using MeasurementResult = std::function<void(const std::string&, float)>;

/// One measurement of the benchmark scene. The base measures nothing and reports 0 after a frame.
class Measurement : public engine::Component {
public:
    const std::string& ParameterID() const { return _parameterID; }
    float Duration() const { return _duration; }

    /// Reports exactly once, through `result`, under `ParameterID`.
    virtual engine::Routine RunMeasurement(MeasurementResult result);
    /// Puts back what the measurement changed.
    virtual engine::Routine Clean();

    static void Describe(engine::TypeBuilder<Measurement>& type);

protected:
    std::string _parameterID;
    float _duration = 1; ///< seconds, or frames where the measurement says so
};

/// The system memory, in megabytes.
class MeasurementRAM : public Measurement {
public:
    engine::Routine RunMeasurement(MeasurementResult result) override;
    static void Describe(engine::TypeBuilder<MeasurementRAM>& type);
};

/// The mean frame rate while its camera draws, over `_duration` frames, with the target frame rate lifted to 300.
class MeasurementGPU : public Measurement {
public:
    engine::Routine RunMeasurement(MeasurementResult result) override;
    engine::Routine Clean() override;
    static void Describe(engine::TypeBuilder<MeasurementGPU>& type);

private:
    engine::Ref<engine::Camera> _camera;
};

/// How fast all processors but one count for `_duration` seconds, in millions of counts.
class MeasurementCPU : public Measurement {
public:
    engine::Routine RunMeasurement(MeasurementResult result) override;
    static void Describe(engine::TypeBuilder<MeasurementCPU>& type);
};

/// Counting threads for the processor measurements. Each counts until stopped; the counts are read after joining.
class CountingThreads {
public:
    explicit CountingThreads(int count);
    /// Stops and joins every thread, and gives the sum of their counts.
    std::uint64_t StopAndSum();
    ~CountingThreads();

    int Count() const { return static_cast<int>(threads.size()); }

private:
    struct Counter;
    std::vector<std::unique_ptr<Counter>> threads;
};

/// The benchmark scene's runner: it runs its measurements in order, then reports the time they took. The first one
/// created stays the instance; later ones destroy their object.
class Benchmark : public engine::Component {
public:
    /// Runs the benchmark unless it is done or already running, then calls `onFinished`. A second call while one
    /// runs ends at once without calling back.
    static engine::Routine RunBenchmarking(std::function<void()> onFinished);
    /// The same, then switches to the state of that identifier.
    static engine::Routine RunBenchmarking(std::string stateName);
    /// The same, then switches to the state of class `T`.
    template <class T>
    static engine::Routine RunBenchmarking();
    /// The common body: switches to the benchmark state and waits until the run is over.
    static engine::Routine RunBenchmarkInBackground();
    static bool IsRunning() { return _isRunning; }

    /// Once per measurement, and once with "TIME" and the seconds of the whole run.
    static inline engine::Event<const std::string&, float> FinishedMeasurement;
    static inline engine::Event<> FinishedBenchmark;

    static void ResetForRestart();
    static void Describe(engine::TypeBuilder<Benchmark>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine RunMeasurements();
    static void GiveUp();

    std::vector<engine::Ref<Measurement>> _benchmarkMeasurements;

    static inline engine::Ref<Benchmark> instance;
    static inline bool _isRunning = false;
};

template <class T>
engine::Routine Benchmark::RunBenchmarking() {
    if (_isRunning)
        co_return;
    engine::Routine run = RunBenchmarkInBackground();
    co_await run;
    if (auto states = Velmoran::Core::GetService<Velmoran::States::StateService>())
        states->SwitchState<T>();
}

/// The app state that holds the benchmark scene while it runs.
class BenchmarkingState : public Velmoran::States::State {
public:
    static void Describe(engine::TypeBuilder<BenchmarkingState>& type);
};

/// One mark of a parameter: it applies from `BottomPercent` to `TopPercent` of the parameter's maximum.
struct BenchmarkThreshold {
    std::string ThresholdLabel = "Mark";
    int BottomPercent = 0;
    int TopPercent = 25; ///< no upper bound for the last mark of a list
    static void Describe(engine::TypeBuilder<BenchmarkThreshold>& type);
};

struct BenchmarkParameter {
    std::string ParameterID = "Parameter";
    float MinimalThresholdValue = 0;   ///< kept in the configuration; the marks do not use it
    float MaximalThresholdValue = 300; ///< the value that 100 percent stands for
    bool AutoAdjustThresholds = false; ///< kept in the configuration; the marks do not use it
    std::vector<BenchmarkThreshold> ThresholdList;
    static void Describe(engine::TypeBuilder<BenchmarkParameter>& type);
};

/// A list of measured parameters on its own, as a sheet of marks may hold one; the benchmark reads its configuration.
struct BenchmarkParametersList {
    std::vector<BenchmarkParameter> BenchmarkParameters;
    static void Describe(engine::TypeBuilder<BenchmarkParametersList>& type);
};

/// The marks of the benchmark's measurements.
class BenchmarkingConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "Benchmarking";
    std::string Key() const override { return std::string(ConfigKey); }

    bool BenchmarkOnEveryLaunch = false; ///< measure at every start, whatever is stored
    std::vector<BenchmarkParameter> BenchmarkParameters;
    /// The fastest class a start takes while it draws with a software renderer (a class name; empty for no bound).
    /// The measure reaches its cap on such a renderer with many processors, as a graphics card does, but the
    /// battle's drawing then shares those processors with the game and whatever else the machine runs.
    std::string SoftwareRendererClass;

    static void Describe(engine::TypeBuilder<BenchmarkingConfig>& type);
};

/// Keeps each measurement's value and mark in the preferences: "BENCHMARK_VALUE_" + id, "BENCHMARK_" + id, and
/// "BENCHMARK_DONE" once a whole run is over.
class ResultSaver {
public:
    static bool IsBenchmarkDone();
    /// Follows the benchmark's events while a run is under way.
    static void Initialize();
    static void Deinitialize();

    static std::string CompareWithConfig(const std::string& id, float value);
    /// The label of the last mark whose range holds `value`, or empty.
    static std::string GetResultMark(const std::string& id, float value, const std::vector<BenchmarkParameter>* list);
    /// As `GetResultMark`, but a mark above the first counts only once `value` clears its bottom by `margin` of the
    /// range below it (the width from the previous mark's bottom). Near a mark a measure moves by more than the gap
    /// between the classes' needs, so a value just over it says little about the class that holds its rate.
    static std::string GetMarkClearedBy(const std::string& id, float value, float margin,
                                        const std::vector<BenchmarkParameter>* list);
    static std::string CompareWithConfigClearedBy(const std::string& id, float value, float margin);
    /// The "Benchmarking" settings, or null when the configuration has none.
    static const BenchmarkingConfig* Config();
    static void SaveRecord(const std::string& id, const std::string& mark);
    static void SaveRecord(const std::string& id, float value);
    /// Empty, or 0, with a warning, when nothing is stored.
    static void ReadRecord(const std::string& id, std::string& mark);
    static void ReadRecord(const std::string& id, float& value);
    /// Whether a mark of that parameter is stored.
    static bool HasRecord(const std::string& id);
    /// Whether a measured value of that parameter is stored.
    static bool HasValue(const std::string& id);
    static float GetRealValue(float percent, float maxValue) { return percent * 0.01f * maxValue; }

    static constexpr std::string_view _benchmarkDoneKey = "BENCHMARK_DONE";
    static constexpr std::string_view _benchmarkKeyPrefix = "BENCHMARK_";
    static constexpr std::string_view _benchmarkValuePrefix = "BENCHMARK_VALUE_";

private:
    static void OnFinishedMeasurement(const std::string& id, float value);
    static void OnFinishedBenchmark();
};

/// Gives every mesh renderer of its object and children a copy of one material of its own, as the benchmark scene
/// needs to measure many separate materials.
class MaterialReplacement : public engine::Component {
public:
    std::shared_ptr<engine::Material> _sourceMaterial;
    static void Describe(engine::TypeBuilder<MaterialReplacement>& type);

private:
    void OnCreate() override;
};

/// Appends the stored mark of its parameter to its object's label.
class ExampleMarkRead : public engine::Component {
public:
    std::string _parameterID;
    static void Describe(engine::TypeBuilder<ExampleMarkRead>& type);

private:
    void OnCreate() override;
};

/// Appends the stored value of its parameter to its object's label.
class ExampleResultRead : public engine::Component {
public:
    std::string _parameterID;
    static void Describe(engine::TypeBuilder<ExampleResultRead>& type);

private:
    void OnCreate() override;
};

/// A state without behaviour, for a scene that shows the stored results.
class ExampleResultState : public Velmoran::States::State {
public:
    static void Describe(engine::TypeBuilder<ExampleResultState>& type);
};

/// A processor score of counting threads, for whoever wants one.
class ProcessorEvaluation {
public:
    /// Counts for `duration` seconds on all processors but one (`allThreads`) or on one, then calls back with the
    /// sum of the counts.
    static void GetProcessorScore(std::function<void(std::uint64_t)> callback, bool allThreads, float duration);
};

} // namespace holdvane
