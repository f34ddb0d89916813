#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_queue.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/io/gif_decoder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
class Texture2D;
} // namespace engine
namespace Velmoran {
class IEngineHostService;
}

namespace Velmoran::CrossPromo {

class InteractiveIconsController;

namespace InteractiveIconsUI {

/// A frame of an animated icon once it is a texture.
struct DisplayFrame {
    std::int32_t delayInMilliseconds = 0;
    std::shared_ptr<engine::Texture2D> texture;
};

/// Loads an icon's picture and, for a GIF, decodes it on a worker and cycles its frames at their own delays. A
/// picture larger than an icon can show is refused from its header, before its pixels are decoded, whatever its
/// kind.
class IconDisplay : public engine::Tracked {
public:
    /// The frame lists' first capacity; a longer animation keeps all its frames, within what the decoder allows.
    static constexpr int MaxFramesCount = 60;
    /// An icon is 15 mm wide on screen, about 400 pixels on the densest screens; a picture beyond this side would
    /// only be scaled down, at the cost of its whole size in memory.
    static constexpr int MaxPictureSide = 512;

    /// Starts loading at once; `shown` gets whether a picture could be read.
    IconDisplay(std::shared_ptr<IEngineHostService> host, std::string id, std::string assetPath,
                std::function<void(bool)> shown);
    ~IconDisplay() override;
    IconDisplay(const IconDisplay&) = delete;
    IconDisplay& operator=(const IconDisplay&) = delete;

    const std::string& Id() const { return id; }
    const std::string& AssetPath() const { return assetPath; }
    /// The texture to show now.
    const std::shared_ptr<engine::Texture2D>& Tex() const { return tex; }
    bool IsReady() const { return tex || !frames.empty(); }
    const std::vector<DisplayFrame>& Frames() const { return frames; }
    /// The frame shown now, or -1 before the frames cycle.
    int CurrentFrame() const { return currentFrame; }
    /// Stops the routines and frees every texture.
    void Dispose();

private:
    engine::Routine LoadPicture();
    engine::Routine LoadGif();
    engine::Routine CycleFrames();

    std::shared_ptr<IEngineHostService> host;
    std::string id;
    std::string assetPath;
    std::function<void(bool)> shown;
    std::shared_ptr<engine::Texture2D> tex;
    std::vector<DisplayFrame> frames;
    std::vector<engine::GifImage> images;
    std::vector<engine::Routine> routines;
    int currentFrame = -1;
    bool disposed = false;
};

} // namespace InteractiveIconsUI

namespace InteractiveIcons {

/// An icon of one of the maker's other games, shown inside the game's own screens.
class InteractiveIcon : public IAd, public engine::Tracked, public std::enable_shared_from_this<InteractiveIcon> {
public:
    InteractiveIcon(std::string id, std::string asset, std::shared_ptr<CrossPromo::DisplayedAdInfo> adInfo,
                    std::weak_ptr<InteractiveIconsController> controller);
    ~InteractiveIcon() override;

    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override;
    void Show() override;
    void Click() override;
    void Hide() override;
    void Destroy() override;
    void Impress() override;
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    const std::string& Id() const { return id; }
    const std::string& Asset() const { return asset; }
    const std::shared_ptr<CrossPromo::DisplayedAdInfo>& Snapshot() const { return adInfo; }
    bool IsVisible() const { return isVisible; }
    bool IsUnloaded() const { return isUnloaded; }
    /// The last show could not read the icon's picture.
    bool HasFailed() const { return failed; }
    /// The display's texture of now once it is ready, else null.
    std::shared_ptr<engine::Texture2D> Tex() const;
    bool IsReady() const { return Tex() != nullptr; }
    InteractiveIconsUI::IconDisplay* Display() const { return iconDisplay.get(); }

private:
    void OnIconDisplayed(bool success);
    engine::Task<> ClickAsync();

    std::string id;
    std::string asset;
    std::shared_ptr<CrossPromo::DisplayedAdInfo> adInfo;
    std::unique_ptr<InteractiveIconsUI::IconDisplay> iconDisplay;
    bool impressionTracked = false;
    bool isVisible = false;
    bool isUnloaded = false;
    bool failed = false;
    std::weak_ptr<InteractiveIconsController> controller;
};

} // namespace InteractiveIcons

/// The interactive-icon unit: makes icons from its queues, never two of the same promoted game at once.
class InteractiveIconsController : public AdUnitControllerBase,
                                   public std::enable_shared_from_this<InteractiveIconsController> {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::InteractiveIcon; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    /// The icon was destroyed: its game may be shown again.
    void OnAdUnloaded(const std::string& iconId);
    /// The icons alive now, by id.
    const std::map<std::string, std::weak_ptr<InteractiveIcons::InteractiveIcon>>& Icons() const { return icons; }

private:
    std::map<std::string, std::weak_ptr<InteractiveIcons::InteractiveIcon>> icons;
};

} // namespace Velmoran::CrossPromo
