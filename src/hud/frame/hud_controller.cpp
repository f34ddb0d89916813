/*
 * Decides which HUD controls show in a match and where, and offers helpers that hide the HUD or
 * gameplay UI through canvas group opacity. Initialize loads the configuration and stored choices,
 * then subscribes to three sources: the chosen layout, the app state and the start of each frame.
 * Entering gameplay gathers elements and anchors from the loaded scenes, and a refresh then hides
 * the gathered elements and shows those the layout names. The last input kind and the chosen
 * layout together pick that layout through LayoutFor, which both the refresh and the input check
 * use.
 */
#include "hud/frame/hud_controller.h"

#include "app/states/gameplay_state.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/cameras/camera_render_host.h"
#include "presentation/performance/device_info.h"
#include "progression/loot/custom_random.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/input/input_controll.h"
#include "ui/input/player_input.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/vehicle.h"

namespace holdvane {

namespace {

/// The ten switches of the controls editor, in the order they are made; the keys are stored spelled so.
constexpr std::string_view SwitchKeys[] = {
    "TurningLeftButton_Property", "TurningRightButton_Property", "NitroButton_Property", "ThrottlePedal_Property",
    "BrakesPedal_Property",       "JumpPedal_Property",          "Slider_Property",      "Analog_Property",
    "DriftButton_Property",       "PoweruUps_Property",
};
constexpr std::string_view SelectedCategoryKey = "SelectedHUDCategory";

// Never returns null, so callers may dereference the result at once. Without a data service, or
// when it yields no property, a fresh property holding the default stands in; nothing here ties
// that one to the data service.
template <class T>
std::shared_ptr<Velmoran::SmartProperty<T>> LocalProperty(std::string_view key, T defaultValue) {
    const auto& data = Velmoran::Core::Data;
    std::shared_ptr<Velmoran::SmartProperty<T>> property;
    if (data)
        property = data->GetProperty<T>(std::string(key), defaultValue,
                                        Velmoran::Data::ContainerKey(data->DefaultLocalContainerKey()));
    return property ? property : std::make_shared<Velmoran::SmartProperty<T>>(std::move(defaultValue));
}

/// In a loaded scene, not a template.
bool InLoadedScene(const engine::SceneObject& object) {
    return !object.IsTemplate() && !object.GetScene().Name().empty();
}

// Sets all three parts of the local pose, so nothing of an earlier layout's pose remains; rotation
// is in Euler degrees.
void Place(engine::Transform& transform, const Velmoran::Float3& position, const Velmoran::Float3& rotation,
           const Velmoran::Float3& scale) {
    transform.SetLocalPosition(position.ToVector3());
    transform.SetLocalEulerAngles(rotation.ToVector3());
    transform.SetLocalScale(scale.ToVector3());
}

} // namespace

void HUDElementColliderData::Describe(engine::TypeBuilder<HUDElementColliderData>& type) {
    type.Field("id", &HUDElementColliderData::id);
    type.Field("position", &HUDElementColliderData::position);
    type.Field("rotation", &HUDElementColliderData::rotation);
    type.Field("scale", &HUDElementColliderData::scale);
}

void HUDElementLayoutData::Describe(engine::TypeBuilder<HUDElementLayoutData>& type) {
    type.Field("id", &HUDElementLayoutData::id);
    type.Field("gameObject", &HUDElementLayoutData::gameObject);
    type.Field("scene", &HUDElementLayoutData::scene);
    type.Field("anchor", &HUDElementLayoutData::anchor);
    type.Field("position", &HUDElementLayoutData::position);
    type.Field("rotation", &HUDElementLayoutData::rotation);
    type.Field("scale", &HUDElementLayoutData::scale);
    type.Field("colliders", &HUDElementLayoutData::colliders);
}

void HUDLayout::Describe(engine::TypeBuilder<HUDLayout>& type) {
    type.Field("id", &HUDLayout::id);
    type.Field("elements", &HUDLayout::elements);
}

void HUDConfigNode::Describe(engine::TypeBuilder<HUDConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("layouts", &HUDConfigNode::layouts);
    type.Field("anchors", &HUDConfigNode::anchors);
    type.Field("DefaultLayout", &HUDConfigNode::DefaultLayout);
}

void HUDElement::Describe(engine::TypeBuilder<HUDElement>& type) {
    type.Base<engine::Component>();
    type.Field("id", &HUDElement::id);
    type.Field("colliders", &HUDElement::colliders);
}

void HUDAnchorTag::Describe(engine::TypeBuilder<HUDAnchorTag>& type) {
    type.Base<engine::Component>();
    type.Field("tag", &HUDAnchorTag::tag);
}

// When DelayInit returns true, the call ends before the instance or any member is set. Handlers
// are removed before they are added, so a repeated run leaves one subscription of each kind.
void HUDController::Initialize() {
    if (DelayInit())
        return;
    instance = this;
    if (Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<HUDConfigNode>(HUDConfigNode::ConfigKey);
    // An empty node keeps the later code free of a missing configuration: it has no layouts, so a
    // refresh hides the gathered elements and places none.
    if (!config)
        config = std::make_shared<HUDConfigNode>();
    // An existing property keeps its value: the first choice only decides for a new player, on every device the
    // remote steering variant. A desktop still shows its keys' legend to a player who uses them: what shows
    // follows the input (FollowInput).
    SelectedLayout = LocalProperty<std::string>(SelectedLayoutKey, RemoteParametersUtility::GetSteeringVariant());
    // Cleared first so that a repeated run does not append a second set; the positions follow
    // SwitchKeys.
    switches.clear();
    for (const std::string_view key : SwitchKeys)
        switches.push_back(LocalProperty<bool>(key, true));
    steeringMode = LocalProperty<std::string>(SteeringModeKey, "");
    selectedCategory = LocalProperty<std::string>(SelectedCategoryKey, DeviceInfo::IsMobile ? "Layout" : "Bindings");

    // The handler is a lambda, which cannot be named again for a single removal, so it is taken
    // off by owner. The refresh it calls does nothing outside a match, which leaves a choice made
    // there for the next one.
    SelectedLayout->ValueChanged.RemoveAll(this);
    SelectedLayout->ValueChanged.Add(this, [this](const std::string&) { RefreshHUDLayout(); });
    if (const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>()) {
        states->ActiveStateChanged.Remove(this, &HUDController::OnStateChanged);
        states->ActiveStateChanged.Add(this, &HUDController::OnStateChanged);
        // The gameplay state may already be active, and its change event would then have passed;
        // the handler does not use the previous state, so null will do.
        OnStateChanged(nullptr, states->Active());
    }
    engine::Engine::FrameStarted.RemoveAll(this);
    engine::Engine::FrameStarted.Add(this, &HUDController::FollowInput);
    SetIsInitialized(true);
}

// Returns a reference, so the fallback is a static string that outlives the call.
const std::string& HUDController::SteeringMode() const {
    static const std::string none;
    return steeringMode ? steeringMode->Value() : none;
}

std::string HUDController::CurrentLayout() {
    return instance && instance->SelectedLayout ? instance->SelectedLayout->Value() : std::string();
}

void HUDController::SetCurrentLayout(const std::string& layout) {
    if (instance && instance->SelectedLayout)
        instance->SelectedLayout->SetValue(layout);
}

// Computed from the last input instead of read from placedLayout, so it also answers before a
// first refresh and outside a match.
std::string HUDController::ShownLayout() {
    return instance && instance->SelectedLayout ? instance->LayoutFor(instance->lastInput) : std::string();
}

// Reads SelectedLayout without a check, so it must be set before this is called. Before any input
// the chosen layout is returned as it stands, even if that is the keyboard's.
std::string HUDController::LayoutFor(HUDInput input) const {
    const std::string& selected = SelectedLayout->Value();
    switch (input) {
    case HUDInput::None: return selected;
    case HUDInput::Keys: return std::string(KeyboardLayout);
    case HUDInput::Pad: return std::string(PadLayout);
    case HUDInput::Touch: break;
    }
    // Touch must never end in a key or pad legend. With "Keyboard" chosen and a steering variant
    // of "Buttons", the result is "Buttons"; if the variant were "Pad", it would be passed over
    // too and the configured default used.
    if (IsTouchLayout(selected))
        return selected;
    if (std::string variant = RemoteParametersUtility::GetSteeringVariant(); IsTouchLayout(variant))
        return variant;
    // Without a configuration, the default comes from a temporary node, which keeps its value
    // written in one place.
    return config ? config->DefaultLayout : HUDConfigNode{}.DefaultLayout;
}

// Runs at the start of each frame, so it returns early while the input kind stays the same.
void HUDController::FollowInput() {
    const engine::Ref<engine::InputDevice> device = engine::Input::LastUsedDevice();
    if (!device || !SelectedLayout)
        return;
    // Starting from the last kind lets device kinds that the switch does not handle leave it
    // unchanged.
    HUDInput input = lastInput;
    switch (device->Kind()) {
    case engine::DeviceKind::Keyboard: input = HUDInput::Keys; break;
    case engine::DeviceKind::Gamepad: input = HUDInput::Pad; break;
    case engine::DeviceKind::Touchscreen: input = HUDInput::Touch; break;
    // A mouse is moved by a hand that leaves the keys or the screen for a moment: it changes nothing, except for
    // a player who has used nothing else, at a desk.
    case engine::DeviceKind::Mouse:
        if (input == HUDInput::None)
            input = HUDInput::Keys;
        break;
    default: break;
    }
    if (input == lastInput)
        return;
    // Stored even outside a match, so that the refresh on entering gameplay already places the
    // layout for this input.
    lastInput = input;
    // A new input kind need not change the layout: with "Keyboard" chosen, going from None to Keys
    // gives "Keyboard" again, and the placed controls are left alone.
    if (IsGameplay() && LayoutFor(input) != placedLayout)
        RefreshHUDLayout();
}

void HUDController::SetToKeyboard() {
    SetCurrentLayout(std::string(KeyboardLayout));
}

// Goes through SetCurrentLayout, so the pick replaces the player's chosen layout. It draws from
// all configured layouts, key and pad legends included if listed, and may hit the one already
// chosen.
void HUDController::SetRandom() {
    if (!instance || !instance->config || instance->config->layouts.empty())
        return;
    // The index relies on Int(n) returning 0 to n - 1; the check above keeps n from being 0.
    const auto& layouts = instance->config->layouts;
    SetCurrentLayout(layouts[static_cast<std::size_t>(CustomRandom::Int(static_cast<int>(layouts.size())))].id);
}

bool HUDController::IsGameplay() {
    return GameplayState::IsInGame();
}

// One destroyed element empties the whole list, which stays empty until the next refresh fills it.
// The reference returned is to the member itself, so its contents change with that refresh.
const std::vector<engine::Ref<engine::Component>>& HUDController::CurrentLayoutElements() {
    for (const auto& element : currentLayoutElements)
        if (!element) {
            engine::LogError("Some elements were null");
            currentLayoutElements = {};
            // The loop must stop here, because the assignment has just replaced the list it walks
            // through.
            break;
        }
    return currentLayoutElements;
}

void HUDController::OnStateChanged(Velmoran::States::State*, Velmoran::States::State* next) {
    if (!next || next->Key() != "gameplay")
        return;
    // Gathering comes first, since the refresh works only on the gathered lists.
    GatherHUD();
    RefreshHUDLayout();
}

// Rebuilds both lists from nothing, dropping references to an earlier match's objects. Inactive
// objects are included because a refresh switches off the elements it does not place, and those
// must be found again.
void HUDController::GatherHUD() {
    allElements.clear();
    allAnchors.clear();
    for (const auto& anchor : engine::Scenes::FindComponents<HUDAnchorTag>(engine::Inactive::Include))
        if (anchor && InLoadedScene(anchor->Object()) && !anchor->tag.empty())
            allAnchors.push_back(anchor);
    for (const auto& element : engine::Scenes::FindComponents<HUDElement>(engine::Inactive::Include)) {
        if (!element || !InLoadedScene(element->Object()))
            continue;
        const auto parent = element->GetTransform().Parent();
        if (!parent)
            continue;
        // Only the direct parent counts, not an anchor further up. A refresh puts elements under
        // tagged anchors, so the ones it moved still pass this test at the next gathering.
        const auto anchor = parent->Object().GetComponent<HUDAnchorTag>();
        if (anchor && !anchor->tag.empty())
            allElements.push_back(element);
    }
}

// Hides the gathered elements first and then shows the ones placed, so a control that the new
// layout leaves out disappears. References are checked as they are used, since objects can be
// destroyed between gathering and refresh.
void HUDController::RefreshHUDLayout() {
    if (!IsGameplay() || !config)
        return;
    for (const auto& element : allElements)
        if (element)
            element->Object().SetActive(false);
    currentLayoutElements = {};
    // Recorded before the search, so FollowInput compares against the layout last asked for. If no
    // configured layout has this id, the elements stay hidden.
    placedLayout = LayoutFor(lastInput);
    const std::string& selected = placedLayout;
    for (const HUDLayout& layout : config->layouts) {
        // The search does not stop at the first match: layouts sharing an id are applied one after
        // the other.
        if (layout.id != selected)
            continue;
        for (const HUDElementLayoutData& placement : layout.elements)
            for (const auto& element : allElements) {
                if (!element || element->id != placement.id)
                    continue;
                for (const auto& anchor : allAnchors) {
                    if (!anchor || anchor->tag != placement.anchor)
                        continue;
                    engine::Transform& transform = element->GetTransform();
                    // The placement is relative to the anchor, so the element joins it without
                    // keeping its world pose; Place then overwrites the local pose.
                    transform.SetParent(&anchor->GetTransform(), engine::Keep::LocalPose);
                    Place(transform, placement.position, placement.rotation, placement.scale);
                    // Touch areas are paired by object name. One that the placement does not name
                    // keeps its present local pose, which may come from an earlier layout.
                    for (const HUDElementColliderData& area : placement.colliders)
                        for (const auto& collider : element->colliders)
                            if (collider && collider->Object().Name() == area.id)
                                Place(*collider, area.position, area.rotation, area.scale);
                    currentLayoutElements.emplace_back(element.Get());
                    // Activated last, so code that runs on activation finds the element already
                    // under its anchor and in its final pose.
                    element->Object().SetActive(true);
                }
            }
    }
}

void HUDController::Describe(engine::TypeBuilder<HUDController>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // Initialize reads stored properties and the active state, so both services have to come
    // before this module.
    type.Attribute(Velmoran::InitializeAfterServices{{"Velmoran.Data.DataService", "Velmoran.States.StateService"}});
    type.Command("CurrentLayout", &HUDController::CurrentLayout);
    type.Command("ShownLayout", &HUDController::ShownLayout);
    type.Command("SetCurrentLayout", &HUDController::SetCurrentLayout);
    type.Command("SetRandom", &HUDController::SetRandom);
    type.Command("SetToKeyboard", &HUDController::SetToKeyboard);
    type.Command("RefreshHUDLayout", &HUDController::RefreshHUDLayout);
}

// Each matching object is switched by its own opacity: anything above 0 goes to 0, and 0 goes to
// 1. A partial opacity is not remembered, so 0.4 becomes 0 and then 1. The last group found is
// kept for ShowHUD.
void HideHUD::ToggleHUD() {
    engine::LogInfo("ToggleHUD");
    for (const auto& object : engine::Scenes::FindComponents<engine::Transform>(engine::Inactive::Include)) {
        if (!object || object->Object().Name() != "Core UI")
            continue;
        engine::LogInfo("UI found");
        group = &object->Object().GetOrAddComponent<engine::CanvasGroup>();
        if (group->Alpha() > 0) {
            engine::LogInfo("Before zeroing alpha");
            group->SetAlpha(0);
            engine::LogInfo("After group.alpha: {}", group->Alpha());
        } else {
            group->SetAlpha(1);
        }
    }
}

void HideHUD::ShowHUD() {
    // The lookup is needed only when no toggle has stored a group yet; inactive objects are
    // searched as well.
    if (!group)
        if (const auto root = engine::Scenes::FindObject("Core UI", engine::Inactive::Include))
            group = &root->AddComponent<engine::CanvasGroup>();
    if (group)
        group->SetAlpha(1);
}

void HideHUD::Describe(engine::TypeBuilder<HideHUD>& type) {
    type.Base<engine::Component>();
    type.Command("ToggleHUD", &HideHUD::ToggleHUD);
    type.Command("ShowHUD", &HideHUD::ShowHUD);
}

// Climbs from the parent, so the component's own object is never the target, and stops at the
// nearest ancestor of that name. If none matches, the group stays null and the hide and show calls
// leave opacity alone.
void HideGameplayUI::OnStart() {
    for (auto parent = GetTransform().Parent(); parent; parent = parent->Parent())
        if (parent->Object().Name() == groupTargetName) {
            group = &parent->Object().GetOrAddComponent<engine::CanvasGroup>();
            break;
        }
    if (group)
        toggle = group->Alpha() > 0.5f;
}

// Takes off the handler that HideUI may have left, so a later match end does not call into a
// destroyed component.
void HideGameplayUI::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(this);
}

// Without a group nothing happens, so the button that brings the UI back does not appear for a UI
// that was never hidden.
void HideGameplayUI::HideUI() {
    if (!group)
        return;
    if (const auto manager = GameManager::Instance()) {
        // Hiding twice in one match would otherwise subscribe twice.
        manager->GameFinished.RemoveAll(this);
        manager->GameFinished.Add(this, &HideGameplayUI::OnGameFinished);
    }
    if (disableButton)
        disableButton->SetActive(true);
    group->SetAlpha(0);
}

void HideGameplayUI::OnGameFinished() {
    // The handler serves one match end; the next HideUI subscribes again.
    if (const auto manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(this);
    ShowUI();
}

void HideGameplayUI::ShowUI() {
    if (group)
        group->SetAlpha(1);
    if (disableButton)
        disableButton->SetActive(false);
}

void HideGameplayUI::ToggleUI() {
    if (group)
        group->SetAlpha(toggle ? 0.f : 1.f);
    // The live picture of the render host stays on screen while the HUD hides: it moves out of the group, and back in.
    if (CameraRenderHost* host = CameraRenderHost::Find(); host && group) {
        engine::Transform& hostTransform = host->GetTransform();
        engine::Transform& groupTransform = group->GetTransform();
        // When hiding, the host becomes a sibling of the group and so escapes its opacity; when
        // showing, it goes back under the group. Keeping the world pose stops the picture from
        // jumping as its parent changes.
        hostTransform.SetParent(toggle ? groupTransform.Parent() : engine::Ref<engine::Transform>(groupTransform),
                                engine::Keep::WorldPose);
        // First among its siblings in either parent, so that it comes before the other UI there.
        hostTransform.SetSiblingIndex(0);
    }
    // Flipped last, because both the opacity and the host's parent are chosen from the value
    // before the switch.
    toggle = !toggle;
}

// Logs at error level throughout. It copes with a missing match, vehicle or drivetrain: input
// values are written in every case, and drivetrain values only when there is one.
void HideGameplayUI::PrintDebug() {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    auto& input = Velmoran::PlayerInput::Instance();
    const auto car = vehicle ? vehicle->GetComponentInParent<MultiplayerCarControllerVoxel>()
                             : engine::Ref<MultiplayerCarControllerVoxel>();
    // Prefers the multiplayer controller's vehicle type, then the vehicle's object name, then
    // "none". The controller is looked up through the parents, whereas the drivetrain below must
    // sit on the vehicle's own object.
    engine::LogError("Car Name {}", car ? car->vehicleType : vehicle ? vehicle->Object().Name() : std::string("none"));
    engine::LogError("Throttle {}", input.Throttle());
    engine::LogError("Brake {}", input.Brakes());
    engine::LogError("Steering {}", input.Steer());
    engine::LogError("Handbrake {}", input.HandBrake());
    engine::LogError("Control Enabled {}", Velmoran::InputControll::InputEnabledGlobal);
    const auto train = vehicle ? vehicle->Object().GetComponent<Drivetrain>() : engine::Ref<Drivetrain>();
    engine::LogError("Wheels Blocked {}", train && train->blockWheels);
    if (!train)
        return;
    engine::LogError("Engine RPM {}", train->rpm);
    engine::LogError("Force1 ({}, {}, {})", train->Force1.x, train->Force1.y, train->Force1.z);
    engine::LogError("wheelsOnGround {}", train->axles ? train->axles->wheelsOnGroundCount : 0);
    engine::LogError("_carControllerReverse {}", train->carControllerReverse);
    engine::LogError("_additionalForceN {}", train->additionalForceN);
    engine::LogError("_carControllerThrottleInput {}", train->carControllerThrottleInput);
    engine::LogError("_carControllerBrakeInput {}", train->carControllerBrakeInput);
    // Samples the shared static curve at five even steps from 0 to 1; the rules' own curve is
    // logged at 0.5 to compare with the middle one.
    const engine::Curve& curve = Drivetrain::accelerationDistribution;
    engine::LogError("curve0 {}", curve.Evaluate(0));
    engine::LogError("curve025 {}", curve.Evaluate(0.25f));
    engine::LogError("curve05 {}", curve.Evaluate(0.5f));
    engine::LogError("curve075 {}", curve.Evaluate(0.75f));
    engine::LogError("curve1 {}", curve.Evaluate(1));
    if (const auto rules = GameRulesManager::Instance())
        engine::LogError("curve org 05 {}", rules->accelerationDistributionCurve.Evaluate(0.5f));
    engine::LogError("_l {}", train->l);
    engine::LogError("bodyVelocity ({}, {}, {})", train->bodyVelocity.x, train->bodyVelocity.y, train->bodyVelocity.z);
    // The body's velocity along the car's own forward axis.
    engine::LogError("inverseZ {}", engine::Dot(train->bodyVelocity, train->transformForward));
    engine::LogError("velo {}", train->velo);
    engine::LogError("Train Wheel Velo {}", train->wheelTireVelo);
}

void HideGameplayUI::Describe(engine::TypeBuilder<HideGameplayUI>& type) {
    type.Base<engine::Component>();
    type.Field("disableButton", &HideGameplayUI::disableButton);
    type.Field("groupTargetName", &HideGameplayUI::groupTargetName);
    type.Command("HideUI", &HideGameplayUI::HideUI);
    type.Command("ToggleUI", &HideGameplayUI::ToggleUI);
    type.Command("ShowUI", &HideGameplayUI::ShowUI);
    type.Command("PrintDebug", &HideGameplayUI::PrintDebug);
}

} // namespace holdvane
