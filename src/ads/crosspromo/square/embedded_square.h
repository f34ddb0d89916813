#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_queue.h"
#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/scene/component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class RawImage;
class RenderTexture;
class SceneObject;
} // namespace engine
namespace holdvane::platform {
class VideoPlayer;
}

namespace Velmoran::CrossPromo {

/// A promoted game's video inside the game's own screens, drawn into a texture the game shows; it goes on from
/// creative to creative by itself until none is left.
class EmbeddedSquare : public IAd, public engine::Tracked, public std::enable_shared_from_this<EmbeddedSquare> {
public:
    using HideHandler = std::function<void(EmbeddedSquare&)>;

    EmbeddedSquare(std::string assetUrl, bool isVideo, std::shared_ptr<CrossPromo::DisplayedAdInfo> info);
    ~EmbeddedSquare() override;

    /// Plays into `targetTexture` with a video player on `host`; `hideElementDisplayingAd` is told when the square
    /// hides for good. From any thread.
    void Show(std::shared_ptr<engine::RenderTexture> targetTexture, engine::Ref<engine::SceneObject> host,
              HideHandler hideElementDisplayingAd);
    /// Refused: a square needs a texture and an object to play on.
    void Show() override;
    void Next();
    void DelayedNext(float delayInSeconds);
    void Click() override;
    void Hide() override;
    void Destroy() override { Hide(); }
    void Impress() override;
    void AddTrackingParam(const std::string& key, const std::string& value) override;
    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override { return currentlyDisplayedAdInfo; }

    bool AutoExecuteImpression = true;
    bool AutoDisplayNextCreation = true;
    bool LoopCreationInManualMode = true;

    const std::string& AssetUrl() const { return assetUrl; }
    bool IsVideo() const { return isVideo; }
    bool IsDestroyed() const { return isDestroyed; }
    bool IsClickPending() const { return currentClickTask.has_value(); }
    const std::shared_ptr<CrossPromo::DisplayedAdInfo>& Snapshot() const { return currentlyDisplayedAdInfo; }
    holdvane::platform::VideoPlayer* Player() const;

private:
    void ShowInternal();
    void ReportImpression();
    void OnLoopPointReached();
    engine::Task<> WaitForClick(engine::Task<bool> click);

    std::string assetUrl;
    bool isVideo = true;
    std::shared_ptr<CrossPromo::DisplayedAdInfo> currentlyDisplayedAdInfo;
    bool isDestroyed = false;
    engine::Ref<holdvane::platform::VideoPlayer> videoPlayer;
    engine::Ref<engine::SceneObject> hostObject;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    HideHandler hideElementDisplayingAd;
    std::optional<engine::Task<bool>> currentClickTask;
};

/// The embedded-square unit.
class EmbeddedSquareController : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

/// Shows embedded squares in a raw image of the canvas, one after another, as they become available.
class OmbrelNativeAdVideoPlayer : public engine::Component, public engine::IPointerClickHandler {
public:
    std::string placement;
    std::int32_t renderTextureResolution = 512;
    engine::Ref<engine::RawImage> rawImage;

    const std::shared_ptr<EmbeddedSquare>& CurrentAd() const { return currentAd; }
    bool IsShowingAd() const { return isShowingAd; }
    /// The promoted game of the square shown, or empty.
    std::string PromotedGame() const;
    void OnPointerClick(engine::PointerEventData& data) override;

    static void Describe(engine::TypeBuilder<OmbrelNativeAdVideoPlayer>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnSquareShown();
    void OnSquareHidden(EmbeddedSquare& square);
    std::string Placement() const { return placement.empty() ? "default" : placement; }

    std::shared_ptr<engine::RenderTexture> renderTexture;
    bool isShowingAd = false;
    bool isBeingDestroyed = false;
    std::shared_ptr<EmbeddedSquare> currentAd;
};

} // namespace Velmoran::CrossPromo
