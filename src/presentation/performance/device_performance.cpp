/*
 * Settles which performance class the game plays in and applies what follows from it. A
 * classification reads the per-feature remote parameters, turns the benchmark's RAM and FPS marks
 * into a class, lets a stored player's choice override that class, and then announces the result.
 * Feature switches afterwards compare the class with a threshold that the parsed remote settings
 * may replace. The lazily made instance, the bound choice property and the static initialized flag
 * are shared state: a change of the choice clears the flag and classifies again, while a change
 * during a classification is ignored because the flag is still down. A restart must drop all three
 * together.
 */
#include "presentation/performance/device_performance.h"

#include "data/service/data_service_interface.h"
#include "engine/engine.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_of.h"
#include "engine/render/material.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "presentation/performance/benchmark.h"
#include "presentation/performance/device_info.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <algorithm>
#include <cctype>

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

namespace {

// Holds the bound choice property, empty until `SelectedPerformance` fills it. A function-local
// static is built on first use, so it does not depend on the order in which other statics are
// initialized, and `ResetForRestart` can empty it.
std::shared_ptr<Velmoran::SmartProperty<std::int32_t>>& ChoiceSlot() {
    static std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> choice;
    return choice;
}

std::unique_ptr<DevicePerformance>& InstanceSlot() {
    static std::unique_ptr<DevicePerformance> instance;
    return instance;
}

// The cast to unsigned char matters: `std::isspace` is undefined for negative values, which a
// plain char may hold for bytes outside ASCII.
std::string WithoutWhitespace(std::string_view text) {
    std::string result;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            result += c;
    return result;
}

// Drops empty pieces, so doubled or trailing separators do no harm: "a;;b;" gives "a" and "b", and
// an empty text gives no pieces.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, `find` gives npos and the minimum turns it into the text's size.
        // The next start is then size + 1, which ends the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

/// All pieces, empty ones included: a section must split into exactly two.
std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator) {
    // The result has one piece more than the text has separators: "k:" gives "k" and "", while
    // "a:b:c" gives three pieces, which callers asking for exactly two reject.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// The match is against the enumerator names of the class, so a number such as "2" is not accepted
// here; the benchmark's marks handle numbers separately.
std::optional<DevicePerformanceClass> ClassByName(std::string_view name) {
    const auto* found = engine::TypeOf<DevicePerformanceClass>().FindEnumerator(name);
    return found ? std::optional(static_cast<DevicePerformanceClass>(found->value)) : std::nullopt;
}

// A comma alone is enough to pass, so a hardware identifier such as "iPhone10,3" is taken without
// being in the enumeration. "Undefined" passes too, as it is an enumerator.
bool IsDeviceIdentifier(std::string_view name) {
    return name.find(',') != std::string_view::npos || engine::TypeOf<iOSDeviceType>().FindEnumerator(name);
}

// The size check must come first: `std::equal` is given no end for `b` and would read past it if
// `b` were shorter.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// "NAME@key:value@key:value;NAME..." into entries whose name `accept` takes.
template <class Entry, class Accept>
std::optional<std::vector<Entry>> ParseEntries(std::string_view body, Accept accept) {
    // For "Fast@a:1@b:2" the pieces are "Fast", "a:1" and "b:2": the first is the name offered to
    // `accept`, the others become parameters.
    std::vector<Entry> entries;
    for (const std::string& text : Split(body, ';')) {
        const auto pieces = Split(text, '@');
        if (pieces.empty())
            continue;
        Entry entry;
        // A refused name drops its whole entry, parameters included, but the entries after it are
        // still read.
        if (!accept(pieces[0], entry))
            continue;
        if (pieces.size() > 1) {
            // The map is created as soon as something follows the name, so `parameters` may be
            // present yet empty when no piece is a proper key:value pair. A repeated key keeps its
            // last value.
            entry.parameters.emplace();
            for (std::size_t i = 1; i < pieces.size(); ++i)
                if (const auto pair = SplitKeepingEmpty(pieces[i], ':'); pair.size() == 2)
                    (*entry.parameters)[pair[0]] = pair[1];
        }
        entries.push_back(std::move(entry));
    }
    // An empty list is reported as none, which lets `Parse` tell a section with nothing valid in
    // it from one that defines entries.
    if (entries.empty())
        return std::nullopt;
    return entries;
}

std::string ClassName(DevicePerformanceClass c) {
    return engine::EnumName(c);
}

} // namespace

