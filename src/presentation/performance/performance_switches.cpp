/*
 * Switches scene content, cameras, lighting and post-processing to suit the device's performance
 * class. Components that wait for the classification subscribe to its event first and then test
 * whether it has already happened, so either order of start-up leads to a decision; they
 * unsubscribe on destruction. The parameter family turns its authored rows into text parameters
 * and lets remote settings replace them, with devices ahead of classes. The device-list family
 * merges remote rows into a single yes or no. The remaining components apply one rule each, some
 * of them fed by the player's choice, live events or the UI instead of the class.
 */
#include "presentation/performance/performance_switches.h"

#include "app/agents/application_initialization.h"
#include "app/states/menu_state.h"
#include "engine/animation/animator.h"
#include "engine/animation/virtual_camera.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/performance/performance_helper.h"
#include "progression/live/features.h"
#include "progression/live/special_event_module.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_screen.h"

#include <algorithm>
#include <cctype>

namespace holdvane {

using Velmoran::Log;

// The family of parameter switches.

void ChangeParametersOnTargetPerformanceBaseClass::OnCreate() {
    // Subscribes before testing IsInitialized: a classification already made is applied at once, a
    // later one through the handler.
    DevicePerformance::PerformanceInitialized.Add(
        this, &ChangeParametersOnTargetPerformanceBaseClass::HandlePerformanceInitialized);
    DevicePerformance::Instance().PerformanceClassChanged.Add(
        this, &ChangeParametersOnTargetPerformanceBaseClass::HandlePerformanceClassChanged);
    if (DevicePerformance::IsInitialized())
        ChangeParameters(functionality);
}

void ChangeParametersOnTargetPerformanceBaseClass::OnDestroy() {
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
    DevicePerformance::Instance().PerformanceClassChanged.RemoveAll(this);
}

// Finds the entry for this device, then the one for its class, and hands its parameters to the
// subclass's SetParameters, as null when the entry has none. Remote settings win separately per
// table, so a remote device list can go together with the local class rows.
void ChangeParametersOnTargetPerformanceBaseClass::ChangeParameters(PerformanceFunctionality feature) {
    InitFunctionalityParams(feature);
    DevicePerformance& performance = DevicePerformance::Instance();
    DisabledFunctionalityParams* remote = performance.GetRemoteSettings(feature);
    // A remote device list replaces the local one whole: a device missing from it is not looked up
    // in the local list but goes on to the classes.
    DisabledFunctionalityParams* devices = remote && remote->DevicesDefined() ? remote : &localParameters;
    // A device entry ends the search only if SetParameters accepts it; a false, as for a missing
    // key, falls through to the class entry.
    if (const DisabledDeviceParam* entry = devices->GetParamsForCurrentDevice())
        if (SetParameters(entry->parameters ? &*entry->parameters : nullptr))
            return;
    DisabledFunctionalityParams* classes = remote && remote->ClassDefined() ? remote : &localParameters;
    if (const DisabledClassParam* entry = performance.GetValueForCurrentClass(classes))
        SetParameters(entry->parameters ? &*entry->parameters : nullptr);
}

template <class ClassRow, class DeviceRow, class Value>
void ChangeParametersOnTargetPerformanceBaseClass::BuildEntries(const std::vector<ClassRow>& classRows,
                                                                const std::vector<DeviceRow>& deviceRows,
                                                                const std::string& key, Value value) {
    // Clears everything from the last run, since ChangeParameters rebuilds the entries each time.
    // The subclasses set functionalityType after this call because the reset wipes it.
    localParameters = {};
    // Without rows the optional stays empty instead of holding an empty list.
    if (!classRows.empty()) {
        localParameters.classParams.emplace();
        // The reader serves twice: Class gives the row's class, and calling it gives the text
        // stored under the key.
        for (const ClassRow& row : classRows)
            localParameters.classParams->push_back({value.Class(row), PerformanceParameters{{key, value(row)}}});
    }
    if (!deviceRows.empty()) {
        localParameters.deviceParams.emplace();
        for (const DeviceRow& row : deviceRows)
            localParameters.deviceParams->emplace_back(row.deviceType, PerformanceParameters{{key, value(row)}});
    }
}

namespace {

/// Reads the class and the parameter text of the rows of one switch.
template <class ValueOf, class ClassOf>
struct RowReader {
    // Gives a row's parameter text. It has to accept both row types, as BuildEntries passes it
    // class rows and device rows.
    ValueOf valueOf;
    // Needs to accept class rows only: Class is a template and is not instantiated for device
    // rows, which carry no class.
    ClassOf classOf;
    template <class Row>
    std::string operator()(const Row& row) const {
        return valueOf(row);
    }
    template <class Row>
    DevicePerformanceClass Class(const Row& row) const {
        return classOf(row);
    }
};
// Lets both types be worked out from the arguments, as the types of lambdas cannot be written out.
template <class ValueOf, class ClassOf>
RowReader(ValueOf, ClassOf) -> RowReader<ValueOf, ClassOf>;

} // namespace

void ChangeCameraParamsOnTargetPerformance::OnCreate() {
    // Set before the base OnCreate, which may run ChangeParameters with this value at once.
    functionality = PerformanceFunctionality::CAMERA_SETTINGS;
    ChangeParametersOnTargetPerformanceBaseClass::OnCreate();
}

void ChangeCameraParamsOnTargetPerformance::OnEnable() {
    // Applies the current draw distance each time the component is enabled, without consulting the
    // tables; null will do because SetParameters here ignores its argument.
    SetParameters(nullptr);
}

void ChangeCameraParamsOnTargetPerformance::InitFunctionalityParams(PerformanceFunctionality feature) {
    // Distances become text with two decimals: 250 is stored as "250.00".
    BuildEntries(cameraClassParameters, cameraDeviceParameters, distanceParamName,
                 RowReader{[](const auto& row) { return fmt::format("{:.2f}", row.distance); },
                           [](const CameraClassParameters& row) { return row.devicePerformance; }});
    localParameters.functionalityType = feature;
}

bool ChangeCameraParamsOnTargetPerformance::SetParameters(const PerformanceParameters*) {
    // The draw distance is the quality row's: the tables only decide whether this is reached.
    const float distance = static_cast<float>(DevicePerformanceSettings::activeQualitySettings.DrawDistance);
    // The virtual camera comes first; a plain camera on the same object is changed only when there
    // is no virtual one.
    if (const auto virtualCamera = GetComponent<engine::VirtualCamera>())
        virtualCamera->lens.farClipPlane = distance;
    else if (const auto camera = GetComponent<engine::Camera>())
        camera->farClipPlane = distance;
    // Accepts null parameters too, so a matching device entry settles the matter and the class
    // entry is not tried.
    return true;
}

void ChangeLightingOnTargetPerformance::InitFunctionalityParams(PerformanceFunctionality feature) {
    // The key is the functionality's enum name in lower case. SetParameters derives it the same
    // way, and the two must stay alike or the local rows are not found.
    std::string key = engine::EnumName(functionality);
    // The unsigned char parameter matters: std::tolower has undefined behaviour for negative
    // values other than EOF.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    BuildEntries(perClassParams, perDeviceParams, key,
                 RowReader{[](const auto& row) { return engine::EnumName(row.lightingType); },
                           [](const PerClassLighting& row) { return row.devicePerformanceClass; }});
    localParameters.functionalityType = feature;
}

