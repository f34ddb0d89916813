/*
 * Plays a video as one still picture and a timer. Setting a url fetches the first frame and draws
 * it once into the target texture; OnFrame then compares the unscaled clock with the clip's length
 * and raises the loop event at its end. The desktop system behind it reads the file and decodes
 * GIFs and other pictures, with a placeholder for what it cannot decode.
 */
#include "platform/video_player.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/gif_decoder.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

#include <filesystem>
#include <fstream>

namespace holdvane::platform {

namespace {

std::string LocalPath(std::string url) {
    constexpr std::string_view scheme = "file://";
    // Only the scheme is cut, so the slash that begins an absolute path stays. A plain path passes
    // unchanged.
    if (url.rfind(scheme, 0) == 0)
        url.erase(0, scheme.size());
    return url;
}

/// A dark square with a light "play" triangle: a video the stand-in cannot show.
std::shared_ptr<engine::Texture2D> Placeholder() {
    constexpr int side = 64;
    auto texture = std::make_shared<engine::Texture2D>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dy = y < side / 2 ? side / 2 - y : y - side / 2;
            const bool triangle = x >= 22 && x <= 46 && (x - 22) < (side / 2 - dy) * 24 / 14 && dy < 14;
            texture->SetPixel(x, y,
                              triangle ? engine::Color{0.85f, 0.85f, 0.9f, 1} : engine::Color{0.12f, 0.12f, 0.15f, 1});
        }
    texture->SetName("VideoPlaceholder");
    texture->Apply();
    return texture;
}

} // namespace

void VideoPlayer::SetUrl(std::string value) {
    url = std::move(value);
    if (url.empty()) {
        Stop();
        return;
    }
    // Playing starts even when this is the placeholder, so whoever waits for the end of the clip
    // is still told.
    frame = DesktopVideoPlayer::Shared().FirstFrame(LocalPath(url));
    playing = true;
    startedAt = engine::Time::PreciseUnscaledNow();
    if (targetTexture && frame)
        engine::Graphics::Blit(*frame, targetTexture.get());
}

void VideoPlayer::Stop() {
    playing = false;
}

void VideoPlayer::OnFrame() {
    if (!playing)
        return;
    const double now = engine::Time::PreciseUnscaledNow();
    // A stall of several clip lengths raises the event once, as the next round is counted from
    // now.
    if (now - startedAt < DesktopVideoPlayer::Shared().ClipSeconds())
        return;
    // The end of the clip: it starts over when looping, and stops otherwise. A handler may give a new file at once.
    if (isLooping)
        startedAt = now;
    else
        playing = false;
    // Raised last: SetUrl called by a handler sets the playing flag and the start time itself, and
    // writing them afterwards would undo that.
    LoopPointReached.Raise();
}

void VideoPlayer::OnDestroy() {
    playing = false;
    frame.reset();
}

void VideoPlayer::Describe(engine::TypeBuilder<VideoPlayer>& type) {
    type.Base<engine::Component>();
    type.Field("isLooping", &VideoPlayer::isLooping);
}

DesktopVideoPlayer::DesktopVideoPlayer() : StandIn("VideoPlayer") {}

DesktopVideoPlayer& DesktopVideoPlayer::Shared() {
    return engine::Engine::System<DesktopVideoPlayer>();
}

std::shared_ptr<engine::Texture2D> DesktopVideoPlayer::FirstFrame(const std::string& path) {
    Record("Play", std::filesystem::path(path).filename().string());
    // Only a failure is told apart: a late outcome gives its picture at once, as a success does.
    if (OutcomeOf("Play") == StandInOutcome::Failure)
        return Placeholder();
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(ReadLimit);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(ReadLimit));
    // A file shorter than the limit fails the stream, and gcount says how much came: 100 bytes
    // leave a buffer of 100. A longer file is cut at the limit, and one that cannot be opened
    // leaves the buffer empty.
    bytes.resize(file ? ReadLimit : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    if (bytes.empty()) {
        engine::LogWarning("[VideoPlayer] {} cannot be read; a placeholder stands in", path);
        return Placeholder();
    }
    try {
        if (bytes.size() >= 4 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == '8') {
            // The decoder takes the bytes over, so each way out of this branch returns or throws;
            // the loader further down would find the buffer emptied.
            engine::GifDecoder decoder(std::move(bytes), MaxPictureSide);
            try {
                if (const engine::GifImage* first = decoder.NextImage())
                    return first->CreateTexture();
            } catch (const engine::GifError& error) {
                // Other GIF errors go on to the outer handler, which logs the byte offset.
                if (!decoder.TooLarge())
                    throw;
                engine::LogWarning("[VideoPlayer] {} is a picture of {} x {} px, larger than {} x {}; a placeholder "
                                   "stands in",
                                   path, decoder.Width(), decoder.Height(), MaxPictureSide, MaxPictureSide);
            }
            return Placeholder();
        }
        // Bytes that fail to load end as the placeholder. The last handler knows an oversized
        // picture by the words "larger than" in the message, so rewording that message would
        // silence its warning.
        return engine::Texture2D::LoadFromMemory(bytes, path, MaxPictureSide);
    } catch (const engine::GifError& error) {
        engine::LogInfo("[VideoPlayer] {}: {} at byte {}; a placeholder stands in", path, error.what(), error.Offset());
    } catch (const std::exception& error) {
        // Any real video: the stand-in decodes none. A picture too large to show is said.
        if (std::string_view(error.what()).find("larger than") != std::string_view::npos)
            engine::LogWarning("[VideoPlayer] {}; a placeholder stands in", error.what());
    }
    return Placeholder();
}

} // namespace holdvane::platform
