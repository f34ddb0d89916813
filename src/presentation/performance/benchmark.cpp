/*
 * Measures the device, grades the results against configured marks and stores both in the
 * preferences. A caller's routine switches to the benchmark's state and then waits, frame by
 * frame, on a static running flag, while the runner in the benchmark scene works through its
 * measurements and raises an event for each result. The saver listens to these events during a
 * run; the closing event makes it store the done key, unsubscribe and have the device classified
 * again. The flag is cleared after that, which releases the caller. The counting threads behind
 * the processor measurement also give a separate score, and small components show stored results
 * on labels.
 */
#include "presentation/performance/benchmark.h"

#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/io/preferences.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

int DeviceInfo::SystemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell; 0 then stands for an unknown size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in long double, so it cannot overflow a 32-bit long: 2,097,152 pages
    // of 4096 bytes give 8192.
    return static_cast<int>(static_cast<long double>(pages) * pageSize / (1024.0L * 1024.0L));
}

int DeviceInfo::ProcessorCount() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// A part of the name is enough, but upper and lower case must match.
bool DeviceInfo::IsSoftwareRenderer(std::string_view rendererName) {
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (rendererName.find(software) != std::string_view::npos)
            return true;
    return false;
}

// Measurements.

engine::Routine Measurement::RunMeasurement(MeasurementResult result) {
    co_await engine::NextFrame();
    result(_parameterID, 0);
}

engine::Routine Measurement::Clean() {
    co_await engine::NextFrame();
}

engine::Routine MeasurementRAM::RunMeasurement(MeasurementResult result) {
    co_await engine::NextFrame();
    result(_parameterID, static_cast<float>(DeviceInfo::SystemMemorySize()));
}

// Changes the camera, the target frame rate and the shading. The last two are put back here before
// the result is reported; the camera stays on until Clean.
engine::Routine MeasurementGPU::RunMeasurement(MeasurementResult result) {
    if (_camera)
        _camera->SetEnabled(true);
    const int previousTarget = engine::Time::TargetFrameRate();
    engine::Time::SetTargetFrameRate(300);
    // The marks' thresholds are those of the full shading: measured with the slowest devices' simple shading, a slow
    // device would seem fast enough for a class whose shading it cannot draw in time.
    engine::QualitySettings::Current().simpleShading = false;
    // Lets a frame pass after the settings change before the first delta is read.
    co_await engine::NextFrame();
    // `_duration` counts frames here: 2.5 averages three frames' rates, divided by 2.5.
    double sum = 0;
    for (int frame = 0; static_cast<float>(frame) < _duration; ++frame) {
        // Unscaled, so that a slowed or paused game time does not change the rate. The mean is one
        // of rates, not of times: with a `_duration` of 2, deltas of 0.01 and 0.02 give (100 + 50)
        // / 2 = 75. A delta of 0 adds nothing, but its frame still counts.
        const float delta = engine::Time::UnscaledDelta();
        if (delta > 0)
            sum += 1.0 / delta;
        co_await engine::NextFrame();
    }
    const float rate = _duration > 0 ? static_cast<float>(sum / _duration) : 0.f;
    engine::Time::SetTargetFrameRate(previousTarget);
    const auto levels = engine::QualitySettings::Levels();
    // The shading goes back to what the current quality level prescribes, not to a value saved
    // beforehand.
    engine::QualitySettings::Current().simpleShading =
        levels[static_cast<std::size_t>(engine::QualitySettings::LevelIndex())].simpleShading;
    result(_parameterID, rate);
}

// Runs after the result has been reported, so the camera no longer draws during the measurements
// that follow.
engine::Routine MeasurementGPU::Clean() {
    if (_camera)
        _camera->SetEnabled(false);
    co_await engine::NextFrame();
}

