/*
 * Feeds labels with values kept elsewhere: counts, balances, remote values, match settings,
 * required cars, the local player's place and the time left. Currency and remote values go through
 * DisplayItemCount::SetCount, which can animate the change; the other displays write to their
 * label or text themselves. Displays that follow an event read their source anew in one refresh
 * method, called by hand once and then by each event. Subscriptions are registered under `this`
 * and dropped by RemoveAll in the matching teardown method, so no event keeps a handler that
 * points to a destroyed display.
 */
#include "menus/labels/display_item_count.h"

#include "app/agents/application_initialization.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/localization/localization_config_node.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/game_mode_progression.h"
#include "hud/placement.h"
#include "match/game_mode_type.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

using Velmoran::Core;

// The animated number.

void DisplayItemCount::OnCreate() {
    if (!label)
        label = GetComponent<Velmoran::UI::Label>();
    // The resting scale is read once, before any pulse. Reading the live scale in SetCount instead
    // would let a pulse that starts during another take the enlarged size as its base, and the
    // label would drift.
    if (label)
        baseTextScale = label->GetTransform().LocalScale();
    // The search includes inactive parents, since the surrounding panel may still be hidden when
    // this component is created. What is kept is the rect of the group's object, which Write needs
    // for its rebuild.
    if (const engine::Ref<engine::LayoutGroup> group =
            GetComponentInParent<engine::LayoutGroup>(engine::Inactive::Include))
        layoutGroup = group->GetComponent<engine::RectTransform>();
}

void DisplayItemCount::OnEnable() {
    // Catches up with a count that SetCount stored while the display was disabled or hidden.
    Write(count);
    // The language decides how digits are grouped.
    if (Core::Localization)
        Core::Localization->LanguageChanged.Add(this, [this](const auto&) { Write(count); });
}

void DisplayItemCount::OnDisable() {
    if (Core::Localization)
        Core::Localization->LanguageChanged.RemoveAll(this);
}

// While the display is disabled or its object is hidden, the value is only stored and the next
// OnEnable writes it. When it animates, two routines run side by side, one for the scale and one
// for the digits.
void DisplayItemCount::SetCount(std::int32_t value) {
    if (IsActiveAndEnabled() && animate && Object().ActiveInHierarchy()) {
        // A rising count swells the label and a falling one shrinks it by the inverse: with a
        // scaleFactor of 1.25, going from 10 to 15 scales x and y by 1.25, going from 15 to 10 by
        // 0.8.
        const float factor = count < value ? scaleFactor : 1.f / scaleFactor;
        const engine::Vector3 from = baseTextScale;
        const engine::Vector3 to{from.x * factor, from.y * factor, from.z};
        // The rise is taken off the hold, so the pulse lasts baseAnimationtime in total and ends
        // about when CountTo does.
        StartRoutine(Pulse(from, to, baseAnimationtime - RiseTime));
        // Must come before `count` is overwritten, because the routine needs the old number as its
        // starting point; it keeps its own copies of both.
        StartRoutine(CountTo(count, value));
    }
    count = value;
}

void DisplayItemCount::Write(std::int32_t value) {
    if (!label)
        return;
    if (layoutGroup)
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*layoutGroup);
    // Grouping depends on the language, so the digits are formatted on each write and not cached;
    // the LanguageChanged handler relies on this.
    const std::string text = Velmoran::TextUtils::NumberFormat(value);
    if (displayFormat.empty())
        label->SetTextDirectly(text);
    else
        label->SetText(displayFormat, {text});
}

// Moves the label towards `to` during RiseTime, waits for holdTime, then returns to `from` in one
// step. A holdTime of zero or less skips the wait but not the rise.
engine::Routine DisplayItemCount::Pulse(engine::Vector3 from, engine::Vector3 to, float holdTime) {
    const double start = engine::Time::PreciseUnscaledNow();
    double elapsed = 0;
    while (elapsed < RiseTime) {
        if (label) {
            // The blend starts from the live scale, not from `from`, so the steps compound and the
            // label nears its target faster than linearly. Going from 1 to 1.2, a frame at t = 0.5
            // gives 1.1 and a next one at t = 0.75 gives 1.175.
            const engine::Vector3 current = label->GetTransform().LocalScale();
            const float t = std::clamp(static_cast<float>(elapsed) / RiseTime, 0.f, 1.f);
            label->GetTransform().SetLocalScale(current + (to - current) * t);
        }
        elapsed = engine::Time::PreciseUnscaledNow() - start;
        co_await engine::NextFrame();
    }
    while (elapsed < RiseTime + holdTime) {
        elapsed = engine::Time::PreciseUnscaledNow() - start;
        co_await engine::NextFrame();
    }
    // Sets the exact resting scale, whatever the last blended step left behind.
    if (label)
        label->GetTransform().SetLocalScale(from);
}

