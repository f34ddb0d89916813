/*
 * Shows or hides scene objects by testing conditions on stored values, purchases, match settings,
 * devices, ads and platform services. One family derives from ShowElementWithConditionFullfiled: a
 * subclass answers IsConditionFullfiled, and the base turns that answer into the object's active
 * state on creation and on enabling. Where the answer can change later, OnCreate subscribes to an
 * event whose handler runs SetState again. Handlers capture a bare pointer to the component, so
 * the matching OnDestroy removes them by owner. A second group derives straight from
 * engine::Component and sets the active state itself, without the base's test.
 */
#include "menus/conditions/show_element_with_condition.h"

#include "ads/policy/advert_icon_manager.h"
#include "ads/policy/video_behaviour.h"
#include "app/agents/application_initialization.h"
#include "app/agents/social_agent.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/screen.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/game_mode_progression.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "match/rewind/game_state_recorder.h"
#include "match/vehicle_settings_manager.h"
#include "menus/properties/container_of.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/records/level_score_data_manager.h"
#include "services/analytics/exponea_wrapper.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "ui/controls/controls.h"
#include "ui/core/window.h"
#include "ui/input/input_manager.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Core;

namespace {

/// Calls `react` once when the plug-ins finish starting; at once is the caller's business.
template <class Owner>
void OnPluginsReady(Owner* owner, void (Owner::*react)()) {
    // Nothing is hooked when there are no plug-ins or they have already started, and react is not
    // called either. A caller that needs an answer in those cases has to run its own test, as the
    // OnCreate methods using this helper do.
    if (!Core::Plugins || Core::Plugins->IsInitialized())
        return;
    Core::Plugins->Initialized.Add(owner, [owner, react] {
        Core::Plugins->Initialized.RemoveAll(owner);
        (owner->*react)();
    });
}

// OnDestroy methods call this without knowing whether a hook was made or has already removed
// itself, so it has to cope with an owner that has no handler left. The null test covers an app
// running without plug-ins.
void ForgetPlugins(const engine::Component* owner) {
    if (Core::Plugins)
        Core::Plugins->Initialized.RemoveAll(owner);
}

} // namespace

// The base.

void ShowElementWithConditionFullfiled::OnCreate() {
    // This runs the subclass's test, so a subclass must have its properties and references ready
    // before it calls this OnCreate from its own.
    SetState();
}

// Testing again on enabling matters for subclasses that subscribe to nothing, such as
// ShowElementWithCloudAvailable: after creation this is where they pick up a changed answer.
void ShowElementWithConditionFullfiled::OnEnable() {
    SetState();
}

void ShowElementWithConditionFullfiled::SetState() {
    SetState(IsConditionFullfiled());
}

// The comparison lets one component serve both senses. With activeStateWithCondition true the
// object is active while the condition holds; with it false, a condition of false gives false ==
// false, so the object is shown, and a condition of true hides it. A test that answers false
// because a service is absent therefore shows an inverted element.
void ShowElementWithConditionFullfiled::SetState(bool conditionState) {
    Object().SetActive(conditionState == activeStateWithCondition);
}

void ShowElementWithConditionFullfiled::Describe(engine::TypeBuilder<ShowElementWithConditionFullfiled>& type) {
    type.Name("Holdvane.UI.ShowElementWithConditionFullfiled");
    type.Base<engine::Component>();
    type.Field("activeStateWithCondition", &ShowElementWithConditionFullfiled::activeStateWithCondition);
    // SetState is overloaded, so the cast is needed to pick the version without parameters, the
    // one that evaluates the condition itself.
    type.Command("SetState", static_cast<void (ShowElementWithConditionFullfiled::*)()>(
                                 &ShowElementWithConditionFullfiled::SetState));
}

// Stored values.

void ShowElementWithBoolProperty::OnCreate() {
    // The property is fetched before the base's OnCreate because that call already reads it
    // through IsConditionFullfiled. If no data service exists, property stays unset and
    // defaultValue answers instead.
    if (Core::Data)
        property = Core::Data->GetProperty<bool>(propertyName, defaultValue);
    // The handler passes the new value straight on as the condition, so no second read of the
    // property is needed.
    if (property)
        property->ValueChanged.Add(this, [this](const bool& value) { SetState(value); });
    ShowElementWithConditionFullfiled::OnCreate();
}

bool ShowElementWithBoolProperty::IsConditionFullfiled() {
    return property ? property->Value() : defaultValue;
}

void ShowElementWithBoolProperty::Describe(engine::TypeBuilder<ShowElementWithBoolProperty>& type) {
    type.Name("Holdvane.UI.ShowElementWithBoolProperty");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("propertyName", &ShowElementWithBoolProperty::propertyName)
        .Field("defaultValue", &ShowElementWithBoolProperty::defaultValue);
}