engine::Routine MeasurementCPU::RunMeasurement(MeasurementResult result) {
    // One thread fewer than there are processors, but at least one: 8 give 7, and 1 gives 1.
    // Should the routine be destroyed during the wait, the destructor of this local stops the
    // threads.
    auto threads = std::make_shared<CountingThreads>(std::max(DeviceInfo::ProcessorCount() - 1, 1));
    co_await engine::Seconds(_duration);
    const std::uint64_t sum = threads->StopAndSum();
    // Scaled to millions: 2,500,000,000 counts are reported as 2500.
    result(_parameterID, static_cast<float>(static_cast<double>(sum) / 1'000'000.0));
}

// Counting threads.

struct CountingThreads::Counter {
    // Atomic, so that the count is really done and read without a race; relaxed, since only the total matters.
    std::atomic<std::uint64_t> ticks{0};
    // Set by StopAndSum and polled by the thread between two counts.
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A thread starts counting as soon as it is created, while the later ones are still being set up.
CountingThreads::CountingThreads(int count) {
    for (int i = 0; i < count; ++i) {
        auto counter = std::make_unique<Counter>();
        // The thread keeps this plain pointer. It stays valid when the vector grows, because the
        // unique_ptr moves and the Counter itself does not.
        Counter* raw = counter.get();
        counter->thread = std::thread([raw] {
            while (!raw->stop.load(std::memory_order_relaxed))
                raw->ticks.fetch_add(1, std::memory_order_relaxed);
        });
        threads.push_back(std::move(counter));
    }
}

// May be called again: threads already joined are skipped, and their final counts give the same
// sum. The destructor relies on this after an explicit stop.
std::uint64_t CountingThreads::StopAndSum() {
    std::uint64_t sum = 0;
    for (auto& counter : threads) {
        counter->stop = true;
        if (counter->thread.joinable())
            counter->thread.join();
        // Read after the join, when the thread can add nothing more.
        sum += counter->ticks.load();
    }
    return sum;
}

// Destroying a std::thread that is still joinable ends the program, so the threads are joined
// before their counters go.
CountingThreads::~CountingThreads() {
    StopAndSum();
}

// The runner.

engine::Routine Benchmark::RunBenchmarking(std::function<void()> onFinished) {
    if (_isRunning)
        co_return;
    engine::Routine run = RunBenchmarkInBackground();
    co_await run;
    // Reached after a finished run, after one skipped because results are stored, and after one
    // given up: the inner routine does not tell them apart.
    if (onFinished)
        onFinished();
}

// The name is taken by value because the routine uses it after waiting, when a caller's string may
// be gone.
engine::Routine Benchmark::RunBenchmarking(std::string stateName) {
    if (_isRunning)
        co_return;
    engine::Routine run = RunBenchmarkInBackground();
    co_await run;
    if (auto states = Core::GetService<Velmoran::States::StateService>())
        states->SwitchState(stateName);
}

// Returns at once when the results are stored or the state service is missing; the running flag is
// still unset then. Otherwise it ends when something else clears the flag: the runner at its end,
// GiveUp or ResetForRestart.
engine::Routine Benchmark::RunBenchmarkInBackground() {
    if (ResultSaver::IsBenchmarkDone())
        co_return;
    auto states = Core::GetService<Velmoran::States::StateService>();
    if (!states) {
        Log::Error("The device cannot be measured: the state service is not running");
        co_return;
    }
    _isRunning = true;
    // Subscribed before the switch, so that the saver is listening when the scene's first result
    // comes.
    ResultSaver::Initialize();
    if (!states->SwitchState<BenchmarkingState>()) {
        Log::Error("The device cannot be measured: the state service refused the benchmark's state");
        GiveUp();
        co_return;
    }
    // A benchmark scene without its runner would keep the start-up waiting for good.
    int framesWithoutRunner = 0;
    while (_isRunning) {
        co_await engine::NextFrame();
        // Counts consecutive frames: a runner that appears, or a switch still under way, sets it
        // back to 0. The eleventh frame in a row without either gives up.
        framesWithoutRunner = instance || states->IsSwitchingState() ? 0 : framesWithoutRunner + 1;
        if (framesWithoutRunner > 10) {
            Log::Error("The benchmark's scene holds no benchmark: the device stays unmeasured");
            GiveUp();
        }
    }
}

void Benchmark::GiveUp() {
    // Nothing is stored, so the next start measures again.
    ResultSaver::Deinitialize();
    // This ends the waiting loop in RunBenchmarkInBackground, and so lets the caller go on.
    _isRunning = false;
}

void Benchmark::OnCreate() {
    // A second runner removes its whole object and leaves `instance` alone. OnStart and OnDestroy
    // compare with `instance`, so the extra one neither measures nor ends the run of the first.
    if (instance && instance.Get() != this) {
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
        return;
    }
    instance = this;
}

void Benchmark::OnDestroy() {
    // A run whose scene goes away before the end would leave its caller waiting for good.
    if (instance.Get() == this && _isRunning) {
        Log::Warning("The benchmark scene went away before the measurements were done");
        GiveUp();
    }
}

void Benchmark::OnStart() {
    if (instance.Get() == this)
        StartRoutine(RunMeasurements());
}

// Measurements run strictly one after another, each cleaned up before the next begins, so that
// they do not load the device together.
engine::Routine Benchmark::RunMeasurements() {
    const float started = engine::Time::Now();
    for (const engine::Ref<Measurement>& measurement : _benchmarkMeasurements) {
        // Empty entries of the list are passed over and report nothing.
        if (!measurement)
            continue;
        engine::Routine run = measurement->RunMeasurement(
            [](const std::string& id, float value) { FinishedMeasurement.Raise(id, value); });
        co_await run;
        engine::Routine clean = measurement->Clean();
        co_await clean;
    }
    // Must come before FinishedBenchmark, whose handler unsubscribes the saver: raised later, the
    // time would not be stored.
    if (FinishedMeasurement.HasHandlers())
        FinishedMeasurement.Raise("TIME", engine::Time::Now() - started);
    FinishedBenchmark.Raise();
    // Cleared last, so that the waiting caller goes on when the results are already stored.
    _isRunning = false;
}

// The flag, the instance and the event handlers are static and outlive a scene, so they have to be
// cleared by hand.
void Benchmark::ResetForRestart() {
    ResultSaver::Deinitialize();
    instance = {};
    _isRunning = false;
}

// Saving.

const BenchmarkingConfig* ResultSaver::Config() {
    // Kept once found. A missing node is not remembered, so later calls ask again until the
    // configuration is there. The shared pointer keeps the node alive behind the plain pointer
    // that is returned.
    static std::shared_ptr<BenchmarkingConfig> config;
    if (!config && Core::Config)
        config = Core::Config->GetConfigNode<BenchmarkingConfig>(BenchmarkingConfig::ConfigKey);
    return config.get();
}

bool ResultSaver::IsBenchmarkDone() {
    // This setting outranks the stored key, so the benchmark counts as not done even right after a
    // run.
    if (const auto* config = Config(); config && config->BenchmarkOnEveryLaunch)
        return false;
    return engine::Preferences::Shared().Has(_benchmarkDoneKey);
}

void ResultSaver::Initialize() {
    // Removing first keeps a repeated call from subscribing twice, which would store and log each
    // result twice.
    Deinitialize();
    Benchmark::FinishedMeasurement.AddStatic(&ResultSaver::OnFinishedMeasurement);
    Benchmark::FinishedBenchmark.AddStatic(&ResultSaver::OnFinishedBenchmark);
}

void ResultSaver::Deinitialize() {
    Benchmark::FinishedMeasurement.RemoveStatic(&ResultSaver::OnFinishedMeasurement);
    Benchmark::FinishedBenchmark.RemoveStatic(&ResultSaver::OnFinishedBenchmark);
}

std::string ResultSaver::CompareWithConfig(const std::string& id, float value) {
    const auto* config = Config();
    // Without a configuration the null list leads to a warning and an empty mark.
    return GetResultMark(id, value, config ? &config->BenchmarkParameters : nullptr);
}

std::string ResultSaver::CompareWithConfigClearedBy(const std::string& id, float value, float margin) {
    const auto* config = Config();
    return GetMarkClearedBy(id, value, margin, config ? &config->BenchmarkParameters : nullptr);
}

std::string ResultSaver::GetResultMark(const std::string& id, float value,
                                       const std::vector<BenchmarkParameter>* list) {
    // With a margin of 0 no bound moves, and the configured ranges apply as they are.
    return GetMarkClearedBy(id, value, 0.f, list);
}

// With a maximum of 300, marks at 0 to 25 and 25 to 50 percent and a margin of 0.2, the second
// bottom is 75 and the width below it 75, so the border moves up by 15 to 90. A value of 80 then
// gets the first mark, where a margin of 0 would give it the second. An unknown id gives an empty
// label and a warning.
std::string ResultSaver::GetMarkClearedBy(const std::string& id, float value, float margin,
                                          const std::vector<BenchmarkParameter>* list) {
    if (!list) {
        Log::Warning("BenchmarkParameters NOT FOUND in config!");
        return {};
    }
    const auto parameter =
        std::find_if(list->begin(), list->end(), [&](const BenchmarkParameter& p) { return p.ParameterID == id; });
    if (parameter == list->end()) {
        Log::Warning("Parameter of ID " + id + " NOT FOUND in config!");
        return {};
    }
    const auto& thresholds = parameter->ThresholdList;
    const auto bottomOf = [&](std::size_t i) {
        return GetRealValue(static_cast<float>(thresholds[i].BottomPercent), parameter->MaximalThresholdValue);
    };
    // How far each mark's bottom moves up; the mark below reaches up as far, so that no value falls between them.
    const auto raise = [&](std::size_t i) {
        // The first mark has none below it and stays put. Bottoms that do not ascend give a width
        // of 0 instead of moving the border down.
        return i == 0 ? 0.f : margin * std::max(bottomOf(i) - bottomOf(i - 1), 0.f);
    };
    std::string mark;
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        const float bottom = bottomOf(i) + raise(i);
        const bool last = i + 1 == thresholds.size();
        const float top =
            last ? 0.f
                 : GetRealValue(static_cast<float>(thresholds[i].TopPercent), parameter->MaximalThresholdValue) +
                       raise(i + 1);
        // Both ends belong to the range and the search goes on after a hit, so a value on a shared
        // border gets the later mark. A value under the first bottom gets none unless a later
        // range holds it.
        if (value >= bottom && (last || value <= top))
            mark = thresholds[i].ThresholdLabel;
    }
    return mark;
}