// Runs the shown number from `from` to `to` in whole steps without touching `count`, which
// SetCount has already moved to the target.
engine::Routine DisplayItemCount::CountTo(std::int32_t from, std::int32_t to) {
    const double start = engine::Time::PreciseUnscaledNow();
    double elapsed = 0;
    float current = static_cast<float>(from);
    bool first = true;
    // The `first` flag forces one pass even with a baseAnimationtime of 0; t is then 1, which also
    // avoids dividing by zero, and the target is written straight away.
    while (first || elapsed < baseAnimationtime) {
        first = false;
        const float t =
            baseAnimationtime > 0 ? std::clamp(static_cast<float>(elapsed) / baseAnimationtime, 0.f, 1.f) : 1.f;
        // Each frame covers the share t of what is still missing, and the cast cuts off the
        // fraction. From 0 to 100, frames at t = 0.25 and 0.5 show 25 and then 62, since 25 + 75 *
        // 0.5 = 62.5.
        current = static_cast<float>(static_cast<std::int32_t>(current + (static_cast<float>(to) - current) * t));
        elapsed = engine::Time::PreciseUnscaledNow() - start;
        Write(static_cast<std::int32_t>(current));
        co_await engine::NextFrame();
    }
    // The loop may stop short of the target through truncation, and a float holds every whole
    // number only up to 16777216. This last write uses the integer itself, so the final number is
    // exact.
    Write(to);
}

// The field names are plain strings, so renaming a member in C++ does not change the name
// registered here.
void DisplayItemCount::Describe(engine::TypeBuilder<DisplayItemCount>& type) {
    type.Name("Holdvane.DisplayItemCount");
    type.Base<engine::Component>();
    type.Field("label", &DisplayItemCount::label)
        .Field("animate", &DisplayItemCount::animate)
        .Field("baseAnimationtime", &DisplayItemCount::baseAnimationtime)
        .Field("scaleFactor", &DisplayItemCount::scaleFactor)
        .Field("displayFormat", &DisplayItemCount::displayFormat)
        .Field("count", &DisplayItemCount::count);
}

// Currency.

void DisplayCurrencyCount::OnStart() {
    // An ID set beforehand wins; only an empty one is replaced by the store's default currency.
    if (currencyID.empty() && Core::Store)
        currencyID = Core::Store->DefaultCurrency();
    if (Core::Store) {
        // The event's currency and amount are ignored; SetFont asks the store again for its own
        // currency, so a change to another one merely repeats the current balance.
        Core::Store->CurrencyCountChanged.Add(this, [this](const std::string&, std::int64_t) { SetFont(); });
        Core::Store->StoreInitializationSuccess.Add(this, &DisplayCurrencyCount::SetFont);
    }
    // Once the game's agents are up the balance is read; the wait is over after that one call.
    holdvane::ApplicationInitialization::InitializedEvent.Add(this, [this] {
        holdvane::ApplicationInitialization::InitializedEvent.RemoveAll(this);
        SetFont();
    });
    SetFont();
}

void DisplayCurrencyCount::OnDestroy() {
    holdvane::ApplicationInitialization::InitializedEvent.RemoveAll(this);
    if (Core::Store) {
        Core::Store->CurrencyCountChanged.RemoveAll(this);
        Core::Store->StoreInitializationSuccess.RemoveAll(this);
    }
}

void DisplayCurrencyCount::SetFont() {
    // Until the agents are up this returns without touching the display, so the direct call at the
    // end of OnStart may do nothing and the InitializedEvent handler makes up for it.
    if (!countDisplay || !Core::Store || currencyID.empty() || !holdvane::ApplicationInitialization::IsInitialized())
        return;
    countDisplay->SetCount(static_cast<std::int32_t>(Core::Store->GetCurrencyCount(currencyID)));
}

void DisplayCurrencyCount::Describe(engine::TypeBuilder<DisplayCurrencyCount>& type) {
    type.Name("Holdvane.DisplayCurrencyCount");
    type.Base<engine::Component>();
    type.Field("countDisplay", &DisplayCurrencyCount::countDisplay)
        .Field("currencyID", &DisplayCurrencyCount::currencyID);
    type.Command("SetFont", &DisplayCurrencyCount::SetFont);
}

// Remote parameter.

