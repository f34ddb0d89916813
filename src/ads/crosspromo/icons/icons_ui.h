#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <string_view>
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

class InteractiveIconsUiOverlay;

/// One element of an overlay's row: takes the pointer's click for its icon.
class OverlayIconElement : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<InteractiveIconsUiOverlay> overlay;
    int index = -1;
    void OnPointerClick(engine::PointerEventData& data) override;
    static void Describe(engine::TypeBuilder<OverlayIconElement>& type);
};

/// A row of icons: the objects tagged "icon" under its layout, each given the texture of one game's icon once it is
/// ready (later frames of a GIF are not shown there). The row keeps to the screen's safe area through the layout's
/// own stretching.
class InteractiveIconsUiOverlay : public engine::Component {
public:
    static constexpr float MmInInch = 25.4f;
    static constexpr std::string_view IconClassname = "icon";
    /// The density that a millimetre of `iconSizeInMm` is measured at, in canvas units per inch.
    static constexpr float ReferenceDpi = 96;

    std::int32_t iconCount = 4;
    bool showIconsOnStart = false;
    bool overrideIconSizeInLayout = false;
    float iconSizeInMm = 15;
    /// The layout whose "icon" objects show the icons; the overlay's own object when unset.
    engine::Ref<engine::SceneObject> iconLayoutDocument;

    /// The last overlay made.
    static InteractiveIconsUiOverlay* Instance() { return instance; }
    static inline engine::Event<> Init;

    void ShowAll();
    void HideAll();
    void UnloadAll();
    /// The element at `index` was clicked.
    void ClickIcon(int index);

    bool IsDocumentVisible() const { return documentVisible; }
    std::int32_t IconCount() const { return iconCount; }
    const std::vector<std::shared_ptr<InteractiveIcons::InteractiveIcon>>& Ads() const { return ads; }
    const std::vector<engine::Ref<engine::SceneObject>>& Elements() const { return icons; }

    static void Describe(engine::TypeBuilder<InteractiveIconsUiOverlay>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine Prepare();
    engine::Routine ShowWhenReady();
    void SetElementVisible(std::size_t index, bool visible);
    void SetDocumentVisible(bool visible);

    static inline InteractiveIconsUiOverlay* instance = nullptr;
    std::vector<engine::Ref<engine::SceneObject>> icons;
    std::vector<std::shared_ptr<InteractiveIcons::InteractiveIcon>> ads;
    bool prepared = false;
    bool documentVisible = false;
};

} // namespace Velmoran::CrossPromo::InteractiveIconsUI

namespace Velmoran::CrossPromo::MockUI {

/// A stand-in full-screen view with one button: it lives across scene loads, and a press of its first button raises
/// `Clicked` and closes it.
class FullScreenHideMoreGamesMock : public engine::Component {
public:
    engine::Event<> Clicked;
    static void Describe(engine::TypeBuilder<FullScreenHideMoreGamesMock>& type);

private:
    void OnCreate() override;
    void OnButton();
};

} // namespace Velmoran::CrossPromo::MockUI
