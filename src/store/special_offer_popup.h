#pragma once

#include "engine/math/date_time.h"
#include "ui/core/window.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

struct ActiveSpecialOffer;
class SpecialOfferData;
class TimerTracker;

/// The running special offer: its rewards, its price with the saving, the time left and the button that buys it.
/// It closes by itself when the offer ends.
class SpecialOfferPopup : public Velmoran::UI::ModalWindow {
public:
    /// Buys the running offer through the store.
    void Buy();

    /// The offer's own name, as the button that opens it says it ("Welcome pack").
    engine::Ref<Velmoran::UI::Label> title;
    engine::Ref<Velmoran::UI::Label> subtitle;
    engine::Ref<Velmoran::UI::Label> price;
    engine::Ref<Velmoran::UI::Label> percentOff;
    engine::Ref<Velmoran::UI::Label> timer;
    /// One row per reward is made from it under `rewardsParent`: an image named "Icon" and a label named "Text".
    engine::Ref<engine::SceneObject> rewardTemplate;
    engine::Ref<engine::Transform> rewardsParent;
    engine::Ref<engine::SceneObject> buyButton;

    /// The rewards shown, for checks.
    const std::vector<std::string>& RewardTexts() const { return rewardTexts; }

    static void Describe(engine::TypeBuilder<SpecialOfferPopup>& type);

protected:
    void OnWillShow() override;
    void OnHidden() override;

private:
    void Fill();
    void Follow();
    void Unfollow();
    void OnTimer(engine::TimeSpan remaining);
    void OnOfferEnded(const std::shared_ptr<ActiveSpecialOffer>& offer);

    std::vector<engine::Ref<engine::SceneObject>> rows;
    std::vector<std::string> rewardTexts;
    std::shared_ptr<TimerTracker> followed;
};

} // namespace holdvane