// Keeps the enumerator's name as text, the same form that `GetCurrentStringIdentifier` gives, so
// that entries built in code and entries read from remote text compare alike.
DisabledDeviceParam::DisabledDeviceParam(iOSDeviceType device, std::optional<PerformanceParameters> parameters)
    : deviceIdentifier(engine::EnumName(device)), parameters(std::move(parameters)) {}

// A device without parameters and a missing key both give none. The map's transparent comparator
// lets the lookup take a string_view without building a string.
std::optional<std::string> DisabledDeviceParam::GetParam(std::string_view name) const {
    if (!parameters)
        return std::nullopt;
    const auto found = parameters->find(name);
    return found == parameters->end() ? std::nullopt : std::optional(found->second);
}

// Matches identifiers exactly and takes the first hit when a device is listed twice. The result
// points into `deviceParams`, so it lasts only as long as that list is left unchanged. A cleared
// device list without entries gives null.
const DisabledDeviceParam* DisabledFunctionalityParams::GetParamsForCurrentDevice() const {
    if (!deviceParams)
        return nullptr;
    const std::string current = DevicePerformance::Instance().GetCurrentStringIdentifier();
    for (const DisabledDeviceParam& entry : *deviceParams)
        if (entry.deviceIdentifier == current)
            return &entry;
    return nullptr;
}

// Sections are split at '|', then at '=', and a section without exactly one '=' is skipped. Titles
// must match exactly, while "clear" may be in any case. For example,
// "classes=Bogus|devices=iPhone6" keeps the device entry and leaves `classParams` unset.
std::optional<DisabledFunctionalityParams> DisabledFunctionalityParams::Parse(std::string_view value) {
    const std::string text = WithoutWhitespace(value);
    DisabledFunctionalityParams settings;
    for (const std::string& section : Split(text, '|')) {
        const auto pieces = SplitKeepingEmpty(section, '=');
        if (pieces.size() != 2)
            continue;
        const std::string& title = pieces[0];
        const std::string& body = pieces[1];
        if (title == "classes") {
            if (EqualsIgnoringCase(body, "clear"))
                settings.clearClassSettings = true;
            else
                settings.classParams =
                    ParseEntries<DisabledClassParam>(body, [](const std::string& name, DisabledClassParam& entry) {
                        const auto c = ClassByName(name);
                        if (c)
                            entry.performanceClass = *c;
                        return c.has_value();
                    });
        } else if (title == "devices") {
            if (EqualsIgnoringCase(body, "clear"))
                settings.clearDeviceSettings = true;
            else
                settings.deviceParams =
                    ParseEntries<DisabledDeviceParam>(body, [](const std::string& name, DisabledDeviceParam& entry) {
                        entry.deviceIdentifier = name;
                        return IsDeviceIdentifier(name);
                    });
        }
    }
    // "clear" counts as a valid setting by itself, so the text is rejected only when neither flag
    // is set and neither list was filled.
    if (!settings.clearClassSettings && !settings.clearDeviceSettings && !settings.classParams &&
        !settings.deviceParams)
        return std::nullopt;
    return settings;
}

// "Fast=iPhone6;iPad5" gives two rows, both with the class Fast. Records with an unknown class and
// names that are no device identifier are skipped; a device listed twice keeps the class of its
// last mention.
std::map<std::string, DevicePerformanceClass> ParseClassRedefinition(std::string_view value) {
    std::map<std::string, DevicePerformanceClass> table;
    for (const std::string& record : Split(WithoutWhitespace(value), '|')) {
        const auto pieces = Split(record, '=');
        if (pieces.size() < 2)
            continue;
        const auto c = ClassByName(pieces[0]);
        if (!c)
            continue;
        for (const std::string& device : Split(pieces[1], ';'))
            if (IsDeviceIdentifier(device))
                table[device] = *c;
    }
    return table;
}

// The strings are the names under which reflection knows the fields. They are separate from the
// C++ names, so renaming a member does not rename its entry.
void PerformanceClassRecord::Describe(engine::TypeBuilder<PerformanceClassRecord>& type) {
    type.Field("performanceClass", &PerformanceClassRecord::performanceClass);
    type.Field("deviceTypes", &PerformanceClassRecord::deviceTypes);
}

void PerformanceClassConfig::Describe(engine::TypeBuilder<PerformanceClassConfig>& type) {
    type.Field("performanceClassDefinition", &PerformanceClassConfig::performanceClassDefinition);
}

