/*
 * Runs a bar along a curve and turns the point where it stops into a currency payout. SetReward
 * stores the bonus and starts the movement; the frame callback then advances curve time, and Run
 * publishes the fill, the bonus and the multiplier through events. Claim freezes the bar and shows
 * a video, whose result either pays for the frozen value or sets the bar moving again. The lookup
 * from value to multiplier relies on Thresholds being in ascending order of point, which
 * RebuildThresholds establishes while it builds the markers. The markers keep their own active and
 * granted flags and announce changes to them.
 */
#include "progression/live/battle_reward_multiplier.h"

#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "garage/cars/currency_helper.h"
#include "store/store_service_interface.h"

#include <algorithm>

namespace holdvane {

std::string MultiplierText(float multiplier) {
    return engine::FormatNumber(multiplier) + "x";
}

std::int32_t BattleRewardMultiplier::Threshold::CalculateReward(std::int32_t reward) const {
    // With a multiplier of 1.5, a reward of 1001 gives 1501.5 and pays 1502, while 1003 gives
    // 1504.5 and pays 1504.
    return engine::ToInt(engine::Round(multiplier * static_cast<float>(reward)));
}

void BattleRewardMultiplier::Threshold::Describe(engine::TypeBuilder<Threshold>& type) {
    type.Name("holdvane.BattleRewardMultiplier.Threshold");
    type.Field("point", &Threshold::point);
    type.Field("multiplier", &Threshold::multiplier);
}

void BattleRewardMultiplier::OnCreate() {
    // The casts give every entry the type Event*, without which the braced list would mix pointer
    // types and not compile.
    for (Velmoran::Events::Event* event :
         {&Reset, &RewardSet, &RewardGranted, &MaxReward, &RewardDeclined,
          static_cast<Velmoran::Events::Event*>(&FillValue), static_cast<Velmoran::Events::Event*>(&BaseRewardValue),
          static_cast<Velmoran::Events::Event*>(&BaseRewardValueString),
          static_cast<Velmoran::Events::Event*>(&RewardValue),
          static_cast<Velmoran::Events::Event*>(&RewardValueString),
          static_cast<Velmoran::Events::Event*>(&MultiplierValue),
          static_cast<Velmoran::Events::Event*>(&MultiplierValueString)})
        event->Initialize();
}

void BattleRewardMultiplier::OnStart() {
    // The lower limit has to come before the division below: a Duration of 0 becomes 0.01 and
    // gives a speed of 100, while the default of 2 gives 0.5.
    Duration = std::max(Duration, 0.01f);
    initialized = true;
    speed = 1.f / Duration;
    for (const auto& marker : ThresholdObjects)
        if (marker)
            marker->CurrentValue(value);
}

void BattleRewardMultiplier::OnEnable() {
    ResetStates();
}

void BattleRewardMultiplier::ResetStates() {
    // Only the value goes back to 0; the next Run computes it afresh from curve time, so the zero
    // lasts until then.
    value = 0;
    Reset.Execute();
    SetGranted(std::nullopt);
}

void BattleRewardMultiplier::OnFrame() {
    // Unscaled, so that the bar moves on while the match is slowed or paused behind the screen.
    if (running)
        Run(engine::Time::UnscaledDelta());
}

void BattleRewardMultiplier::SetReward(std::int32_t v, std::int32_t baseReward) {
    Reward = v;
    const std::int32_t shown = baseReward != 0 ? baseReward : v;
    BaseRewardValue.Execute(shown);
    BaseRewardValueString.Execute(std::to_string(shown));
    // A step of 0 moves nothing but publishes the fill, bonus and multiplier for the new Reward,
    // so listeners of RewardSet find them up to date.
    Run(0);
    RewardSet.Execute();
    running = true;
}

void BattleRewardMultiplier::Run(float t) {
    // With a Duration of 2 the speed is 0.5, so a frame of 0.1 seconds adds 0.05 to curve time.
    time += speed * t;
    value = FillCurve.Evaluate(time);
    FillValue.Execute(value);
    for (const auto& marker : ThresholdObjects)
        if (marker)
            marker->CurrentValue(value);
    // The same lookup is used for the payout in OnVideo, so the bonus shown at the stop is the
    // bonus paid, as long as Reward and the thresholds stay the same.
    const Threshold& threshold = ThresholdAtValue(value);
    const std::int32_t bonus = threshold.CalculateReward(Reward);
    RewardValue.Execute(bonus);
    RewardValueString.Execute(std::to_string(bonus));
    MultiplierValue.Execute(threshold.multiplier);
    MultiplierValueString.Execute(MultiplierText(threshold.multiplier));
}

const BattleRewardMultiplier::Threshold& BattleRewardMultiplier::ThresholdAtValue(float v) const {
    const Threshold* result = &DefaultThreshold;
    // With points 0, 0.5 and 0.8, a value of 0.6 passes the first two and stops at 0.8, giving the
    // one at 0.5. A value of exactly 0.5 gives that one too. The early stop needs ascending
    // points; among equal points the last one wins.
    for (const Threshold& threshold : Thresholds) {
        if (threshold.point > v)
            break;
        result = &threshold;
    }
    return *result;
}

void BattleRewardMultiplier::Claim() {
    // Stopping first keeps the value fixed while the video plays, because OnVideo looks the
    // threshold up again from it and is handed no multiplier.
    running = false;
    // The callback may come after this component is gone, so it holds a reference that it can test
    // instead of a bare pointer.
    const engine::Ref<BattleRewardMultiplier> self(this);
    VideoBehaviour::ShowWithFailInfo(std::string(VIDEO_CRASH),
                                     [self](const std::string&, VideoBehaviour::Result result) {
                                         if (self)
                                             self->OnVideo(result == VideoBehaviour::Result::Finished);
                                     });
}

void BattleRewardMultiplier::OnVideo(bool finished) {
    if (!finished) {
        // The bar goes on from where it stopped, and the player may try again.
        running = true;
        return;
    }
    // A copy and not a reference into Thresholds, since the events raised below run listeners that
    // could change that list.
    const Threshold threshold = ThresholdAtValue(value);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency(std::string(CurrencyHelper::SoftCurrency),
                                           threshold.CalculateReward(Reward));
    SetGranted(threshold);
    // The comparison covers both point and multiplier, and exact floats are fine here because the
    // paid threshold is a copy of a list entry. The check for an empty list must come first, as
    // back() needs an element.
    if (!Thresholds.empty() && Thresholds.back() == threshold)
        MaxReward.Execute();
    RewardGranted.Execute();
}

void BattleRewardMultiplier::Decline() {
    const engine::Ref<BattleRewardMultiplier> self(this);
    // The flag passed to the callback is ignored, so RewardDeclined follows whether it is true or
    // false.
    InterstitialBehaviour::TryPlayInterstitial([self](bool) {
        if (self)
            self->RewardDeclined.Execute();
    });
}

void BattleRewardMultiplier::SetGranted(const std::optional<Threshold>& threshold) {
    for (const auto& marker : ThresholdObjects)
        if (marker)
            marker->WasGranted(threshold);
}

void BattleRewardMultiplier::ClearThresholdObjects() {
    // The whole scene object of a marker goes, not just its component. The list is cleared
    // afterwards so that no reference to a destroyed marker stays in it.
    for (const auto& marker : ThresholdObjects)
        if (marker)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&marker->Object()));
    ThresholdObjects.clear();
}