// Turns on the lighting objects of the chosen type and turns off the others. Each early false
// leaves the objects untouched and lets ChangeParameters go on from a device entry to the class
// entry.
bool ChangeLightingOnTargetPerformance::SetParameters(const PerformanceParameters* parameters) {
    if (!parameters || parameters->empty())
        return false;
    Log::Info(fmt::format("LightingParameters.Count : {}", parameters->size()));
    std::string key = engine::EnumName(functionality);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto found = parameters->find(key);
    if (found == parameters->end())
        return false;
    // The text may come from remote settings and name no LightingType; then nothing is switched.
    const auto type = engine::ParseEnum<LightingType>(found->second);
    if (!type)
        return false;
    // Several objects of one type come on together. NONE turns off every object, even one that is
    // itself listed as NONE.
    for (const LightingHelperClass& entry : lightingObjects)
        if (entry.lightingObject)
            entry.lightingObject->SetActive(*type != LightingType::NONE && entry.lightingType == *type);
    return true;
}

void ChangeQualitySettings::OnCreate() {
    // Must precede the base OnCreate, which reads it when the device is already classified.
    functionality = PerformanceFunctionality::QUALITY_SETTINGS;
    ChangeParametersOnTargetPerformanceBaseClass::OnCreate();
}

void ChangeQualitySettings::InitFunctionalityParams(PerformanceFunctionality) {
    // Both tables store the level's name under qualityParamName, the key that SetParameters looks
    // up.
    BuildEntries(qualityClass, qualityDevices, qualityParamName,
                 RowReader{[](const auto& row) { return row.qualitySettingName; },
                           [](const QualityClassChange& row) { return row.devicePerformance; }});
    localParameters.functionalityType = PerformanceFunctionality::QUALITY_SETTINGS;
}