void DisplayRemoteParamInt::OnStart() {
    // Remote values may arrive after the start: read again when the agents are up and on every refresh.
    holdvane::ApplicationInitialization::InitializedEvent.Add(this, &DisplayRemoteParamInt::SetFont);
    // Both subscriptions stay until destruction, as a refresh can come more than once.
    holdvane::ApplicationInitialization::Refresh.Add(this, &DisplayRemoteParamInt::SetFont);
    SetFont();
}

void DisplayRemoteParamInt::OnDestroy() {
    holdvane::ApplicationInitialization::InitializedEvent.RemoveAll(this);
    holdvane::ApplicationInitialization::Refresh.RemoveAll(this);
}

void DisplayRemoteParamInt::SetFont() {
    if (countDisplay && holdvane::ApplicationInitialization::IsInitialized())
        countDisplay->SetCount(PluginManagerUtil::GetRemoteParameterInt(std::string_view(paramName), 0));
}

void DisplayRemoteParamInt::Describe(engine::TypeBuilder<DisplayRemoteParamInt>& type) {
    type.Name("Holdvane.DisplayRemoteParamInt");
    type.Base<engine::Component>();
    type.Field("countDisplay", &DisplayRemoteParamInt::countDisplay)
        .Field("paramName", &DisplayRemoteParamInt::paramName);
    type.Command("SetFont", &DisplayRemoteParamInt::SetFont);
}

// Settings of the next match.

namespace {

// Maps the enumerator to the shared setting object, which the caller must not delete. There is no
// default case, so a compiler can warn about a new enumerator left out here; a value outside the
// list yields null.
GameplaySetting<std::string>* SettingOf(DisplayPropertyTypes type) {
    switch (type) {
    case DisplayPropertyTypes::LevelName: return &GameplaySettings::LevelName;
    case DisplayPropertyTypes::LevelGroup: return &GameplaySettings::LevelGroup;
    case DisplayPropertyTypes::Scenery: return &GameplaySettings::SceneryName;
    case DisplayPropertyTypes::Difficulty: return &GameplaySettings::Difficulty;
    case DisplayPropertyTypes::VehicleType: return &GameplaySettings::VehicleType;
    }
    return nullptr;
}

} // namespace

void DisplayPropertyValue::OnStart() {
    instance = SettingOf(propertyType);
    if (instance && !label)
        label = GetComponent<Velmoran::UI::Label>();
    // Without a setting or a label there is nothing to show, so the component switches itself off
    // before it subscribes to anything.
    if (!instance || !label) {
        SetEnabled(false);
        return;
    }
    instance->ValueChanged.Add(this, [this](const std::string&) { SetFont(); });
    holdvane::ApplicationInitialization::InitializedEvent.Add(this, [this] {
        holdvane::ApplicationInitialization::InitializedEvent.RemoveAll(this);
        SetFont();
    });
    SetFont();
}

void DisplayPropertyValue::OnDestroy() {
    // `instance` is still null if OnStart never ran or found no setting.
    if (instance)
        instance->ValueChanged.RemoveAll(this);
    holdvane::ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

// Unlike the currency and remote displays, this does not wait for the agents: the label shows the
// current setting at once and is written again when they are up.
void DisplayPropertyValue::SetFont() {
    if (instance && label)
        label->SetTextDirectly(instance->Value());
}

void DisplayPropertyValue::Describe(engine::TypeBuilder<DisplayPropertyValue>& type) {
    type.Name("Holdvane.DisplayPropertyValue");
    type.Base<engine::Component>();
    type.Field("propertyType", &DisplayPropertyValue::propertyType).Field("label", &DisplayPropertyValue::label);
}

void Describe(engine::TypeBuilder<DisplayPropertyTypes>& type) {
    type.Name("Holdvane.DisplayPropertyTypes");
    type.Value("LevelName", DisplayPropertyTypes::LevelName)
        .Value("LevelGroup", DisplayPropertyTypes::LevelGroup)
        .Value("Scenery", DisplayPropertyTypes::Scenery)
        .Value("Difficulty", DisplayPropertyTypes::Difficulty)
        .Value("VehicleType", DisplayPropertyTypes::VehicleType);
}

// A fixed number.

void DisplayFormatedNumber::OnCreate() {
    if (!label)
        label = GetComponent<Velmoran::UI::Label>();
    if (!label)
        return;
    const std::string text = Velmoran::TextUtils::NumberFormat(number, format);
    // As a parameter, the number fills slot 0 of the label's own text; otherwise it replaces the
    // whole text.
    if (asParameter)
        label->SetParameter(0, text);
    else
        label->SetTextDirectly(text);
}

void DisplayFormatedNumber::Describe(engine::TypeBuilder<DisplayFormatedNumber>& type) {
    type.Name("Holdvane.UI.DisplayFormatedNumber");
    type.Base<engine::Component>();
    type.Field("label", &DisplayFormatedNumber::label)
        .Field("asParameter", &DisplayFormatedNumber::asParameter)
        .Field("number", &DisplayFormatedNumber::number)
        .Field("format", &DisplayFormatedNumber::format);
}

// Cars needed for a mode.

void DisplayGameModeCarRequiredText::OnCreate() {
    // Subscribed from creation to destruction and not just while enabled, so an unlock that
    // happens while the text is hidden is not missed.
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo&) { Refresh(); });
}