// Mark and value of one id have separate prefixes, so storing one does not overwrite the other.
void ResultSaver::SaveRecord(const std::string& id, const std::string& mark) {
    engine::Preferences::Shared().SetString(std::string(_benchmarkKeyPrefix) + id, mark);
}

void ResultSaver::SaveRecord(const std::string& id, float value) {
    engine::Preferences::Shared().SetFloat(std::string(_benchmarkValuePrefix) + id, value);
}

void ResultSaver::ReadRecord(const std::string& id, std::string& mark) {
    const std::string key = std::string(_benchmarkKeyPrefix) + id;
    if (!engine::Preferences::Shared().Has(key)) {
        // Expected on the first start, before the benchmark has run.
        Log::Error("There is no record for key: " + id);
        // Clears what the caller's string held, so that an old mark is not taken for a stored one.
        mark.clear();
        return;
    }
    mark = engine::Preferences::Shared().GetString(key);
}

void ResultSaver::ReadRecord(const std::string& id, float& value) {
    const std::string key = std::string(_benchmarkValuePrefix) + id;
    if (!engine::Preferences::Shared().Has(key)) {
        Log::Error("There is no record for key: " + id);
        // A missing value reads as 0, just like a measured 0; HasValue tells the two apart.
        value = 0;
        return;
    }
    value = engine::Preferences::Shared().GetFloat(key);
}