// Made on first use and made anew after `ResetForRestart`, so a reference must not be kept across
// a restart.
DevicePerformance& DevicePerformance::Instance() {
    auto& instance = InstanceSlot();
    if (!instance)
        instance = std::make_unique<DevicePerformance>();
    return *instance;
}

// Binds the property once and reuses it afterwards. The handler is added inside the same branch,
// so repeated calls do not subscribe it again.
Velmoran::SmartProperty<std::int32_t>& DevicePerformance::SelectedPerformance() {
    auto& choice = ChoiceSlot();
    if (!choice) {
        constexpr auto none = static_cast<std::int32_t>(DevicePerformanceClass::None);
        if (Core::Data)
            choice = Core::Data->GetProperty<std::int32_t>(
                "QUALITY_SETTING_CHOICE", none,
                Velmoran::IDataService::ContainerKey(Core::Data->DefaultLocalContainerKey()));
        // Covers both a missing data service and a service that returned no property. The
        // stand-alone property then stays bound until `ResetForRestart`, even if the data service
        // appears later.
        if (!choice) {
            Log::Warning("The quality choice is kept for this run only: the player's data is not available");
            choice = std::make_shared<Velmoran::SmartProperty<std::int32_t>>(none);
        }
        choice->ValueChanged.AddStatic(&DevicePerformance::PerformanceChanged);
    }
    return *choice;
}

DevicePerformanceClass DevicePerformance::PlayersChoice() {
    return static_cast<DevicePerformanceClass>(SelectedPerformance().Value());
}

void DevicePerformance::SetPlayersChoice(DevicePerformanceClass choice) {
    SelectedPerformance().SetValue(static_cast<std::int32_t>(choice));
}

std::string DevicePerformance::QualityLevelName() {
    return engine::QualitySettings::Current().name;
}

// Before the first classification, or in the middle of one, there is nothing to redo: the running
// `InitPerformance` reads the choice itself after the benchmark step.
void DevicePerformance::PerformanceChanged(std::int32_t) {
    if (!isInitialized)
        return;
    // The flag must be lowered first, since `InitPerformance` returns at once while it is set.
    isInitialized = false;
    Instance().InitPerformance();
}

// A choice that is already stored still wins over the new marks, because `InitPerformance` applies
// it last.
void DevicePerformance::Reclassify() {
    isInitialized = false;
    InitPerformance();
}

void DevicePerformance::InitPerformance() {
    Log::Error("InitPerformance 0");
    if (isInitialized)
        return;
    Log::Error("InitPerformance 1");
    ReadRemoteSettings();
    DeviceIndentifier = "Undefined";
    // This step may store its result as the player's choice. The flag is still down then, so
    // `PerformanceChanged` returns instead of starting a second classification inside this one.
    performanceClass = EstablishDeviceClassBasedOnBenchmarking();
    if (const DevicePerformanceClass choice = PlayersChoice(); choice != DevicePerformanceClass::None)
        performanceClass = choice;
    Log::Error("Performance Class: " + ClassName(performanceClass));
    // Set before the event, so that a listener sees the classification as done and may call
    // `InitPerformance` without running it again.
    isInitialized = true;
    PerformanceInitialized.Raise();
    Log::Error("InitPerformance 2");
}

void DevicePerformance::ReadRemoteSettings() {
    // The loop relies on the members being numbered without gaps and on `VIDEO_ADS` being the
    // last. A member added after it is not read until this bound moves.
    for (int member = 0; member <= static_cast<int>(PerformanceFunctionality::VIDEO_ADS); ++member) {
        const auto feature = static_cast<PerformanceFunctionality>(member);
        const auto value = PluginManagerUtil::GetRemoteParameter(engine::EnumName(feature));
        // Skipping leaves the feature's settings from an earlier read in place, as it does for
        // text that parses to nothing. The class redefinition below is replaced on each read
        // instead.
        if (!value || value->empty())
            continue;
        auto settings = DisabledFunctionalityParams::Parse(*value);
        if (!settings)
            continue;
        settings->functionalityType = feature;
        // The map comes into being with the first valid setting; until then `GetRemoteSettings`
        // answers null for every feature.
        if (!remotePerformanceSettings)
            remotePerformanceSettings.emplace();
        (*remotePerformanceSettings)[feature] = std::move(*settings);
    }
    classRedefinition = ParseClassRedefinition(
        PluginManagerUtil::GetRemoteParameter(RemoteParamName::PERFORMANCE_CLASS_REDEFINE).value_or(""));
}