bool ChangeQualitySettings::SetParameters(const PerformanceParameters* parameters) {
    if (!parameters || parameters->empty())
        return false;
    const auto found = parameters->find(qualityParamName);
    if (found == parameters->end())
        return false;
    // An unknown name leaves the level as it is. The true below still ends the search, so after a
    // device entry with such a name the class entry is not tried.
    if (engine::QualitySettings::IndexOf(found->second) >= 0)
        engine::QualitySettings::SetLevel(found->second);
    Log::Info("Quality level: " + found->second);
    return true;
}

// Device-list switches.

bool DeviceListSwitch::ShouldAct() {
    DevicePerformance& performance = DevicePerformance::Instance();
    // Built on the first call from the authored fields and then kept, so a later change to the
    // device list has no effect.
    if (!settings) {
        settings.emplace();
        settings->functionalityType = functionalityType;
        // The class row and the device rows carry no parameters, since only whether they match
        // counts here.
        settings->classParams = std::vector<DisabledClassParam>{{performanceClass, std::nullopt}};
        settings->deviceParams.emplace();
        for (const iOSDeviceType device : devices)
            settings->deviceParams->emplace_back(device);
    }
    // Remote rows are copied over the authored ones. Remote class rows count only along with a
    // remote device list; without that list the settings stay as they are, including rows copied
    // by an earlier call.
    if (functionalityType != PerformanceFunctionality::NONE)
        if (const DisabledFunctionalityParams* remote = performance.GetRemoteSettings(functionalityType);
            remote && remote->DevicesDefined()) {
            settings->deviceParams = remote->deviceParams;
            settings->clearDeviceSettings = remote->clearDeviceSettings;
            if (remote->ClassDefined()) {
                settings->classParams = remote->classParams;
                settings->clearClassSettings = remote->clearClassSettings;
            }
        }
    // Either match is enough: a listed device acts even when its class is faster than
    // performanceClass.
    return performance.ContainsCurrentDevice(&*settings) || performance.ClassSlowerEqual(&*settings, performanceClass);
}

void DestroyOnSpecifiedDevices::OnStart() {
    DevicePerformance::PerformanceInitialized.Add(this, &DestroyOnSpecifiedDevices::Check);
    // Listens to class changes as well, so an object that survived the first decision can still go
    // when the class drops.
    DevicePerformance::Instance().PerformanceClassChanged.Add(this, &DestroyOnSpecifiedDevices::Check);
    if (DevicePerformance::IsInitialized())
        Check();
}

void DestroyOnSpecifiedDevices::OnDestroy() {
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
    DevicePerformance::Instance().PerformanceClassChanged.RemoveAll(this);
}

