#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class RawImage;
} // namespace engine

namespace Velmoran::CrossPromo::InteractiveIcons {
class InteractiveIcon;
}

namespace Velmoran::CrossPromo::InteractiveIconsUI {

/// One icon in a raw image of the canvas; a click opens its game and puts the next game's icon in its place.
class InteractiveIconsUiSingleDisplay : public engine::Component, public engine::IPointerClickHandler {
public:
    bool loadAdAtStart = true;
    /// Lower values load first at start.
    std::int32_t priority = 1;
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    engine::Event<InteractiveIconsUiSingleDisplay&> Shown;
    engine::Event<InteractiveIconsUiSingleDisplay&> Hidden;

    bool IsVisible() const { return isVisible; }
    const std::shared_ptr<InteractiveIcons::InteractiveIcon>& Ad() const { return ad; }
    /// The promoted game of the icon shown, or empty.
    std::string PromotedGame() const;

    void Show();
    void Hide();
    void NextAd();
    void Unload();
    void OnPointerClick(engine::PointerEventData& data) override;

    static void Describe(engine::TypeBuilder<InteractiveIconsUiSingleDisplay>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    engine::Routine StartUpLoading();
    engine::Routine OwnLoading();
    engine::Routine LoadNextIcon();
    engine::Routine ShowWhenReady(std::shared_ptr<InteractiveIcons::InteractiveIcon> icon);
    void SetVisible(bool visible);
    void StopLoading();

    std::shared_ptr<InteractiveIcons::InteractiveIcon> ad;
    bool forceHide = false;
    bool isVisible = false;
    engine::Routine loading;
};

/// Groups single displays: visible while any of them is.
class IconContainer : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    const std::vector<engine::Ref<InteractiveIconsUiSingleDisplay>>& Icons() const { return icons; }

    static void Describe(engine::TypeBuilder<IconContainer>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnIconShown(InteractiveIconsUiSingleDisplay& display);
    void OnIconHidden(InteractiveIconsUiSingleDisplay& display);
    void SetVisible(bool visible);

    std::vector<engine::Ref<InteractiveIconsUiSingleDisplay>> icons;
};

} // namespace Velmoran::CrossPromo::InteractiveIconsUI