DevicePerformanceClass DevicePerformance::EstablishDeviceClassBasedOnBenchmarking() {
    // The order of the test matters: the window system is asked for only once an engine exists,
    // and the renderer's name only when there is graphics.
    const bool drawing = engine::Engine::Exists() && engine::Engine::System<engine::Window>().HasGraphics();
    return EstablishDeviceClassBasedOnBenchmarking(drawing ? engine::Engine::System<engine::Window>().RendererName()
                                                           : std::string_view());
}

DevicePerformanceClass DevicePerformance::EstablishDeviceClassBasedOnBenchmarking(std::string_view rendererName) {
    // Each record is read twice, once as the text of its mark and once as the measured number.
    std::string ramMark, fpsMark;
    float ramValue = 0, fpsValue = 0;
    ResultSaver::ReadRecord("RAM", ramMark);
    ResultSaver::ReadRecord("RAM", ramValue);
    ResultSaver::ReadRecord("FPS", fpsMark);
    ResultSaver::ReadRecord("FPS", fpsValue);
    // A mark may be a class name or a class number, tried in that order; text that is neither
    // counts as `Slow`. A number is not checked here, but one below `Slow`, such as -1, is raised
    // to `Slow` when the marks are combined.
    const auto parse = [](const std::string& mark) {
        if (const auto named = ClassByName(mark))
            return *named;
        if (const auto number = engine::ParseInt(mark))
            return static_cast<DevicePerformanceClass>(*number);
        return DevicePerformanceClass::Slow;
    };
    DevicePerformanceClass frameRate = parse(fpsMark);
    // The frame rate's marks stand where each class's battle holds 30 frames a second on a quiet machine, and the
    // measure moves by a third between starts there: a start that clears a mark only just can come from a machine
    // whose battle of that class falls well below 30 once the machine gets busier. Such a start keeps the class
    // below until it clears the mark by a fifth of the range under it. The stored mark stays the measure's own.
    if (ResultSaver::HasValue("FPS")) {
        const std::string held = ResultSaver::CompareWithConfigClearedBy("FPS", fpsValue, kFrameRateMarkMargin);
        // Taking the minimum means that the margin can lower the class but not raise it: a mark of
        // Medium with a held class of Medium_Slow gives Medium_Slow.
        frameRate = std::min(frameRate, parse(held));
    }
    // A software renderer on many processors reaches the measure's cap as a graphics card does, yet its battle
    // draws on the processors that the game and everything else on the machine need too: a quiet start's class
    // there falls under 30 frames a second once only a few of them are left to the game. Such a renderer takes
    // at most the class that still holds its rate then.
    const BenchmarkingConfig* config = ResultSaver::Config();
    if (config && !config->SoftwareRendererClass.empty() && DeviceInfo::IsSoftwareRenderer(rendererName)) {
        const DevicePerformanceClass highest = parse(config->SoftwareRendererClass);
        if (frameRate > highest)
            Log::Info(fmt::format("The frame rate's mark {} is taken as {}: {} draws on the processors", fpsMark,
                                  ClassName(highest), rendererName));
        // The renderer's limit is a ceiling, so a machine that already measured below it keeps its
        // lower class.
        frameRate = std::min(frameRate, highest);
    }
    // The weaker of memory and frame rate decides: RAM at Fast with a frame rate at Medium gives
    // Medium. The outer maximum keeps `None` from ever being the result.
    const DevicePerformanceClass combined = std::max(std::min(parse(ramMark), frameRate), DevicePerformanceClass::Slow);
    Log::Error(fmt::format("Benchmarking results: {}: {} / {}: {} / combined: {}", ramMark, ramValue, fpsMark, fpsValue,
                           ClassName(combined)));
    // Without both marks the benchmark has not run yet: storing this guess would outlive the real result.
    const bool measured = ResultSaver::HasRecord("RAM") && ResultSaver::HasRecord("FPS");
    // A choice that is already there is not overwritten. When this runs after a finished
    // classification, storing the result raises the change that makes `PerformanceChanged`
    // classify again.
    if (measured && PlayersChoice() == DevicePerformanceClass::None)
        SetPlayersChoice(combined);
    // Returns the benchmark's own verdict even if the player chose otherwise; `InitPerformance`
    // puts the choice over it.
    return combined;
}

bool DevicePerformance::ClassSlowerEqual(PerformanceFunctionality feature, DevicePerformanceClass c) {
    return ClassSlowerEqual(GetRemoteSettings(feature), c);
}

