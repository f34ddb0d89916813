#pragma once

#include "devtools/testplugins/test_plugins_service.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Velmoran::TestPlugins::Adverts {

enum class BannerPlacement { BottomLeft, BottomCenter, BottomRight, TopLeft, TopCenter, TopRight };

/// The last advert shown.
struct AdInfo {
    std::optional<std::string> ProviderId; ///< none after a failure or cancellation
    std::string Variant;
    bool WasClicked = false;
};

/// Banners that show nothing: a show request reports the configured outcome after a short delay.
class Banner {
public:
    engine::Event<const std::string&> BannerShowSuccess;
    engine::Event<const std::string&> BannerShowFail;
    engine::Event<> BannerHide;

    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    void Show(const std::string& variant, BannerPlacement placement);
    /// Does not stop a show in flight: its success marks the banner shown again.
    void Hide();
    const std::optional<std::string>& ShownVariant() const { return shownVariant; }
    bool IsShown() const { return shown; }

private:
    void Succeed(const std::string& variant);
    std::shared_ptr<TestPluginsConfigNode> node;
    TestEvent pending; ///< one at a time: a second request replaces it
    std::optional<std::string> shownVariant;
    bool shown = false;
};

/// A successful interstitial reports its end with `InterstitialHide`; there is no separate shown event.
class Interstitial {
public:
    engine::Event<const std::string&> InterstitialWillShow;
    engine::Event<const std::string&> InterstitialShowFail;
    engine::Event<const std::string&> InterstitialHide;

    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    void Show(const std::string& variant);
    void ShowCached(const std::string& variant) { Show(variant); }
    void Cache(const std::string& variant);
    void ShowMoreGames();
    bool IsMoreGamesAvailable() const;
    void Hide();
    const std::optional<AdInfo>& LastShown() const { return lastShown; }
    const std::optional<std::string>& ShownVariant() const { return shownVariant; }
    bool IsShown() const { return shown; }

private:
    void Finish(bool success, const std::string& variant);
    std::shared_ptr<TestPluginsConfigNode> node;
    std::string requested;
    TestEvent pending;
    std::optional<AdInfo> lastShown;
    std::optional<std::string> shownVariant;
    bool shown = false;
};

class Video {
public:
    engine::Event<const std::string&> ShowingStart;
    engine::Event<const std::string&> ShowingSuccess;
    engine::Event<const std::string&> ShowingFail;
    engine::Event<const std::string&> ShowingCancel;
    /// Never raised.
    engine::Event<const std::string&, bool> AvailabilityChange;

    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    void Show() { Show(""); }
    void Show(const std::string& variant, std::string_view placement = {});
    void Cache(const std::string& variant);
    bool IsAvailable(std::string_view variant) const;
    const std::optional<AdInfo>& LastShown() const { return lastShown; }
    const std::optional<std::string>& ShownVariant() const { return shownVariant; }
    bool IsShowing() const { return showing; }

private:
    void Finish(const std::optional<std::string>& provider, const std::string& variant,
                const engine::Event<const std::string&>& event);
    std::shared_ptr<TestPluginsConfigNode> node;
    TestEvent pending;
    std::optional<AdInfo> lastShown;
    std::optional<std::string> shownVariant;
    bool showing = false;
};

class InteractiveIcons {
public:
    engine::Event<const std::string&> IconsShown;
    engine::Event<const std::string&> IconsHidden;

    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    /// False before initialization.
    bool IsAvailable() const;
    bool IsShown() const { return !shownVariants.empty(); }
    /// A variant may be shown several times; each `Hide` takes one away.
    void Show(const std::string& variant);
    void Hide(const std::string& variant);
    void RegisterSceneInteractiveIcon(std::string_view iconId);
    void UnegisterSceneInteractiveIcon(std::string_view iconId, float timeToHide);
    void RegisterInteractiveIconPlacement(float x, float y, float size);
    void UnregisterInteractiveIconPlacement(float x, float y, float timeToHide);
    /// Puts the plug-in's icon component on `object`.
    void InitializeCoreUIInteractiveIcon(engine::SceneObject& object);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
    std::vector<std::string> shownVariants;
};

/// The advertising plug-ins, created and started in this order.
class Ads {
public:
    void Initialize();
    void Deinitialize();
    void BlockAdsAfterInapp();
    void SetUserId(std::string_view userId);

    bool IsBackgroundAdActive = false;
    Adverts::Banner Banner;
    Adverts::Interstitial Interstitial;
    Adverts::Video Video;
    Adverts::InteractiveIcons InteractiveIcons;
};

} // namespace Velmoran::TestPlugins::Adverts