void BattleRewardMultiplier::RebuildThresholds() {
    ClearThresholdObjects();
    // Sorting comes before the check for a template, so the lookup gets its order even when no
    // markers can be made. The stable sort keeps equal points in their listed order.
    std::ranges::stable_sort(Thresholds, {}, &Threshold::point);
    if (!ThresholdTemplate || !Parent)
        return;
    // A width of 400 puts a threshold at point 0.25 at x = 100. On a dial with an Angle of 180 the
    // same point turns the marker by -45 degrees about z.
    const float width = Parent->Size().x;
    for (const Threshold& threshold : Thresholds) {
        engine::SceneObject& object =
            engine::Instantiate(*ThresholdTemplate, {.parent = &Parent->Object().GetTransform()});
        if (const auto rect = object.GetComponent<engine::RectTransform>()) {
            if (IsRadial)
                object.GetTransform().SetLocalRotation(engine::FromEuler(0, 0, -(Angle * threshold.point)));
            else
                rect->SetAnchoredPosition({width * threshold.point, 1});
        }
        // The template need not carry the marker component; one is added to the copy when it is
        // absent.
        auto marker = object.GetComponent<BattleRewardMultiplierThreshold>();
        if (!marker)
            marker = &object.AddComponent<BattleRewardMultiplierThreshold>();
        marker->Set(threshold);
        ThresholdObjects.push_back(marker);
    }
}

