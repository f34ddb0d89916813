#pragma once

#include "engine/animation/animator.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class LootCrateWindow;

/// A flat reward card of the crate window, animated by its animator's "Show", "Hide" and "Idle" states. It rests in
/// the window's card grid and is lifted out of it while it shows.
class LootCrateCard : public engine::Component {
public:
    static constexpr std::string_view ShowState = "Show";
    static constexpr std::string_view HideState = "Hide";
    static constexpr std::string_view IdleState = "Idle";
    static constexpr float ResetDelay = 0.1f; ///< s after the hide animation

    /// Nothing in the game sets it; kept for the card that a screen wants to follow.
    static inline engine::Ref<LootCrateCard> Current;
    /// The crate window, looked up on first use.
    static LootCrateWindow* Window();

    void ShowCard(const std::string& displayName, const std::string& amount, const std::string& description,
                  std::shared_ptr<engine::Sprite> sprite);
    /// Out of the grid onto the window, at the grid's cell size, anchored at the centre.
    void Detach();
    void Attach(engine::Ref<engine::Transform> parent);
    void ShowAnimation();
    void HideAnimation();
    void OnAnimationShowEnded() {}
    /// Stops the animator and puts the card back into the grid a moment later.
    void OnAnimationHideEnded();
    /// Back into the grid, upright, at its own size, without its overlay.
    void ResetPos();
    void ResetCard();

    engine::Ref<Velmoran::UI::Label> displayNameLabel;
    engine::Ref<Velmoran::UI::Label> amountLabel;
    engine::Ref<Velmoran::UI::Label> descriptionLabel;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::SceneObject> overlay;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::RectTransform> rect;

    static void Describe(engine::TypeBuilder<LootCrateCard>& type);

private:
    engine::Routine ResetLater();
};

/// On the states of a flat card's animator: leaving the hide state tells the card that its animation ended. The
/// controller's behaviours are shared by every card, so the card is the one on the animator that is leaving.
class LootCrateCardAnimatorState : public engine::AnimatorStateBehaviour {
public:
    std::string showAnimationName{LootCrateCard::ShowState};
    std::string hideAnimationName{LootCrateCard::HideState};

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    static void Describe(engine::TypeBuilder<LootCrateCardAnimatorState>& type);

private:
    void Initialize();

    bool initialized = false;
    int showHash = 0;
    int hideHash = 0;
};

} // namespace holdvane
