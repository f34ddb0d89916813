#pragma once

#include "engine/math/date_time.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

struct ActiveSpecialOffer;
class TimerTracker;

/// The menu's offer button while an offer runs; otherwise, or on some visits when the promotion is on, the
/// promotion button takes its place.
class SpecialOfferButton : public engine::Component {
public:
    engine::Ref<engine::SceneObject> button;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<engine::SceneObject> buttonMG;
    engine::Ref<Velmoran::Effects::Effect> effectMG;
    engine::Ref<engine::SceneObject> buttonDrenna;
    engine::Ref<Velmoran::Effects::Effect> effectDrenna;

    static void Describe(engine::TypeBuilder<SpecialOfferButton>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(const std::shared_ptr<ActiveSpecialOffer>& offer = nullptr);
    void Hide(const std::shared_ptr<ActiveSpecialOffer>& offer = nullptr);
    void ShowPromotion(bool promo);
    void ShowMoreGames();
    void HideWithTween(const engine::Ref<engine::SceneObject>& target,
                       const engine::Ref<Velmoran::Effects::Effect>& tween);
};

/// The time left of the running offer.
class SpecialOfferTimer : public engine::Component {
public:
    engine::Ref<Velmoran::UI::Label> text;

    /// "hh:mm:ss", with the days and a point in front from one day on: "1.02:03:04".
    static std::string Format(engine::TimeSpan remaining);

    static void Describe(engine::TypeBuilder<SpecialOfferTimer>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartListening(const std::shared_ptr<ActiveSpecialOffer>& offer = nullptr);
    void StopListening(const std::shared_ptr<ActiveSpecialOffer>& offer = nullptr);
    void OnTimerUpdated(engine::TimeSpan remaining);

    std::shared_ptr<TimerTracker> timer;
};

/// Puts the menu's offer elements in a fixed order among their siblings.
class SpecialOfferDisplay : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> displayOrder;

    static void Describe(engine::TypeBuilder<SpecialOfferDisplay>& type);

protected:
    void OnEnable() override;
};

} // namespace holdvane