// Null settings, or settings of no feature, leave `c` as the threshold. With cleared classes the
// threshold becomes `None`, which lies below the real classes, so the test fails on all of them.
bool DevicePerformance::ClassSlowerEqual(DisabledFunctionalityParams* settings, DevicePerformanceClass c) {
    if (settings && settings->functionalityType != PerformanceFunctionality::NONE)
        c = GetDefaultFunctionalityClass(settings, c);
    return ClassSlowerEqual(c);
}

// The pointer leads into the stored map. A later classification may overwrite the settings behind
// it, which invalidates pointers to their entries, and `ResetForRestart` destroys them.
DisabledFunctionalityParams* DevicePerformance::GetRemoteSettings(PerformanceFunctionality feature) {
    if (!remotePerformanceSettings)
        return nullptr;
    const auto found = remotePerformanceSettings->find(feature);
    return found == remotePerformanceSettings->end() ? nullptr : &found->second;
}

DevicePerformanceClass DevicePerformance::GetDefaultFunctionalityClass(PerformanceFunctionality feature,
                                                                       DevicePerformanceClass defaultClass) {
    return GetDefaultFunctionalityClass(GetRemoteSettings(feature), defaultClass);
}

DevicePerformanceClass DevicePerformance::GetDefaultFunctionalityClass(const DisabledFunctionalityParams* settings,
                                                                       DevicePerformanceClass defaultClass) {
    if (!settings)
        return defaultClass;
    // Entries take precedence over the clear flag: if the text held both "classes=clear" and a
    // valid class list, the list's first entry sets the threshold.
    const bool noEntries = !settings->classParams || settings->classParams->empty();
    if (noEntries)
        return settings->clearClassSettings ? DevicePerformanceClass::None : defaultClass;
    return settings->classParams->front().performanceClass;
}

const DisabledClassParam* DevicePerformance::GetValueForCurrentClass(PerformanceFunctionality feature) {
    return GetValueForCurrentClass(GetRemoteSettings(feature));
}

// With entries Slow, Medium and Fast, a device of class Medium_Slow gets the Medium entry: the
// first one not below its own class. A device faster than the last entry gets null.
const DisabledClassParam* DevicePerformance::GetValueForCurrentClass(DisabledFunctionalityParams* settings) const {
    if (!settings || !settings->classParams || settings->classParams->empty())
        return nullptr;
    auto& entries = *settings->classParams;
    // Sorts the stored list itself, so `front()` in `GetDefaultFunctionalityClass` is the smallest
    // class from here on. The stable sort keeps entries of equal class in their written order, and
    // the earlier one is returned.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.performanceClass < b.performanceClass; });
    for (const DisabledClassParam& entry : entries)
        if (entry.performanceClass >= performanceClass) {
            Log::Info("!!!!!!!!!!! RETURN FOR " + ClassName(entry.performanceClass) + " CURRENT IS " +
                      ClassName(performanceClass));
            return &entry;
        }
    return nullptr;
}

bool DevicePerformance::ContainsCurrentDevice(const DisabledFunctionalityParams* settings) const {
    return settings && settings->GetParamsForCurrentDevice() != nullptr;
}

bool DevicePerformance::IsFunctionalityDisabledOnDevice(PerformanceFunctionality feature) {
    return ContainsCurrentDevice(GetRemoteSettings(feature));
}

// `DeviceType` takes precedence when set; otherwise the free text answers, which each
// classification sets back to "Undefined".
std::string DevicePerformance::GetCurrentStringIdentifier() const {
    return DeviceType == iOSDeviceType::Undefined ? DeviceIndentifier : engine::EnumName(DeviceType);
}

// Leaves the stored choice alone, so the next classification starts again from that choice.
// Materials are changed before the event, so listeners find them already switched.
void DevicePerformance::SetPerformanceClass(DevicePerformanceClass c) {
    if (c == performanceClass)
        return;
    performanceClass = c;
    Log::Warning("-----> Device Performace changed to: " + ClassName(c));
    SetShaders();
    PerformanceClassChanged.Raise();
}

void DevicePerformance::SetShaders() {
    Log::Info("SetShaders");
    SetShaders(false, {});
}