// Can be false while HasValue is true, since a value that fits no mark is stored without one.
bool ResultSaver::HasRecord(const std::string& id) {
    return engine::Preferences::Shared().Has(std::string(_benchmarkKeyPrefix) + id);
}

bool ResultSaver::HasValue(const std::string& id) {
    return engine::Preferences::Shared().Has(std::string(_benchmarkValuePrefix) + id);
}

// Also receives the "TIME" result. If the configuration has no parameter of that id, the value is
// stored alone.
void ResultSaver::OnFinishedMeasurement(const std::string& id, float value) {
    const std::string mark = CompareWithConfig(id, value);
    SaveRecord(id, value);
    if (!mark.empty())
        SaveRecord(id, mark);
    Log::Info(fmt::format("Saved {} with result: {} and on mark: {}", id, value, mark));
}

// Runs while FinishedBenchmark is being raised and removes itself from it, so the event has to
// bear a handler leaving during the raise.
void ResultSaver::OnFinishedBenchmark() {
    engine::Preferences::Shared().SetInt(_benchmarkDoneKey, 1);
    Deinitialize();
    // The first classification may have come before any mark existed; now the marks decide.
    DevicePerformance::Instance().Reclassify();
}

// Processor score.

namespace {

// Works like MeasurementCPU, but hands over the raw sum, not millions. The callback is held by
// value because it is called after the wait.
engine::Routine ScoreProcessor(std::function<void(std::uint64_t)> callback, int threadCount, float duration) {
    Log::Info(fmt::format("Starting Processor Evaluation on threads: {}", threadCount));
    auto threads = std::make_shared<CountingThreads>(threadCount);
    co_await engine::Seconds(duration);
    const std::uint64_t sum = threads->StopAndSum();
    Log::Info(fmt::format("{} Thread Processor Evaluation Completed, score: {}", threadCount, sum));
    if (callback)
        callback(sum);
}

} // namespace