void ShowElementWithStringProperty::OnCreate() {
    // Unlike the bool version, this looks in the container that dataContainerKey selects, so two
    // elements with the same propertyName can watch different stored values.
    if (Core::Data)
        property = Core::Data->GetProperty<std::string>(propertyName, std::string(), ContainerOf(dataContainerKey));
    // The new text is not itself a condition, so the handler ignores it and lets
    // IsConditionFullfiled compare the stored value with the wanted one.
    if (property)
        property->ValueChanged.Add(this, [this](const std::string&) { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

bool ShowElementWithStringProperty::IsConditionFullfiled() {
    // A missing property counts as not matching, whatever value is configured; there is no default
    // to fall back on as in ShowElementWithBoolProperty.
    return property && property->Value() == value;
}

void ShowElementWithStringProperty::Describe(engine::TypeBuilder<ShowElementWithStringProperty>& type) {
    type.Name("Holdvane.UI.ShowElementWithStringProperty");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("propertyName", &ShowElementWithStringProperty::propertyName)
        .Field("value", &ShowElementWithStringProperty::value)
        .Field("dataContainerKey", &ShowElementWithStringProperty::dataContainerKey);
}

// Purchases.

void ShowElementWithStoreItemPurchased::OnCreate() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &ShowElementWithStoreItemPurchased::OnPurchased);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithStoreItemPurchased::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

// Reacts to the item itself or to a purchase that the store says unlocks it. For example, if
// itemID is unlocked by a bundle, buying the bundle also sets the condition to true. It is set
// directly, without asking IsItemPurchased again, and an unrelated purchase leaves the element as
// it is.
void ShowElementWithStoreItemPurchased::OnPurchased(const std::string& purchased) {
    if (purchased == itemID || (Core::Store && Core::Store->IsItemUnlockDependent(purchased, itemID)))
        SetState(true);
}

bool ShowElementWithStoreItemPurchased::IsConditionFullfiled() {
    // Without a store the item counts as not purchased.
    return Core::Store && Core::Store->IsItemPurchased(itemID);
}

void ShowElementWithStoreItemPurchased::Describe(engine::TypeBuilder<ShowElementWithStoreItemPurchased>& type) {
    type.Name("Holdvane.UI.ShowElementWithStoreItemPurchased");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("itemID", &ShowElementWithStoreItemPurchased::itemID);
}

void InteractableWithStoreItemPurchased::OnCreate() {
    // The button is looked up before the inherited OnCreate, which ends in the first SetState;
    // SetState(bool) here does nothing while button is null.
    button = GetComponent<Velmoran::UI::Button>();
    ShowElementWithStoreItemPurchased::OnCreate();
}

// Applies the same comparison as the base, but to the button's interactable flag. The object's
// active state is left alone, so the button stays visible when the condition does not match.
void InteractableWithStoreItemPurchased::SetState(bool conditionState) {
    if (button)
        button->SetInteractable(conditionState == activeStateWithCondition);
}

void InteractableWithStoreItemPurchased::Describe(engine::TypeBuilder<InteractableWithStoreItemPurchased>& type) {
    // itemID is not listed here because it is described with the base type named below.
    type.Name("Holdvane.UI.InteractableWithStoreItemPurchased");
    type.Base<ShowElementWithStoreItemPurchased>();
}

void ShowElementWithAds::OnCreate() {
    // Any purchase triggers a new test, whichever item was bought, since the handler ignores the
    // item's name.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, [this](const std::string&) { SetState(); });
    // Owner has to be spelled out: from this the compiler would deduce ShowElementWithAds, but
    // from the member pointer the base class, and the two conflict. The base's OnCreate that
    // follows tests at once, so the element has a state before the plug-ins are ready and is
    // corrected when they start.
    OnPluginsReady<ShowElementWithConditionFullfiled>(this, &ShowElementWithConditionFullfiled::SetState);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithAds::OnDestroy() {
    // Both sources hooked in OnCreate are released here, because the store and the plug-ins can go
    // on raising events after this component has gone.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    ForgetPlugins(this);
}

void ShowElementWithAds::Describe(engine::TypeBuilder<ShowElementWithAds>& type) {
    type.Name("Holdvane.UI.ShowElementWithAds");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithMoreGamesAvailable::Describe(engine::TypeBuilder<ShowElementWithMoreGamesAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithMoreGamesAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

// The next match.

namespace {

// Subscribes owner to one match setting. The handler drops the new value and calls SetState, which
// reads the setting afresh. The settings are shared and not owned by the component, so each
// OnCreate that uses this needs an OnDestroy calling RemoveAll on the same setting.
template <class T, class Value>
void Follow(T* owner, GameplaySetting<Value>& property) {
    property.ValueChanged.Add(owner, [owner](const Value&) { owner->SetState(); });
}

} // namespace

void ShowElementWithLevelGroup::OnCreate() {
    Follow(this, GameplaySettings::LevelGroup);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithLevelGroup::OnDestroy() {
    GameplaySettings::LevelGroup.ValueChanged.RemoveAll(this);
}

bool ShowElementWithLevelGroup::IsConditionFullfiled() {
    return GameplaySettings::LevelGroup.Value() == levelGroup;
}

void ShowElementWithLevelGroup::Describe(engine::TypeBuilder<ShowElementWithLevelGroup>& type) {
    type.Name("Holdvane.UI.ShowElementWithLevelGroup");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("levelGroup", &ShowElementWithLevelGroup::levelGroup);
}

void ShowElementWithDifficulty::OnCreate() {
    Follow(this, GameplaySettings::Difficulty);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithDifficulty::OnDestroy() {
    GameplaySettings::Difficulty.ValueChanged.RemoveAll(this);
}

bool ShowElementWithDifficulty::IsConditionFullfiled() {
    // Matches when the chosen difficulty is among those listed. An empty list matches nothing, so
    // such an element stays hidden, or stays shown when activeStateWithCondition is false.
    return std::find(difficultiesActive.begin(), difficultiesActive.end(), GameplaySettings::Difficulty.Value()) !=
           difficultiesActive.end();
}

void ShowElementWithDifficulty::Describe(engine::TypeBuilder<ShowElementWithDifficulty>& type) {
    type.Name("Holdvane.UI.ShowElementWithDifficulty");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("difficultiesActive", &ShowElementWithDifficulty::difficultiesActive);
}

void ShowElementWithVehicle::OnCreate() {
    ShowElementWithConditionFullfiled::OnCreate();
    Follow(this, GameplaySettings::VehicleType);
}

void ShowElementWithVehicle::OnDestroy() {
    GameplaySettings::VehicleType.ValueChanged.RemoveAll(this);
}

bool ShowElementWithVehicle::IsConditionFullfiled() {
    return vehicleType == GameplaySettings::VehicleType.Value();
}

void ShowElementWithVehicle::Describe(engine::TypeBuilder<ShowElementWithVehicle>& type) {
    type.Name("Holdvane.UI.ShowElementWithVehicle");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("vehicleType", &ShowElementWithVehicle::vehicleType);
}

void ShowElementWithGameplayType::OnCreate() {
    Follow(this, GameplaySettings::GameplayType);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithGameplayType::OnDestroy() {
    GameplaySettings::GameplayType.ValueChanged.RemoveAll(this);
}

bool ShowElementWithGameplayType::IsConditionFullfiled() {
    return GameplaySettings::GameplayType.Value() == gameplayType;
}

void ShowElementWithGameplayType::Describe(engine::TypeBuilder<ShowElementWithGameplayType>& type) {
    type.Name("Holdvane.UI.ShowElementWithGameplayType");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("gameplayType", &ShowElementWithGameplayType::gameplayType);
}

// The app and its devices.

void ShowElementOnState::OnCreate() {
    // The service is looked up anew in OnCreate, OnDestroy and the test instead of being kept, and
    // each place copes with its absence. The two states handed over by the event are ignored; the
    // test asks the service which one is active.
    if (auto states = Core::GetService<Velmoran::States::StateService>())
        states->ActiveStateChanged.Add(this,
                                       [this](Velmoran::States::State*, Velmoran::States::State*) { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementOnState::OnDestroy() {
    if (auto states = Core::GetService<Velmoran::States::StateService>())
        states->ActiveStateChanged.RemoveAll(this);
}

bool ShowElementOnState::IsConditionFullfiled() {
    auto states = Core::GetService<Velmoran::States::StateService>();
    // The order of the checks matters: there may be no service, or a service with no active state,
    // and both must be ruled out before Key is read. Either case counts as not matching.
    return states && states->Active() && states->Active()->Key() == stateKey;
}

void ShowElementOnState::Describe(engine::TypeBuilder<ShowElementOnState>& type) {
    type.Name("Holdvane.UI.ShowElementOnState");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("stateKey", &ShowElementOnState::stateKey);
}

void ShowElementWithPadConnected::OnCreate() {
    // Connecting and disconnecting both lead to the same test of the whole device list. With two
    // devices connected, losing one leaves the list non-empty and the element unchanged; losing
    // the second changes the answer.
    Velmoran::InputManager::DeviceConnected.Add(this, [this](const auto&) { SetState(); });
    Velmoran::InputManager::DeviceDisconnected.Add(this, [this](const auto&) { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithPadConnected::OnDestroy() {
    Velmoran::InputManager::DeviceConnected.RemoveAll(this);
    Velmoran::InputManager::DeviceDisconnected.RemoveAll(this);
}

bool ShowElementWithPadConnected::IsConditionFullfiled() {
    return !Velmoran::InputManager::ConnectedDevices().empty();
}

void ShowElementWithPadConnected::Describe(engine::TypeBuilder<ShowElementWithPadConnected>& type) {
    type.Name("Holdvane.UI.ShowElementWithPadConnected");
    type.Base<ShowElementWithConditionFullfiled>();
}

bool ShowElementWithCloudAvailable::IsConditionFullfiled() {
    // Nothing is subscribed to here, so a container that becomes available later is noticed when
    // the element is next enabled or SetState is called.
    return Core::Data && Core::Data->IsContainerAvailable("Cloud");
}

void ShowElementWithCloudAvailable::Describe(engine::TypeBuilder<ShowElementWithCloudAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithCloudAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithVideoAdAvailable::OnCreate() {
    // The event names an ad and its new availability, but the handler uses neither. It asks again
    // about videoAdKey, so a change to another ad's availability costs a test and leaves the
    // result correct.
    VideoBehaviour::AvailabilityChanged.Add(this, [this](const std::string&, bool) { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithVideoAdAvailable::OnDestroy() {
    VideoBehaviour::AvailabilityChanged.RemoveAll(this);
}

bool ShowElementWithVideoAdAvailable::IsConditionFullfiled() {
    return VideoBehaviour::IsAvailable(videoAdKey);
}

void ShowElementWithVideoAdAvailable::Describe(engine::TypeBuilder<ShowElementWithVideoAdAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithVideoAdAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("videoAdKey", &ShowElementWithVideoAdAvailable::videoAdKey);
}

void ShowElementWithRemoteParameterValue::OnCreate() {
    // Kept for the component's life: every new start of the plug-ins may bring new remote values.
    if (Core::Plugins)
        Core::Plugins->Initialized.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithRemoteParameterValue::OnDestroy() {
    ForgetPlugins(this);
}

bool ShowElementWithRemoteParameterValue::IsConditionFullfiled() {
    // The comparison is exact, so targetValue must be written just as the parameter is delivered.
    return PluginManagerUtil::GetRemoteParameter(paramName) == targetValue;
}

void ShowElementWithRemoteParameterValue::Describe(engine::TypeBuilder<ShowElementWithRemoteParameterValue>& type) {
    type.Name("Holdvane.UI.ShowElementWithRemoteParameterValue");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("paramName", &ShowElementWithRemoteParameterValue::paramName)
        .Field("targetValue", &ShowElementWithRemoteParameterValue::targetValue);
}

void ShowElementInReview::OnCreate() {
    // Waiting depends on whether Core has been initialized, not on the plug-ins' own flag as in
    // OnPluginsReady. The base's OnCreate below tests at once in either case, and the handler
    // repeats the test when the plug-ins start.
    if (!Core::IsInitialized() && Core::Plugins)
        Core::Plugins->Initialized.Add(this, [this] {
            // Removing the handler before the test makes this a single reaction, unlike
            // ShowElementWithRemoteParameterValue, which stays subscribed across later starts.
            Core::Plugins->Initialized.RemoveAll(this);
            SetState();
        });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementInReview::OnDestroy() {
    ForgetPlugins(this);
}

bool ShowElementInReview::IsConditionFullfiled() {
    return RemoteParametersUtility::IsInReview();
}

void ShowElementInReview::Describe(engine::TypeBuilder<ShowElementInReview>& type) {
    type.Name("Holdvane.UI.ShowElementInReview");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithVideoAds::OnCreate() {
    // Inactive parents are included so that the window is found even while it is still closed. Ad
    // availability is then tested afresh just before each showing, instead of on each availability
    // change as ShowElementWithVideoAdAvailable does. Outside a window, the base's tests on
    // creation and enabling remain.
    window = GetComponentInParent<Velmoran::UI::StandardWindow>(engine::Inactive::Include);
    if (window)
        window->WillShow.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithVideoAds::OnDestroy() {
    if (window)
        window->WillShow.RemoveAll(this);
}

bool ShowElementWithVideoAds::IsConditionFullfiled() {
    return VideoBehaviour::IsAvailable(adType);
}

void ShowElementWithVideoAds::Describe(engine::TypeBuilder<ShowElementWithVideoAds>& type) {
    type.Name("Holdvane.UI.ShowElementWithVideoAds");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("adType", &ShowElementWithVideoAds::adType);
}

void ShowElementWithAdIconsAvailable::OnCreate() {
    OnPluginsReady<ShowElementWithConditionFullfiled>(this, &ShowElementWithConditionFullfiled::SetState);
    // While the plug-ins are still starting, the creation-time test is skipped and left to the
    // handler hooked above. If they have started, or there are none, that helper hooks nothing and
    // the test must run here.
    if (!Core::Plugins || Core::Plugins->IsInitialized())
        ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithAdIconsAvailable::OnDestroy() {
    ForgetPlugins(this);
}

bool ShowElementWithAdIconsAvailable::IsConditionFullfiled() {
    // Both parts must hold: icons have to be available, and the configured variant has to suit the
    // screen. The variant is not checked while there are no icons.
    return AdvertIconManager::Instance().IconsAvailable() && AdvertIconManager::ScreenVariantMatch(adScreenVariant);
}

void ShowElementWithAdIconsAvailable::Describe(engine::TypeBuilder<ShowElementWithAdIconsAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithAdIconsAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("adScreenVariant", &ShowElementWithAdIconsAvailable::adScreenVariant);
}

// Stand-alone widgets.

void ShowElementWithAspectRatio::OnEnable() {
    const engine::Vector2 size = engine::Screen::Size();
    // A height of zero gives a ratio of 0 instead of a division by zero. With a positive
    // threshold, that hides a greaterThan element and shows the opposite kind.
    const float ratio = size.y > 0 ? size.x / size.y : 0;
    // Both comparisons are strict. At 1920 by 1080 the ratio is about 1.78, so with a threshold of
    // 1.5 a greaterThan element is shown and the other kind hidden. A ratio exactly equal to the
    // threshold hides both kinds. The screen is measured on enabling, so a later resize has no
    // effect until the next enable.
    Object().SetActive(greaterThan ? ratio > ratioThreshold : ratio < ratioThreshold);
}

void ShowElementWithAspectRatio::Describe(engine::TypeBuilder<ShowElementWithAspectRatio>& type) {
    type.Name("Holdvane.UI.ShowElementWithAspectRatio");
    type.Base<engine::Component>();
    type.Field("ratioThreshold", &ShowElementWithAspectRatio::ratioThreshold)
        .Field("greaterThan", &ShowElementWithAspectRatio::greaterThan);
}

void ShowElementWithRemoteParameter::OnEnable() {
    // There is no subscription here, so a value that arrives while the element is enabled takes
    // effect the next time it is enabled.
    Object().SetActive(RemoteParametersUtility::GetParameter(paramName) == targetValue);
}

void ShowElementWithRemoteParameter::Describe(engine::TypeBuilder<ShowElementWithRemoteParameter>& type) {
    type.Name("Holdvane.UI.ShowElementWithRemoteParameter");
    type.Base<engine::Component>();
    type.Field("paramName", &ShowElementWithRemoteParameter::paramName)
        .Field("targetValue", &ShowElementWithRemoteParameter::targetValue);
}

void ShowElementWithUnlockedNextLevel::OnCreate() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        // Finishing a game and reloading the level data can both change the records the test
        // reads, so both events are followed.
        manager->GameFinished.Add(this, [this] { SetState(); });
        manager->LevelDataReloaded.Add(this, [this] { SetState(); });
    }
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithUnlockedNextLevel::OnDestroy() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        manager->GameFinished.RemoveAll(this);
        manager->LevelDataReloaded.RemoveAll(this);
    }
}

bool ShowElementWithUnlockedNextLevel::IsConditionFullfiled() {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    if (!manager)
        return false;
    const auto& records = manager->CurrentModeScoreData;
    // Looks one past the current level in the records of the current mode. With five records and
    // LevelIndex 3, next is 4 and that record decides; a null record counts as locked. With
    // LevelIndex 4, next is 5, outside the list, so the existence of a following level group
    // decides instead.
    const int next = manager->LevelIndex + 1;
    if (next >= 0 && static_cast<std::size_t>(next) < records.size())
        return records[static_cast<std::size_t>(next)] &&
               records[static_cast<std::size_t>(next)]->LevelState != Scoring::LevelState::Locked;
    return GameManager::HasNextLevelGroup();
}

void ShowElementWithUnlockedNextLevel::Describe(engine::TypeBuilder<ShowElementWithUnlockedNextLevel>& type) {
    type.Name("Holdvane.UI.ShowElementWithUnlockedNextLevel");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithNextLevelAvailable::OnCreate() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithNextLevelAvailable::OnDestroy() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
}

bool ShowElementWithNextLevelAvailable::IsConditionFullfiled() {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    if (!manager)
        return false;
    // Unlike ShowElementWithUnlockedNextLevel, this asks whether a next level exists in the chosen
    // group's list and pays no attention to whether it is locked. With six levels, LevelIndex 4
    // gives next 5 and the answer is true; LevelIndex 5 gives 6 and falls through to the question
    // about groups.
    const auto& levels = LevelDataManager::Instance().GetLevelList(GameplaySettings::LevelGroup.Value());
    const int next = manager->LevelIndex + 1;
    if (next >= 0 && static_cast<std::size_t>(next) < levels.size())
        return true;
    // Past the last group the next configured group is played, which the match would move to: answered as such
    // without moving the chosen group.
    return GameManager::HasNextLevelGroup() || !LevelGroups::GetAllIDs().empty();
}

void ShowElementWithNextLevelAvailable::Describe(engine::TypeBuilder<ShowElementWithNextLevelAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithNextLevelAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

bool ShowElementWithGamemode::IsConditionFullfiled() {
    const auto manager = GameRulesManager::Instance();
    // The game mode is asked for only after a rules manager with current rules has been found.
    // Before a match has set its rules the condition is false.
    return manager && manager->CurrentRules && GameRules::GetGameModeType() == gameplayType;
}

void ShowElementWithGamemode::Describe(engine::TypeBuilder<ShowElementWithGamemode>& type) {
    type.Name("Holdvane.UI.ShowElementWithGamemode");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("gameplayType", &ShowElementWithGamemode::gameplayType);
}

bool ShowElementInSandboxMode::IsConditionFullfiled() {
    const auto group = LevelGroups::GetItem(GameplaySettings::LevelGroup.Value());
    // A chosen group that cannot be found counts as not being a sandbox.
    return group && group->parameters.isSandbox;
}

void ShowElementInSandboxMode::Describe(engine::TypeBuilder<ShowElementInSandboxMode>& type) {
    type.Name("Holdvane.UI.ShowElementInSandboxMode");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithFacebookLiked::OnCreate() {
    // The test is repeated once the application is initialized, as well as when the like is
    // registered, because the answer also depends on whether the reward is enabled.
    ApplicationInitialization::InitializedEvent.Add(this, [this] { SetState(); });
    SocialAgent::FacebookLiked.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithFacebookLiked::OnDestroy() {
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    SocialAgent::FacebookLiked.RemoveAll(this);
}

bool ShowElementWithFacebookLiked::IsConditionFullfiled() {
    // The condition also holds when the reward is switched off, whether or not the page was liked.
    // It is false in one case: the reward is enabled and the like is still outstanding. An element
    // meant for that case needs activeStateWithCondition set to false.
    return !SocialAgent::IsFacebookBribeEnabled() || SocialAgent::IsFacebookLiked();
}

void ShowElementWithFacebookLiked::Describe(engine::TypeBuilder<ShowElementWithFacebookLiked>& type) {
    type.Name("Holdvane.UI.ShowElementWithFacebookLiked");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithTwitterFollowed::OnCreate() {
    // The remote switch of the reward is known once the plug-ins have started.
    if (Core::Plugins)
        Core::Plugins->Initialized.Add(this, [this] { SetState(); });
    SocialAgent::TwitterFollowed.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithTwitterFollowed::OnDestroy() {
    if (Core::Plugins)
        Core::Plugins->Initialized.RemoveAll(this);
    SocialAgent::TwitterFollowed.RemoveAll(this);
}

bool ShowElementWithTwitterFollowed::IsConditionFullfiled() {
    // Follows the same rule as the Facebook test: with the reward switched off the condition holds
    // even if nobody has followed.
    return !SocialAgent::IsTwitterBribeEnabled() || SocialAgent::IsTwitterFollowed();
}

void ShowElementWithTwitterFollowed::Describe(engine::TypeBuilder<ShowElementWithTwitterFollowed>& type) {
    type.Name("Holdvane.UI.ShowElementWithTwitterFollowed");
    type.Base<ShowElementWithConditionFullfiled>();
}

void ShowElementWithCarsOwned::OnCreate() {
    // Creation just subscribes; the first Check comes from OnEnable. The subscription lasts until
    // OnDestroy, so an unlocked car can bring back an element that Check has hidden.
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo&) { Check(); });
}

void ShowElementWithCarsOwned::OnEnable() {
    Check();
}

void ShowElementWithCarsOwned::OnDestroy() {
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
}

void ShowElementWithCarsOwned::Check() {
    const ExponeaImplementation::ExponeaWrapper* analytics = ExponeaImplementation::ExponeaWrapper::Instance();
    const int owned = analytics ? analytics->GetCarCount() : 0;
    // The object is active when setTo differs from owning more than cars. With cars 3 and setTo
    // true, owning 3 shows it (3 < 3 is false) and owning 4 hides it; setTo false reverses both.
    // Without analytics the count is taken as 0.
    Object().SetActive(setTo != (cars < owned));
}

void ShowElementWithCarsOwned::Describe(engine::TypeBuilder<ShowElementWithCarsOwned>& type) {
    type.Name("Holdvane.UI.ShowElementWithCarsOwned");
    type.Base<engine::Component>();
    type.Field("setTo", &ShowElementWithCarsOwned::setTo).Field("cars", &ShowElementWithCarsOwned::cars);
}

void ShowElementWithGameModeUnlocked::OnCreate() {
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo&) { Check(); });
}

void ShowElementWithGameModeUnlocked::OnEnable() {
    Check();
}

void ShowElementWithGameModeUnlocked::OnDestroy() {
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
}

void ShowElementWithGameModeUnlocked::Check() {
    // Without a progression object the active state is left untouched. Otherwise, setTo true shows
    // the object once the mode is unlocked (false != true) and hides it while locked; setTo false
    // does the reverse.
    if (const GameModeProgression* progression = GameModeProgression::Instance())
        Object().SetActive(progression->IsModeLocked(type) != setTo);
}

void ShowElementWithGameModeUnlocked::Describe(engine::TypeBuilder<ShowElementWithGameModeUnlocked>& type) {
    type.Name("Holdvane.UI.ShowElementWithGameModeUnlocked");
    type.Base<engine::Component>();
    // The builder parameter is also called type and hides the field here, so the field is reached
    // through its qualified name.
    type.Field("type", &ShowElementWithGameModeUnlocked::type).Field("setTo", &ShowElementWithGameModeUnlocked::setTo);
}

void DisableObjectInMode::OnCreate() {
    Check();
}

void DisableObjectInMode::OnEnable() {
    Check();
}

void DisableObjectInMode::Check() {
    // This works one way: it switches the object off when the chosen level group is listed and
    // does nothing otherwise, so it does not undo an earlier switch-off. Running on enabling too
    // means that activating the object again in a listed group turns it straight back off.
    if (std::find(levelGroup.begin(), levelGroup.end(), GameplaySettings::LevelGroup.Value()) != levelGroup.end())
        Object().SetActive(false);
}

void DisableObjectInMode::Describe(engine::TypeBuilder<DisableObjectInMode>& type) {
    type.Name("Holdvane.DisableObjectInMode");
    type.Base<engine::Component>();
    type.Field("levelGroup", &DisableObjectInMode::levelGroup);
}

void EnableObjectForVehicle::OnCreate() {
    const bool listed =
        std::find(vehicles.begin(), vehicles.end(), GameplaySettings::VehicleType.Value()) != vehicles.end();
    // With disableForSelected false the object is active for the listed vehicles; with it true,
    // for those not listed. An empty list therefore hides it in the first case and shows it in the
    // second. The choice is made on creation and does not follow later vehicle changes.
    Object().SetActive(listed != disableForSelected);
}

void EnableObjectForVehicle::Describe(engine::TypeBuilder<EnableObjectForVehicle>& type) {
    type.Name("Holdvane.EnableObjectForVehicle");
    type.Base<engine::Component>();
    type.Field("vehicles", &EnableObjectForVehicle::vehicles)
        .Field("disableForSelected", &EnableObjectForVehicle::disableForSelected);
}

// The match's views and recorder.

bool ShowElementInCabinView::IsConditionFullfiled() {
    // Two things must hold together: the current vehicle uses mirrors, and the camera is the cabin
    // one. Either can change alone, which is why OnCreate follows both the camera and the loading
    // of a vehicle.
    return VehicleSettingsManager::Instance().CurrentVehicleSettings.CameraSettings.UseMirrors &&
           CameraSettingsManager::Instance().CurrentCamType() == CameraSettingsManager::CameraType::Cabin;
}

void ShowElementInCabinView::OnCreate() {
    CameraSettingsManager::Instance().CameraPositionChanged.Add(this, [this] { SetState(); });
    if (const auto match = GameManager::Instance()) {
        match->VehicleLoaded.Add(this, [this] { SetState(); });
        // Remembers that the subscription was really made, since there may have been no match
        // manager at creation. OnDestroy then looks the manager up again, because it may have gone
        // in the meantime.
        followingVehicle = true;
    }
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementInCabinView::OnDestroy() {
    CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
    if (followingVehicle)
        if (const auto match = GameManager::Instance())
            match->VehicleLoaded.RemoveAll(this);
}

void ShowElementInCabinView::Describe(engine::TypeBuilder<ShowElementInCabinView>& type) {
    type.Name("Holdvane.UI.ShowElementInCabinView");
    type.Base<ShowElementWithConditionFullfiled>();
}

bool ShowElementWithGameRecorder::IsConditionFullfiled() {
    // Needs both an existing recorder and recording switched on. Since neither is fixed while the
    // element lives, OnCreate has the test repeated after each level load.
    return GameStateRecorder::Instance() && GameStateRecorder::RecordingEnabled();
}

void ShowElementWithGameRecorder::OnCreate() {
    if (const auto match = GameManager::Instance()) {
        match->LevelLoaded.Add(this, [this] { SetState(); });
        followingLevel = true;
    }
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithGameRecorder::OnDestroy() {
    if (followingLevel)
        if (const auto match = GameManager::Instance())
            match->LevelLoaded.RemoveAll(this);
}

void ShowElementWithGameRecorder::Describe(engine::TypeBuilder<ShowElementWithGameRecorder>& type) {
    type.Name("Holdvane.UI.ShowElementWithGameRecorder");
    type.Base<ShowElementWithConditionFullfiled>();
}

bool ShowElementWithGameRecorderState::IsConditionFullfiled() {
    const auto recorder = GameStateRecorder::Instance();
    // recorderState is cast to the enum unchecked, so the configured value has to match one of the
    // recorder's states.
    const auto wanted = static_cast<GameStateRecorder::RecorderState>(recorderState);
    // With no recorder, or with recording disabled, the recorder is treated as idle. An element
    // waiting for Idle then matches, and one waiting for another state does not.
    if (!recorder || !GameStateRecorder::RecordingEnabled())
        return wanted == GameStateRecorder::RecorderState::Idle;
    return recorder->State() == wanted;
}

void ShowElementWithGameRecorderState::OnCreate() {
    const auto recorder = GameStateRecorder::Instance();
    // With nothing to follow, the element is settled once here and no subscription is made;
    // followed stays empty, which tells OnDestroy there is nothing to remove.
    if (!recorder || !GameStateRecorder::RecordingEnabled()) {
        SetState();
        return;
    }
    // The first test is left to the enable that follows.
    recorder->StateChanged.Add(this, [this](GameStateRecorder::RecorderState) { SetState(); });
    followed = engine::Ref<engine::Component>(recorder.Get());
}

void ShowElementWithGameRecorderState::OnDestroy() {
    if (const auto recorder = GameStateRecorder::Instance(); recorder && followed)
        recorder->StateChanged.RemoveAll(this);
}

void ShowElementWithGameRecorderState::Describe(engine::TypeBuilder<ShowElementWithGameRecorderState>& type) {
    type.Name("Holdvane.UI.ShowElementWithGameRecorderState");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("recorderState", &ShowElementWithGameRecorderState::recorderState);
}

// The platform's services.

namespace {

// Returns a plain pointer that does not own the service. The callers test it for null, use it at
// once and do not keep it.
Velmoran::TestPlugins::TestPluginsService* PlatformPlugins() {
    return Core::GetService<Velmoran::TestPlugins::TestPluginsService>().get();
}

} // namespace

bool ShowElementWithGameCenterAvailable::IsConditionFullfiled() {
    auto* plugins = PlatformPlugins();
    return plugins && plugins->GameServices().IsAvailable();
}

void ShowElementWithGameCenterAvailable::OnCreate() {
    OnPluginsReady<ShowElementWithConditionFullfiled>(this, &ShowElementWithConditionFullfiled::SetState);
    // Tests immediately even if the plug-ins are not ready, so the element may first take the
    // state for an unavailable service and change when they start.
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithGameCenterAvailable::OnDestroy() {
    ForgetPlugins(this);
}

void ShowElementWithGameCenterAvailable::Describe(engine::TypeBuilder<ShowElementWithGameCenterAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithGameCenterAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

bool ShowElementWithRateThisAppAvailable::IsConditionFullfiled() {
    auto* plugins = PlatformPlugins();
    return plugins && plugins->Social().rating.IsAvailable();
}

void ShowElementWithRateThisAppAvailable::OnCreate() {
    // Readiness is read before the helper is called and decides which path runs. If the plug-ins
    // have started, the test runs now; if they are still starting, the hooked handler runs it
    // later. With no plug-ins at all, creation neither hooks nor tests.
    const bool ready = Core::Plugins && Core::Plugins->IsInitialized();
    OnPluginsReady<ShowElementWithConditionFullfiled>(this, &ShowElementWithConditionFullfiled::SetState);
    if (ready)
        ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithRateThisAppAvailable::OnDestroy() {
    ForgetPlugins(this);
}

void ShowElementWithRateThisAppAvailable::Describe(engine::TypeBuilder<ShowElementWithRateThisAppAvailable>& type) {
    type.Name("Holdvane.UI.ShowElementWithRateThisAppAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

// The daily challenge.

void ShowElementWithDailyChallenge::Refresh() {
    try {
        // The question is answered before SetActive is called, so if it throws, the active state
        // has not been touched.
        Object().SetActive(DailyChallengeLoopHandler::IsDailyChallengeActive());
    } catch (...) {
        // The element keeps what it showed, and says nothing: it is a badge, not a report.
    }
}

void ShowElementWithDailyChallenge::OnCreate() {
    // Inactive parents are searched as well, so a closed window is found. Its WillShow then
    // refreshes the element at each opening, even when Refresh had earlier switched the element
    // off. Without a window, OnEnable is what remains.
    window = GetComponentInParent<Velmoran::UI::Window>(engine::Inactive::Include);
    if (window)
        window->WillShow.Add(this, &ShowElementWithDailyChallenge::Refresh);
}

void ShowElementWithDailyChallenge::OnEnable() {
    Refresh();
}

void ShowElementWithDailyChallenge::OnDestroy() {
    if (window)
        window->WillShow.RemoveAll(this);
}

void ShowElementWithDailyChallenge::Describe(engine::TypeBuilder<ShowElementWithDailyChallenge>& type) {
    type.Name("Holdvane.UI.ShowElementWithDailyChallenge");
    type.Base<engine::Component>();
}

} // namespace holdvane
