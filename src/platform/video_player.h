#pragma once

#include "engine/scene/component.h"
#include "platform/stand_in.h"

#include <memory>
#include <string>

namespace engine {
class RenderTexture;
class Texture2D;
} // namespace engine

namespace holdvane::platform {

/// The device's video player, a component on the object that shows a video: it plays the file of `SetUrl` into
/// `targetTexture`, without sound, from the moment the address is set, and raises `LoopPointReached` each time the
/// video reaches its end (and starts over when looping).
class VideoPlayer : public engine::Component {
public:
    std::shared_ptr<engine::RenderTexture> targetTexture;
    bool isLooping = false;
    engine::Event<> LoopPointReached;

    /// A local file's path or "file://" address; an empty one stops.
    void SetUrl(std::string url);
    const std::string& Url() const { return url; }
    void Stop();
    bool IsPlaying() const { return playing; }
    /// The frame shown now; null before the first one.
    const std::shared_ptr<engine::Texture2D>& Frame() const { return frame; }

    static void Describe(engine::TypeBuilder<VideoPlayer>& type);

private:
    void OnFrame() override;
    void OnDestroy() override;

    std::string url;
    bool playing = false;
    double startedAt = 0;
    std::shared_ptr<engine::Texture2D> frame;
};

/// The desktop stand-in behind `VideoPlayer`, which decodes no video: it shows the file's first frame (a PNG, JPEG or
/// GIF picture, or a marked placeholder for anything else) as a still, and reaches the loop point after
/// `ClipSeconds` of the unscaled clock. Settings: `{"clipSeconds": 4}` besides the common ones; the call "Play"
/// failing makes every file a placeholder.
class DesktopVideoPlayer : public StandIn {
public:
    /// Bytes of a file read for its first frame.
    static constexpr std::size_t ReadLimit = 8 << 20;
    /// The widest and highest first frame, px, as large as a screen that it fills; a larger one is refused by the
    /// size its header names, before any pixel is decoded.
    static constexpr int MaxPictureSide = 2048;

    DesktopVideoPlayer();

    double ClipSeconds() const { return clipSeconds; }
    void SetClipSeconds(double seconds) { clipSeconds = seconds; }
    /// The file's first frame, or the placeholder.
    std::shared_ptr<engine::Texture2D> FirstFrame(const std::string& path);

    static DesktopVideoPlayer& Shared();

private:
    double clipSeconds = 4;
};

} // namespace holdvane::platform