void ProcessorEvaluation::GetProcessorScore(std::function<void(std::uint64_t)> callback, bool allThreads,
                                            float duration) {
    const int count = allThreads ? std::max(DeviceInfo::ProcessorCount() - 1, 1) : 1;
    // The host runs the routine, so this method returns before the score exists. Without a host
    // the callback is not called.
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(ScoreProcessor(std::move(callback), count, duration));
    else
        Log::Error("The processor cannot be scored: the engine host service is not running");
}

// Sample pieces.

void MaterialReplacement::OnCreate() {
    // Without a source the renderers keep the materials they have.
    if (!_sourceMaterial)
        return;
    for (const auto& renderer : GetComponentsInChildren<engine::MeshRenderer>(engine::Inactive::Include)) {
        std::vector<std::shared_ptr<engine::Material>> materials;
        // A separate clone goes into each slot: a renderer with three slots gets three, and one
        // without any still gets one.
        for (std::size_t i = 0; i < std::max<std::size_t>(renderer->SharedMaterials().size(), 1); ++i)
            materials.push_back(_sourceMaterial->Clone());
        renderer->SetSharedMaterials(std::move(materials));
    }
}

namespace {

// An object without a text component is left as it is.
void AppendToLabel(engine::Component& component, const std::string& text) {
    if (const auto label = component.GetComponent<engine::Text>())
        label->SetText(label->GetText() + text);
}

} // namespace

void ExampleMarkRead::OnCreate() {
    std::string mark;
    // With nothing stored the mark comes back empty, and the label keeps its text.
    ResultSaver::ReadRecord(_parameterID, mark);
    AppendToLabel(*this, mark);
}

void ExampleResultRead::OnCreate() {
    float value = 0;
    // With nothing stored a 0 is appended.
    ResultSaver::ReadRecord(_parameterID, value);
    AppendToLabel(*this, engine::FormatNumber(value));
}