// An empty `renderers` means every renderer that the scene search finds, not none. With `isForced`
// the class is not looked at.
void DevicePerformance::SetShaders(bool isForced, std::span<const engine::Ref<engine::Renderer>> renderers) {
    if (!isForced && performanceClass >= DevicePerformanceClass::Medium)
        return;
    Log::Info("SetShaders  Inside classslowereQual");
    struct Row {
        std::string_view source, replacement;
    };
    // Row order matters, since one replacement is also a source: "Mobile/Bumped Diffuse" comes
    // after "Mobile/Diffuse", so one walk down the table stops at "Mobile/Diffuse" and does not go
    // on to "Unlit/Texture".
    static constexpr Row rows[] = {
        {"Mobile/Diffuse", "Unlit/Texture"},
        {"Transparent/Cutout/Diffuse", "Unlit/Transparent Cutout"},
        {"Transparent/Diffuse", "Unlit/Transparent"},
        {"Mobile/Bumped Diffuse", "Mobile/Diffuse"},
        {"Standard (Specular setup)", "Diffuse"},
        {"Standard", "Diffuse"},
        {"Reflective/Diffuse", "Diffuse"},
        {"Custom/GarageDiffuse", "Unlit/Texture"},
    };
    // A shader that this build does not ship is no error here: its row simply finds nothing to replace.
    const auto find = [](std::string_view name) -> std::shared_ptr<engine::Shader> {
        if (!engine::Resources::FindFile("Shaders/" + std::string(name), ".shader"))
            return nullptr;
        return engine::Shader::Find(name);
    };
    // Runs parallel to `rows`: index n here belongs to row n there, and the loop over the
    // materials relies on it. Shaders are looked up once here, not once per material.
    std::vector<std::pair<std::shared_ptr<engine::Shader>, std::shared_ptr<engine::Shader>>> shaders;
    for (const Row& row : rows)
        shaders.emplace_back(find(row.source), find(row.replacement));
    const auto transparentColour = find("Unlit/Transparent Color");

    // Declared outside the branch that fills it because `renderers` is only a view: the vector
    // must live until the materials have been collected.
    std::vector<engine::Ref<engine::Renderer>> all;
    if (renderers.empty() && !engine::Engine::Exists())
        return;
    if (renderers.empty()) {
        Log::Error("FOOOOTS");
        all = engine::Scenes::FindComponents<engine::Renderer>();
        renderers = all;
    }
    // These are the shared materials, so a new shader shows on every renderer that uses the same
    // material, including ones that were not passed in.
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const auto& renderer : renderers)
        if (renderer)
            for (const auto& material : renderer->SharedMaterials())
                if (material)
                    materials.push_back(material);
    for (const auto& material : materials)
        for (std::size_t row = 0; row < std::size(rows); ++row) {
            const auto& [source, replacement] = shaders[row];
            // A row applies only if both of its shaders were found and the material uses exactly
            // its source. The shader is read afresh for each row, so a change made by an earlier
            // row counts.
            if (!material->GetShader() || !source || !replacement || material->GetShader() != source)
                continue;
            const bool standard = rows[row].source == "Standard" || rows[row].source == "Standard (Specular setup)";
            // A standard material in this mode must not become plain "Diffuse". It takes the
            // transparent colour shader, or keeps its own when that one was not found.
            if (standard && material->Properties().GetFloat("_Mode") == 3) {
                if (transparentColour)
                    material->SetShader(transparentColour);
            } else
                material->SetShader(replacement);
        }
}

// The five buttons map onto the five classes from Slow up to Fast. Each stores a choice, and the
// property's change handler does the classifying.
void DevicePerformance::SetPlayersChoiceVeryLow() {
    SetPlayersChoice(DevicePerformanceClass::Slow);
}
void DevicePerformance::SetPlayersChoiceLow() {
    SetPlayersChoice(DevicePerformanceClass::Medium_Slow);
}
void DevicePerformance::SetPlayersChoiceMedium() {
    SetPlayersChoice(DevicePerformanceClass::Medium);
}
void DevicePerformance::SetPlayersChoiceHigh() {
    SetPlayersChoice(DevicePerformanceClass::Medium_Fast);
}
void DevicePerformance::SetPlayersChoiceVeryHigh() {
    SetPlayersChoice(DevicePerformanceClass::Fast);
}

void DevicePerformance::ResetForRestart() {
    // The handler is removed before the property is let go, because the data service may hold the
    // same property and keep it alive. Otherwise the old subscription would remain when the
    // property is bound again.
    if (auto& choice = ChoiceSlot())
        choice->ValueChanged.RemoveStatic(&DevicePerformance::PerformanceChanged);
    ChoiceSlot().reset();
    InstanceSlot().reset();
    // The flag is static and does not go away with the instance. Left set, it would make the new
    // instance skip its classification and stay at the default `Slow`.
    isInitialized = false;
}

} // namespace holdvane