void BattleRewardMultiplier::Describe(engine::TypeBuilder<BattleRewardMultiplier>& type) {
    type.Base<engine::Component>();
    type.Field("Reward", &BattleRewardMultiplier::Reward);
    type.Field("Duration", &BattleRewardMultiplier::Duration);
    type.Field("FillCurve", &BattleRewardMultiplier::FillCurve);
    type.Field("Reset", &BattleRewardMultiplier::Reset);
    type.Field("RewardSet", &BattleRewardMultiplier::RewardSet);
    type.Field("FillValue", &BattleRewardMultiplier::FillValue);
    type.Field("BaseRewardValue", &BattleRewardMultiplier::BaseRewardValue);
    type.Field("BaseRewardValueString", &BattleRewardMultiplier::BaseRewardValueString);
    type.Field("RewardValue", &BattleRewardMultiplier::RewardValue);
    type.Field("RewardValueString", &BattleRewardMultiplier::RewardValueString);
    type.Field("MultiplierValue", &BattleRewardMultiplier::MultiplierValue);
    type.Field("MultiplierValueString", &BattleRewardMultiplier::MultiplierValueString);
    type.Field("RewardGranted", &BattleRewardMultiplier::RewardGranted);
    type.Field("MaxReward", &BattleRewardMultiplier::MaxReward);
    type.Field("RewardDeclined", &BattleRewardMultiplier::RewardDeclined);
    type.Field("Parent", &BattleRewardMultiplier::Parent);
    type.Field("Thresholds", &BattleRewardMultiplier::Thresholds);
    type.Field("ThresholdTemplate", &BattleRewardMultiplier::ThresholdTemplate);
    type.Field("ThresholdObjects", &BattleRewardMultiplier::ThresholdObjects);
    type.Field("IsRadial", &BattleRewardMultiplier::IsRadial);
    type.Field("Angle", &BattleRewardMultiplier::Angle);
    type.Field("Pointer", &BattleRewardMultiplier::Pointer);
    type.Field("DefaultThreshold", &BattleRewardMultiplier::DefaultThreshold);
    type.Command("Claim", &BattleRewardMultiplier::Claim);
    type.Command("Decline", &BattleRewardMultiplier::Decline);
    type.Command("RebuildThresholds", &BattleRewardMultiplier::RebuildThresholds);
}

void BattleRewardMultiplierThreshold::OnCreate() {
    for (Velmoran::Events::Event* event : {&Initialized, static_cast<Velmoran::Events::Event*>(&ActiveChanged),
                                           static_cast<Velmoran::Events::Event*>(&GrantedChanged)})
        event->Initialize();
}

void BattleRewardMultiplierThreshold::Set(const BattleRewardMultiplier::Threshold& t) {
    // The marker keeps its own copy, so later edits to the scale reach it only through another
    // Set, as RebuildThresholds does.
    Threshold = t;
    // The qualified name is needed because the member MultiplierText hides the free function of
    // the same name.
    if (MultiplierText)
        MultiplierText->SetText(holdvane::MultiplierText(t.multiplier));
    // This has to follow the turning of the marker in RebuildThresholds, since turning the marker
    // afterwards would tilt the background with it.
    if (Background)
        Background->Object().GetTransform().SetRotation(engine::Quaternion{});
    Initialized.Execute();
}

void BattleRewardMultiplierThreshold::CurrentValue(float v) {
    // The comparison is strict, so a marker at point 0 stays inactive while the value is 0.
    SetIsActive(Threshold.point < v);
}

void BattleRewardMultiplierThreshold::WasGranted(const std::optional<BattleRewardMultiplier::Threshold>& t) {
    // Markers are matched by point alone, and an empty argument gives false, which is how
    // ResetStates clears the marks.
    SetIsGranted(t && Threshold.point == t->point);
}

void BattleRewardMultiplierThreshold::SetIsActive(bool active) {
    // Run passes a value in every frame while the bar moves; this check limits ActiveChanged to
    // the frames in which the bar crosses the point.
    if (active == isActive)
        return;
    isActive = active;
    ActiveChanged.Execute(active);
}

void BattleRewardMultiplierThreshold::SetIsGranted(bool granted) {
    // A marker starts ungranted, so clearing marks that were never set raises no event.
    if (granted == isGranted)
        return;
    isGranted = granted;
    GrantedChanged.Execute(granted);
}

void BattleRewardMultiplierThreshold::Describe(engine::TypeBuilder<BattleRewardMultiplierThreshold>& type) {
    type.Base<engine::Component>();
    type.Field("MultiplierText", &BattleRewardMultiplierThreshold::MultiplierText);
    type.Field("Initialized", &BattleRewardMultiplierThreshold::Initialized);
    type.Field("ActiveChanged", &BattleRewardMultiplierThreshold::ActiveChanged);
    type.Field("GrantedChanged", &BattleRewardMultiplierThreshold::GrantedChanged);
    type.Field("Threshold", &BattleRewardMultiplierThreshold::Threshold);
    type.Field("Background", &BattleRewardMultiplierThreshold::Background);
    type.Field("isActive", &BattleRewardMultiplierThreshold::isActive);
    type.Field("isGranted", &BattleRewardMultiplierThreshold::isGranted);
}

} // namespace holdvane