// Descriptions.

void MaterialReplacement::Describe(engine::TypeBuilder<MaterialReplacement>& type) {
    type.Base<engine::Component>();
    type.Field("_sourceMaterial", &MaterialReplacement::_sourceMaterial);
}

void ExampleMarkRead::Describe(engine::TypeBuilder<ExampleMarkRead>& type) {
    type.Base<engine::Component>();
    type.Field("_parameterID", &ExampleMarkRead::_parameterID);
}

void ExampleResultRead::Describe(engine::TypeBuilder<ExampleResultRead>& type) {
    type.Base<engine::Component>();
    type.Field("_parameterID", &ExampleResultRead::_parameterID);
}

void ExampleResultState::Describe(engine::TypeBuilder<ExampleResultState>& type) {
    type.Base<Velmoran::States::State>();
}

// The two shared fields are registered here once; the derived measurements name this type as their
// base instead of repeating them.
void Measurement::Describe(engine::TypeBuilder<Measurement>& type) {
    type.Base<engine::Component>();
    type.Field("_parameterID", &Measurement::_parameterID);
    type.Field("_duration", &Measurement::_duration);
}

void MeasurementRAM::Describe(engine::TypeBuilder<MeasurementRAM>& type) {
    type.Base<Measurement>();
}

void MeasurementGPU::Describe(engine::TypeBuilder<MeasurementGPU>& type) {
    type.Base<Measurement>();
    // May be left unset: RunMeasurement and Clean both test it, and the frame rate is then
    // measured without switching a camera.
    type.Field("_camera", &MeasurementGPU::_camera);
}

void MeasurementCPU::Describe(engine::TypeBuilder<MeasurementCPU>& type) {
    type.Base<Measurement>();
}

void Benchmark::Describe(engine::TypeBuilder<Benchmark>& type) {
    type.Base<engine::Component>();
    // The order of this list is the order of measuring.
    type.Field("_benchmarkMeasurements", &Benchmark::_benchmarkMeasurements);
}

void BenchmarkingState::Describe(engine::TypeBuilder<BenchmarkingState>& type) {
    type.Base<Velmoran::States::State>();
}

// The percentages are whole numbers, and neighbouring marks should share a border. With a maximum
// of 300, a top of 24 followed by a bottom of 25 leaves the values between 72 and 75 without a
// mark.
void BenchmarkThreshold::Describe(engine::TypeBuilder<BenchmarkThreshold>& type) {
    type.Field("ThresholdLabel", &BenchmarkThreshold::ThresholdLabel);
    type.Field("BottomPercent", &BenchmarkThreshold::BottomPercent);
    type.Field("TopPercent", &BenchmarkThreshold::TopPercent);
}

void BenchmarkParametersList::Describe(engine::TypeBuilder<BenchmarkParametersList>& type) {
    type.Field("BenchmarkParameters", &BenchmarkParametersList::BenchmarkParameters);
}

void BenchmarkParameter::Describe(engine::TypeBuilder<BenchmarkParameter>& type) {
    type.Field("ParameterID", &BenchmarkParameter::ParameterID);
    type.Field("MinimalThresholdValue", &BenchmarkParameter::MinimalThresholdValue);
    type.Field("MaximalThresholdValue", &BenchmarkParameter::MaximalThresholdValue);
    type.Field("AutoAdjustThresholds", &BenchmarkParameter::AutoAdjustThresholds);
    type.Field("ThresholdList", &BenchmarkParameter::ThresholdList);
}

void BenchmarkingConfig::Describe(engine::TypeBuilder<BenchmarkingConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("BenchmarkOnEveryLaunch", &BenchmarkingConfig::BenchmarkOnEveryLaunch);
    type.Field("BenchmarkParameters", &BenchmarkingConfig::BenchmarkParameters);
    type.Field("SoftwareRendererClass", &BenchmarkingConfig::SoftwareRendererClass);
}

} // namespace holdvane