void DisplayGameModeCarRequiredText::OnEnable() {
    Refresh();
}

void DisplayGameModeCarRequiredText::OnDestroy() {
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
}

void DisplayGameModeCarRequiredText::Refresh() {
    // While no progression exists the label keeps its text, and the next enable or unlock tries
    // again.
    if (const GameModeProgression* progression = GameModeProgression::Instance(); progression && label)
        label->SetTextDirectly(progression->GetRequiredText(type));
}

void DisplayGameModeCarRequiredText::Describe(engine::TypeBuilder<DisplayGameModeCarRequiredText>& type) {
    type.Name("Holdvane.UI.DisplayGameModeCarRequiredText");
    type.Base<engine::Component>();
    type.Field("type", &DisplayGameModeCarRequiredText::type).Field("label", &DisplayGameModeCarRequiredText::label);
}

// The local player's place.

void CurrentPlacementText::OnEnable() {
    if (!text)
        return;
    // The event reports changes only, so a place already held is shown here first. There may be no
    // local player yet; the first change then fills the text.
    if (const auto local = MultiplayerInitVoxel::GetLocalEntity())
        Show(*local);
    Placement::PlacementChanged.Add(this, &CurrentPlacementText::OnPlacementChanged);
}

void CurrentPlacementText::OnDisable() {
    Placement::PlacementChanged.RemoveAll(this);
}

void CurrentPlacementText::OnPlacementChanged(PlayerEntity& entity, int) {
    // The event is raised for other players too. The place is read from the entity and not from
    // the int argument, so the entity must already hold its new place when the event fires.
    if (text && entity.IsLocalPlayer())
        Show(entity);
}

void CurrentPlacementText::Show(const PlayerEntity& entity) {
    text->SetText(fmt::format("#{}", entity.RoomPlacement()));
}

void CurrentPlacementText::Describe(engine::TypeBuilder<CurrentPlacementText>& type) {
    type.Name("CurrentPlacementText");
    type.Base<engine::Component>();
    type.Field("text", &CurrentPlacementText::text);
}

// Time left.

std::string DisplayTimeLeftFromProperty::FormatTimeLeft(std::int64_t seconds) {
    // Whole days are dropped and hours are not padded: 90061 seconds leave 3661 of the day, shown
    // as "1:01:01". Expects a non-negative number, which OnFrame ensures.
    const std::int64_t ofDay = seconds % 86400;
    return fmt::format("{}:{:02}:{:02}", ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
}

void DisplayTimeLeftFromProperty::OnCreate() {
    // With no stored end time the default is the moment of creation, so the countdown counts as
    // over from the start.
    if (Core::Data)
        endOfferTime = Core::Data->GetProperty<engine::DateTime>(endTimePropertyKey, engine::DateTime::Now());
}

void DisplayTimeLeftFromProperty::OnFrame() {
    if (!endOfferTime || !timeLabel)
        return;
    const engine::DateTime now = engine::DateTime::Now();
    // Once the end has passed, the label keeps the last text written. The end time is read anew
    // each frame, so moving it into the future starts the countdown again.
    if (now > endOfferTime->Value())
        return;
    // Part seconds are cut off: with 59.9 seconds left the label shows "0:00:59".
    const auto left = (endOfferTime->Value() - now).ticks / engine::TimeSpan::ticksPerSecond;
    const std::string text = FormatTimeLeft(left);
    if (asParameter)
        timeLabel->SetParameter(0, text);
    else
        timeLabel->SetTextDirectly(text);
}

void DisplayTimeLeftFromProperty::Describe(engine::TypeBuilder<DisplayTimeLeftFromProperty>& type) {
    type.Name("Holdvane.UI.DisplayTimeLeftFromProperty");
    type.Base<engine::Component>();
    type.Field("endTimePropertyKey", &DisplayTimeLeftFromProperty::endTimePropertyKey)
        .Field("timeLabel", &DisplayTimeLeftFromProperty::timeLabel)
        .Field("asParameter", &DisplayTimeLeftFromProperty::asParameter);
}

} // namespace holdvane