void DestroyOnSpecifiedDevices::Check() {
    // Destruction is final: no later change of class brings the object back.
    if (ShouldAct())
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void DestroyAnimOnSpecifiedDevices::OnStart() {
    // Follows classifications only; a later change of class alone does not trigger a check.
    DevicePerformance::PerformanceInitialized.Add(this, &DestroyAnimOnSpecifiedDevices::Check);
    if (DevicePerformance::IsInitialized())
        Check();
}

void DestroyAnimOnSpecifiedDevices::OnDestroy() {
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
}

void DestroyAnimOnSpecifiedDevices::Check() {
    // Looks for the animator first, so without one the device rules are not evaluated. Only the
    // animator goes; the object and this switch stay.
    if (const auto animator = GetComponent<engine::Animator>(); animator && ShouldAct())
        engine::Destroy(engine::Ref<engine::Component>(animator.Get()));
}

void DisableSkyboxOnDevices::OnCreate() {
    // Replaces the authored functionalityType, and must do so before Check uses it to look up
    // remote rows.
    functionalityType = PerformanceFunctionality::SKYBOX;
    // Once the game's agents have started, and again when the remote values come anew or the watchdog lowers the
    // class.
    ApplicationInitialization::InitializedEvent.Add(this, &DisableSkyboxOnDevices::Check);
    ApplicationInitialization::Refresh.Add(this, &DisableSkyboxOnDevices::Check);
    DevicePerformance::Instance().PerformanceClassChanged.Add(this, &DisableSkyboxOnDevices::Check);
    if (ApplicationInitialization::IsInitialized())
        Check();
}

void DisableSkyboxOnDevices::OnDestroy() {
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    ApplicationInitialization::Refresh.RemoveAll(this);
    DevicePerformance::Instance().PerformanceClassChanged.RemoveAll(this);
}

void DisableSkyboxOnDevices::Check() {
    const auto camera = GetComponent<engine::Camera>();
    if (!camera)
        return;
    // Unlike the destroying switches this one works both ways, so it can run again at every event.
    // When the rule does not apply, a camera with any other clear mode is set to Sky, whatever it
    // was authored with.
    if (ShouldAct())
        camera->clearMode = engine::ClearMode::Color;
    else if (camera->clearMode != engine::ClearMode::Sky)
        camera->clearMode = engine::ClearMode::Sky;
}

// One-rule switches.

void DestroyOnSlower::OnCreate() {
    // Decides once, with the class that is known at creation; it neither waits for the
    // classification nor follows changes.
    if (DevicePerformance::Instance().ClassSlowerEqual(performanceClass))
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void ClassWaitingSwitch::OnStart() {
    // Decide comes from the subclass and runs at each classification, and at once if one has
    // already happened.
    DevicePerformance::PerformanceInitialized.Add(this, &ClassWaitingSwitch::Decide);
    if (DevicePerformance::IsInitialized())
        Decide();
}

void ClassWaitingSwitch::OnDestroy() {
    // The subscription is given up only on destruction, not when Decide makes the object inactive,
    // so a later classification can turn it on again.
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
}

void SetActiveBasedOnDevicePerformance::Decide() {
    // Comparing the two booleans covers both settings: with SetTo true the object is active on the
    // given class or slower, with false only on faster ones. For performance Medium and SetTo
    // false, a Fast device gives false == false, so the object is active.
    Object().SetActive(DevicePerformance::Instance().ClassSlowerEqual(performance) == SetTo);
}

void EnableComponentBasedOnPerformance::Decide() {
    // A low-memory feature that is switched on makes even a Fast device count as not fast; a
    // missing feature counts as off.
    const auto lowMemory = Features::LowMemory();
    const bool fast =
        DevicePerformance::Instance().ClassHigherEqual(performance) && !(lowMemory && lowMemory->Enabled());
    // Both outcomes are written, so each listed component ends as SetTo or its opposite, whatever
    // its state was before.
    for (const auto& component : Components)
        if (component)
            component->SetEnabled(fast ? SetTo : !SetTo);
}

void ChangeMaterialBasedOnDevicePerformance::Decide() {
    // Works one way: on faster classes, or without a material to set, the renderer keeps what it
    // has, and a material replaced earlier is not restored.
    if (!DevicePerformance::Instance().ClassSlowerEqual(performance) || !SetTo)
        return;
    if (const auto renderer = GetComponent<engine::Renderer>()) {
        // Edits a copy of the list and hands it back whole, so the first slot changes and the
        // later slots keep their materials.
        auto materials = std::vector(renderer->SharedMaterials().begin(), renderer->SharedMaterials().end());
        if (materials.empty())
            materials.push_back(SetTo);
        else
            materials.front() = SetTo;
        renderer->SetSharedMaterials(std::move(materials));
    }
}

void TurnOnComponentsFast::OnStart() {
    // Only an exact Fast passes, tested once at start. On other classes the effects keep their
    // authored state instead of being turned off.
    if (DevicePerformance::Instance().PerformanceClass() != DevicePerformanceClass::Fast)
        return;
    for (const auto& component : imageEffects)
        if (component)
            component->SetEnabled(true);
}

void DestroyPropsFraction::OnStart() {
    // Without a helper the fraction is 0 and the prop stays.
    const auto helper = PerformanceHelper::Instance();
    const float fraction = helper ? helper->destroyPropsFraction : 0.f;
    if (fraction <= 0)
        return;
    // Each prop draws for itself, so the fraction is a chance and not an exact share: at 0.3, a
    // draw of 0.2 removes the prop and one of 0.5 keeps it. From 1 on, the prop goes without a
    // draw.
    if (fraction >= 1 || engine::Random::Shared().Value() < fraction)
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

namespace {

/// The profile of the object's post-processing as its own copy, so that other cameras sharing it keep their list of
/// effects; null without one.
engine::PostProcessProfile* OwnProfile(engine::Component& component) {
    const auto volume = component.GetComponent<engine::PostProcessVolume>();
    if (!volume || !volume->profile)
        return nullptr;
    // Copies the list of shared pointers, not the effects behind them: removing an entry stays
    // local, editing an effect does not.
    volume->profile = std::make_shared<engine::PostProcessProfile>(*volume->profile);
    return volume->profile.get();
}

template <class Effect>
void RemoveEffect(engine::PostProcessProfile& profile) {
    // The cast yields null for other kinds of effect, which stay; a type derived from Effect is
    // removed too. Call this on a profile from OwnProfile, or other cameras that share the profile
    // lose the effect as well.
    std::erase_if(profile.effects, [](const auto& effect) { return dynamic_cast<Effect*>(effect.get()); });
}

} // namespace

void DestroyDoFOnDevicePerformanceOrSlower::OnStart() {
    const auto volume = GetComponent<engine::PostProcessVolume>();
    // Checked before OwnProfile, so a volume without depth of field is not given a copy for
    // nothing.
    if (!volume || !volume->profile || !volume->profile->Has<engine::DepthOfFieldSettings>())
        return;
    engine::PostProcessProfile* profile = OwnProfile(*this);
    // On the given class or slower, the effect is dropped from the copy and the component, with
    // nothing left to do, removes itself. On faster classes the effect is switched on instead.
    if (DevicePerformance::Instance().ClassSlowerEqual(performanceClass)) {
        RemoveEffect<engine::DepthOfFieldSettings>(*profile);
        engine::Destroy(engine::Ref<engine::Component>(this));
    } else {
        // The profile's copy still shares its effects: the one that changes gets a copy of its own.
        for (auto& effect : profile->effects)
            if (const auto* dof = dynamic_cast<engine::DepthOfFieldSettings*>(effect.get())) {
                auto own = std::make_shared<engine::DepthOfFieldSettings>(*dof);
                own->enabled.Override(true);
                effect = std::move(own);
                // Only the first depth-of-field entry is replaced; the search ends there.
                break;
            }
    }
}

void DisableImageEffects::OnStart() {
    // Bloom goes whatever the device's class; an object without a volume or profile skips this
    // step.
    if (engine::PostProcessProfile* profile = OwnProfile(*this))
        RemoveEffect<engine::BloomSettings>(*profile);
    // The sun's rays stay only on the one phone model that draws them in time.
    if (DevicePerformance::Instance().DeviceType != iOSDeviceType::iPhone6plus)
        if (const auto shafts = GetComponent<SunShaftsEffect>())
            engine::Destroy(engine::Ref<engine::Component>(shafts.Get()));
}

void SetActiveBasedOnPlayerChoice::OnCreate() {
    auto& choice = DevicePerformance::SelectedPerformance();
    choice.ValueChanged.Add(this, &SetActiveBasedOnPlayerChoice::Apply);
    // Applies the current choice by hand, so the object is right before the player changes
    // anything.
    Apply(choice.Value());
}

void SetActiveBasedOnPlayerChoice::OnDestroy() {
    DevicePerformance::SelectedPerformance().ValueChanged.RemoveAll(this);
}

void SetActiveBasedOnPlayerChoice::Apply(std::int32_t choice) {
    // The stored number is read as a class, and the object is active only for exactly that class,
    // not for slower or faster ones.
    Object().SetActive(static_cast<DevicePerformanceClass>(choice) == performance);
}

void SetActiveBasedOnBenchmarking::OnEnable() {
    // Evaluated on enabling only: an object turned off here gets no new decision until something
    // else activates it.
    Object().SetActive(DevicePerformance::EstablishDeviceClassBasedOnBenchmarking() == performance);
}

void SetActiveBasedOnSpecialEvent::OnStart() {
    if (!target)
        target = Object();
    // Later events arrive through this subscription; the direct call below covers the one already
    // running.
    SpecialEventModule::EventChanged.Add(this, &SetActiveBasedOnSpecialEvent::Apply);
    const SpecialEventModule* module = SpecialEventModule::Instance();
    Apply(module ? module->GetEventID() : std::string());
}

void SetActiveBasedOnSpecialEvent::OnDestroy() {
    SpecialEventModule::EventChanged.RemoveAll(this);
}

void SetActiveBasedOnSpecialEvent::Apply(const std::string& currentEventID) {
    // With SetTo true the target shows during the matching event and hides otherwise; with false
    // it is the other way round.
    if (target)
        target->SetActive(currentEventID == eventID ? SetTo : !SetTo);
}

void SetActiveBasedOnNarrow::OnEnable() {
    if (!target)
        return;
    // One kind of purchase, consumable or not, is enough to count.
    const bool purchases =
        Features::State(Features::IAPS_ConsumableID) || Features::State(Features::IAPS_NonConsumableID);
    const bool videos = Features::State(Features::ADS_VideoID);
    // The target is hidden in one case only: purchases and videos are both on, the menu is narrow,
    // and its side is not the one to show. In a wide menu, or with one of the two features off,
    // targets of both sides stay visible.
    target->SetActive(!purchases || !videos || !MenuState::IsNarrow() || side == MenuState::ShowButtonSide);
}

void SwitchImageEffects::OnCreate() {
    helper = PerformanceHelper::Instance();
    // Subscribes only while the helper's values are still to come. The reference is kept so that
    // OnDestroy unsubscribes from the same helper.
    if (helper && !helper->IsInitialized())
        helper->PerformanceHelperInitialized.Add(this, &SwitchImageEffects::OnPerformanceHelperInitialized);
}

void SwitchImageEffects::OnDestroy() {
    if (helper)
        helper->PerformanceHelperInitialized.RemoveAll(this);
}

void DisableCameraWhenFinished::OnStart() {
    StartRoutine(Subscribe());
}

engine::Routine DisableCameraWhenFinished::Subscribe() {
    // Lets four frames pass before looking for the match. If there is none by then, nothing is
    // subscribed and the camera is left alone.
    for (int frame = 0; frame < 4; ++frame)
        co_await engine::NextFrame();
    // Assigns and tests in one step; the stored reference is what OnDestroy unsubscribes from.
    if ((match = GameManager::Instance()))
        match->LevelLoaded.Add(this, &DisableCameraWhenFinished::OnLevelLoaded);
}

void DisableCameraWhenFinished::OnLevelLoaded() {
    // The windows are hooked once, at the first level load that finds a UI service. The flag keeps
    // later loads from subscribing again, while a load without a service leaves it unset for the
    // next try.
    if (!windowsFollowed)
        if (auto* ui = Velmoran::UI::UIService::Current()) {
            windowsFollowed = true;
            std::vector<Velmoran::UI::Window*> shown;
            for (EndScreen* screen : ui->GetWindows<EndScreen>())
                shown.push_back(screen);
            // The cast gives null when there is no loading window or it is not a Window, and it is
            // then left out.
            if (auto* loading = dynamic_cast<Velmoran::UI::Window*>(ui->PredefinedWindows().LoadingWindow()))
                shown.push_back(loading);
            for (Velmoran::UI::Window* window : shown) {
                window->Shown.Add(this, &DisableCameraWhenFinished::OnWindowShown);
                windows.emplace_back(window);
            }
        }
    // Runs at every level load, also when the windows are already followed, and so undoes the
    // switch-off by OnWindowShown.
    if (const auto camera = GetComponent<engine::Camera>())
        camera->SetEnabled(true);
}

// Shared by the end screens and the loading window: whichever appears, the camera goes off and
// stays off until the next level load.
void DisableCameraWhenFinished::OnWindowShown() {
    if (const auto camera = GetComponent<engine::Camera>())
        camera->SetEnabled(false);
}

void DisableCameraWhenFinished::OnDestroy() {
    // An entry that no longer leads to a window casts to null and is skipped.
    for (const auto& window : windows)
        if (auto* shown = dynamic_cast<Velmoran::UI::Window*>(window.Get()))
            shown->Shown.RemoveAll(this);
    if (match)
        match->LevelLoaded.RemoveAll(this);
}

void DisableCameraWhenFinished::Describe(engine::TypeBuilder<DisableCameraWhenFinished>& type) {
    type.Base<engine::Component>();
}

// Descriptions.

void SetActiveBasedOnSpecialEvent::Describe(engine::TypeBuilder<SetActiveBasedOnSpecialEvent>& type) {
    type.Base<engine::Component>();
    type.Field("eventID", &SetActiveBasedOnSpecialEvent::eventID);
    type.Field("SetTo", &SetActiveBasedOnSpecialEvent::SetTo);
    // Optional: when it is left empty, OnStart uses the component's own object.
    type.Field("target", &SetActiveBasedOnSpecialEvent::target);
}

void SetActiveBasedOnNarrow::Describe(engine::TypeBuilder<SetActiveBasedOnNarrow>& type) {
    type.Base<engine::Component>();
    type.Field("side", &SetActiveBasedOnNarrow::side);
    // Without a target OnEnable does nothing; unlike the special-event switch, there is no
    // fallback to the component's own object.
    type.Field("target", &SetActiveBasedOnNarrow::target);
}

void SwitchImageEffects::Describe(engine::TypeBuilder<SwitchImageEffects>& type) {
    type.Base<engine::Component>();
    type.Field("imageEffects", &SwitchImageEffects::imageEffects);
}

void ChangeParametersOnTargetPerformanceBaseClass::Describe(
    engine::TypeBuilder<ChangeParametersOnTargetPerformanceBaseClass>& type) {
    type.Base<engine::Component>();
    // The camera and quality switches overwrite this in OnCreate. The lighting switch works with
    // the described value and also builds its parameter key from it.
    type.Field("functionality", &ChangeParametersOnTargetPerformanceBaseClass::functionality);
}

void CameraClassParameters::Describe(engine::TypeBuilder<CameraClassParameters>& type) {
    type.Field("devicePerformance", &CameraClassParameters::devicePerformance);
    // Reaches SetParameters as text but is not used there: a row counts by matching, and the
    // distance applied comes from the active quality settings.
    type.Field("distance", &CameraClassParameters::distance);
}

void CameraDeviceParameters::Describe(engine::TypeBuilder<CameraDeviceParameters>& type) {
    type.Field("deviceType", &CameraDeviceParameters::deviceType);
    type.Field("distance", &CameraDeviceParameters::distance);
}

void ChangeCameraParamsOnTargetPerformance::Describe(engine::TypeBuilder<ChangeCameraParamsOnTargetPerformance>& type) {
    using T = ChangeCameraParamsOnTargetPerformance;
    type.Base<ChangeParametersOnTargetPerformanceBaseClass>();
    type.Field("distanceParamName", &T::distanceParamName);
    type.Field("cameraClassParameters", &T::cameraClassParameters);
    type.Field("cameraDeviceParameters", &T::cameraDeviceParameters);
}

void PerClassLighting::Describe(engine::TypeBuilder<PerClassLighting>& type) {
    type.Field("devicePerformanceClass", &PerClassLighting::devicePerformanceClass);
    type.Field("lightingType", &PerClassLighting::lightingType);
}

void PerDeviceLighting::Describe(engine::TypeBuilder<PerDeviceLighting>& type) {
    type.Field("deviceType", &PerDeviceLighting::deviceType);
    type.Field("lightingType", &PerDeviceLighting::lightingType);
}

void LightingHelperClass::Describe(engine::TypeBuilder<LightingHelperClass>& type) {
    type.Field("lightingType", &LightingHelperClass::lightingType);
    type.Field("lightingObject", &LightingHelperClass::lightingObject);
}

void ChangeLightingOnTargetPerformance::Describe(engine::TypeBuilder<ChangeLightingOnTargetPerformance>& type) {
    using T = ChangeLightingOnTargetPerformance;
    type.Base<ChangeParametersOnTargetPerformanceBaseClass>();
    type.Field("perClassParams", &T::perClassParams);
    type.Field("perDeviceParams", &T::perDeviceParams);
    type.Field("lightingObjects", &T::lightingObjects);
}

void QualityClassChange::Describe(engine::TypeBuilder<QualityClassChange>& type) {
    type.Field("devicePerformance", &QualityClassChange::devicePerformance);
    // Must be the name of an engine quality level, since SetParameters looks the level up by this
    // text.
    type.Field("qualitySettingName", &QualityClassChange::qualitySettingName);
}

void QualityDeviceChange::Describe(engine::TypeBuilder<QualityDeviceChange>& type) {
    type.Field("deviceType", &QualityDeviceChange::deviceType);
    type.Field("qualitySettingName", &QualityDeviceChange::qualitySettingName);
}

void ChangeQualitySettings::Describe(engine::TypeBuilder<ChangeQualitySettings>& type) {
    using T = ChangeQualitySettings;
    type.Base<ChangeParametersOnTargetPerformanceBaseClass>();
    // Key for writing the local rows and for reading remote parameters alike, so remote settings
    // must use the same name.
    type.Field("qualityParamName", &T::qualityParamName);
    type.Field("qualityClass", &T::qualityClass);
    type.Field("qualityDevices", &T::qualityDevices);
}

void DeviceListSwitch::Describe(engine::TypeBuilder<DeviceListSwitch>& type) {
    type.Base<engine::Component>();
    // NONE keeps the switch on its authored rows, without asking for remote ones.
    type.Field("functionalityType", &DeviceListSwitch::functionalityType);
    // Inclusive: this class and slower ones act, even when the device list is empty.
    type.Field("performanceClass", &DeviceListSwitch::performanceClass);
    type.Field("devices", &DeviceListSwitch::devices);
}

void DestroyOnSpecifiedDevices::Describe(engine::TypeBuilder<DestroyOnSpecifiedDevices>& type) {
    type.Base<DeviceListSwitch>();
}

void DestroyAnimOnSpecifiedDevices::Describe(engine::TypeBuilder<DestroyAnimOnSpecifiedDevices>& type) {
    type.Base<DeviceListSwitch>();
}

void DisableSkyboxOnDevices::Describe(engine::TypeBuilder<DisableSkyboxOnDevices>& type) {
    // The functionalityType described by the base has no effect here, as OnCreate replaces it with
    // SKYBOX.
    type.Base<DeviceListSwitch>();
}

void DestroyOnSlower::Describe(engine::TypeBuilder<DestroyOnSlower>& type) {
    type.Base<engine::Component>();
    type.Field("performanceClass", &DestroyOnSlower::performanceClass);
}

void ClassWaitingSwitch::Describe(engine::TypeBuilder<ClassWaitingSwitch>& type) {
    // The class to compare with is not described here but by each subclass, beside its SetTo.
    type.Base<engine::Component>();
}

void SetActiveBasedOnDevicePerformance::Describe(engine::TypeBuilder<SetActiveBasedOnDevicePerformance>& type) {
    type.Base<ClassWaitingSwitch>();
    type.Field("performance", &SetActiveBasedOnDevicePerformance::performance);
    type.Field("SetTo", &SetActiveBasedOnDevicePerformance::SetTo);
}

void EnableComponentBasedOnPerformance::Describe(engine::TypeBuilder<EnableComponentBasedOnPerformance>& type) {
    type.Base<ClassWaitingSwitch>();
    type.Field("performance", &EnableComponentBasedOnPerformance::performance);
    // False swaps the outcomes: the components are off on fast devices and on for the rest.
    type.Field("SetTo", &EnableComponentBasedOnPerformance::SetTo);
    type.Field("Components", &EnableComponentBasedOnPerformance::Components);
}

void ChangeMaterialBasedOnDevicePerformance::Describe(
    engine::TypeBuilder<ChangeMaterialBasedOnDevicePerformance>& type) {
    type.Base<ClassWaitingSwitch>();
    type.Field("performance", &ChangeMaterialBasedOnDevicePerformance::performance);
    // A material here, not the on/off flag of the sibling switches; without one Decide does
    // nothing.
    type.Field("SetTo", &ChangeMaterialBasedOnDevicePerformance::SetTo);
}

void TurnOnComponentsFast::Describe(engine::TypeBuilder<TurnOnComponentsFast>& type) {
    type.Base<engine::Component>();
    // OnStart only enables these, so an effect that is authored as enabled stays on in every
    // class.
    type.Field("imageEffects", &TurnOnComponentsFast::imageEffects);
}

void DestroyPropsFraction::Describe(engine::TypeBuilder<DestroyPropsFraction>& type) {
    // Has no field for the fraction: it is not set per prop but read from PerformanceHelper at
    // start.
    type.Base<engine::Component>();
}

void SetActiveBasedOnPlayerChoice::Describe(engine::TypeBuilder<SetActiveBasedOnPlayerChoice>& type) {
    type.Base<engine::Component>();
    type.Field("performance", &SetActiveBasedOnPlayerChoice::performance);
}

void DestroyDoFOnDevicePerformanceOrSlower::Describe(engine::TypeBuilder<DestroyDoFOnDevicePerformanceOrSlower>& type) {
    type.Base<engine::Component>();
    // The given class itself counts as slow and loses the effect.
    type.Field("performanceClass", &DestroyDoFOnDevicePerformanceOrSlower::performanceClass);
}

void DisableImageEffects::Describe(engine::TypeBuilder<DisableImageEffects>& type) {
    type.Base<engine::Component>();
}

void ImageEffects::Describe(engine::TypeBuilder<ImageEffects>& type) {
    type.Field("BloomOptimized", &ImageEffects::BloomOptimized);
    type.Field("BlurOptimized", &ImageEffects::BlurOptimized);
}

void SetActiveBasedOnBenchmarking::Describe(engine::TypeBuilder<SetActiveBasedOnBenchmarking>& type) {
    type.Base<engine::Component>();
    // Compared for equality with the benchmark's result, so one object per class is needed to
    // cover them all.
    type.Field("performance", &SetActiveBasedOnBenchmarking::performance);
}

} // namespace holdvane
