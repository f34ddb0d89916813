/*
 * Chooses a promoted game that has no live icon, turns its file into textures and reports its
 * impression and clicks. The controller makes an icon from its queue and remembers it weakly by
 * id. Showing the icon creates a display that loads the file in a host routine and reports back
 * through a callback; success makes the icon visible and counts its impression. Destroying the
 * icon takes its id off the controller's list, which lets its game be chosen again.
 */
#include "ads/crosspromo/icons/interactive_icons.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "engine/core/job_pool.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/render/texture.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/logging/log.h"
#include "framework/util/text_utility.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <fstream>

namespace Velmoran::CrossPromo {

namespace {

/// An icon file is small; anything beyond this is refused unread.
constexpr std::size_t MaxIconFileBytes = 8 << 20;

/// The file's bytes, or none when it cannot be read or is too long.
std::optional<std::vector<std::uint8_t>> ReadIconFile(const std::string& path) {
    // Opened at the end, so that the position gives the size before anything is read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    // A failed position is negative and has to be caught before the unsigned cast. The limit is
    // 8,388,608 bytes, and a file of exactly that length still passes.
    if (size < 0 || static_cast<std::uint64_t>(size) > MaxIconFileBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    // A file that yields fewer bytes than its size promised counts as unreadable. An empty file
    // gives an empty list, not none.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

/// What the worker hands back: the decoded images, and the error that ended the file early, if any.
struct GifJob {
    // The worker and the waiting routine share the job, so it lasts until both have let go of it.
    std::vector<std::uint8_t> bytes;
    std::vector<engine::GifImage> images;
    std::string error;
    // Set last by the worker; the other fields are not to be read on the waiting side before it is
    // true.
    std::atomic<bool> done = false;
};

} // namespace

namespace InteractiveIconsUI {

// Without a host the callback gets false before the constructor has returned, so the caller must
// be ready for the result at that point.
IconDisplay::IconDisplay(std::shared_ptr<IEngineHostService> hostService, std::string displayId, std::string path,
                         std::function<void(bool)> shownCallback)
    : host(std::move(hostService)), id(std::move(displayId)), assetPath(std::move(path)),
      shown(std::move(shownCallback)) {
    frames.reserve(MaxFramesCount);
    if (!host) {
        Log::Warning(fmt::format("[CP] No engine host to load the icon {0}.", assetPath));
        if (shown)
            shown(false);
        return;
    }
    // A GIF is shown once its frames are decoded; the still-picture decoder reads no GIF, so it is not asked.
    const bool gif = assetPath.size() >= 4 && assetPath.compare(assetPath.size() - 4, 4, ".gif") == 0;
    // The handle is kept so that Dispose can stop the loading.
    routines.push_back(host->StartRoutine(gif ? LoadGif() : LoadPicture()));
}

IconDisplay::~IconDisplay() {
    Dispose();
}

engine::Routine IconDisplay::LoadPicture() {
    // Lets the constructor return first, so that the owner holds this display when the callback
    // comes.
    co_await engine::NextFrame();
    std::shared_ptr<engine::Texture2D> picture;
    if (const auto bytes = ReadIconFile(assetPath)) {
        // A picture that cannot be decoded ends like a file that cannot be read: a warning, no
        // texture and false for the callback.
        try {
            picture = engine::Texture2D::LoadFromMemory(*bytes, assetPath, MaxPictureSide);
        } catch (const std::exception& error) {
            Log::Warning(fmt::format("[CP] The icon cannot be shown: {0}.", error.what()));
        }
    } else {
        Log::Warning(fmt::format("[CP] The icon {0} cannot be read.", assetPath));
    }
    if (disposed)
        co_return;
    // The texture is in place before the callback, whose listeners may ask for it at once.
    tex = picture;
    if (tex)
        tex->Apply();
    if (shown)
        shown(tex != nullptr);
}

// Decodes on a worker, waits frame by frame for the result, makes the textures here and then
// starts the cycling.
engine::Routine IconDisplay::LoadGif() {
    auto job = std::make_shared<GifJob>();
    if (auto bytes = ReadIconFile(assetPath))
        job->bytes = std::move(*bytes);
    const auto started = std::chrono::steady_clock::now();
    images.clear();
    // The worker captures the job and not the display, so the display may be disposed of while
    // decoding still runs.
    engine::Engine::Jobs().Submit([job] {
        engine::GifDecoder decoder(std::move(job->bytes), MaxPictureSide);
        try {
            const engine::GifImage* image = nullptr;
            // The images are cloned because the decoder ends with this function, while the job's
            // list lives on.
            while ((image = decoder.NextImage()))
                job->images.push_back(image->Clone());
        } catch (const engine::GifError& error) {
            // The error travels as text in the job, next to the images decoded before it.
            job->error = decoder.TooLarge() ? fmt::format("a picture of {0} x {1} px, larger than {2} x {2}",
                                                          decoder.Width(), decoder.Height(), MaxPictureSide)
                                            : fmt::format("{0} at byte {1}", error.what(), error.Offset());
        } catch (const std::exception& error) {
            job->error = error.what();
        }
        // Reached after an error as well, or the routine would wait for ever. The release here
        // pairs with the acquire in the loop below, which makes the images and the error visible
        // to the reader.
        job->done.store(true, std::memory_order_release);
    });
    while (!job->done.load(std::memory_order_acquire))
        co_await engine::NextFrame();
    images = std::move(job->images);
    Log::Info(fmt::format(
        "Gif loaded in {0}ms.",
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    // What came before a fault is still shown; the fault itself is named with the file.
    if (!job->error.empty())
        Log::Warning(fmt::format("[CP] The icon {0} is no GIF that can be read whole: {1}.", assetPath, job->error));
    for (const engine::GifImage& image : images)
        frames.push_back({image.delayInMilliseconds, image.CreateTexture()});
    images.clear();
    // Only a file without a single frame counts as failed; one that breaks off after five frames
    // cycles those five.
    if (frames.empty()) {
        if (shown)
            shown(false);
        co_return;
    }
    // The first texture and index are set before the cycling starts, since CycleFrames uses the
    // index, which is -1 until now.
    tex = frames.front().texture;
    currentFrame = 0;
    routines.push_back(host->StartRoutine(CycleFrames()));
    if (shown)
        shown(true);
}

engine::Routine IconDisplay::CycleFrames() {
    if (frames.empty())
        co_return;
    float sinceChange = 0;
    for (;;) {
        co_await engine::NextFrame();
        sinceChange += engine::Time::UnscaledDelta();
        const DisplayFrame& showing = frames[static_cast<std::size_t>(currentFrame)];
        // With a delay of 100 ms and engine frames of 40 ms, the sum reaches 120 ms on the third
        // frame and the picture changes. The 20 ms left over are dropped, so a slow engine frame
        // moves the animation on by one picture at most.
        if (sinceChange > static_cast<float>(showing.delayInMilliseconds) / 1000.f) {
            // Wraps round: after index 2 of three frames comes 0.
            currentFrame = (currentFrame + 1) % static_cast<int>(frames.size());
            sinceChange = 0;
            tex = frames[static_cast<std::size_t>(currentFrame)].texture;
        }
    }
}

// May be called repeatedly; the destructor relies on that. The routines are stopped before the
// frames are cleared, because CycleFrames indexes into them.
void IconDisplay::Dispose() {
    if (disposed)
        return;
    disposed = true;
    if (host)
        for (const engine::Routine& routine : routines)
            host->StopRoutine(routine);
    routines.clear();
    tex.reset();
    frames.clear();
    images.clear();
    shown = nullptr;
}

} // namespace InteractiveIconsUI

namespace InteractiveIcons {

namespace {

// Holds the icon by value, so it survives the wait even if its slot has moved on to another game.
// Without a service the click counts as not carried out, yet Clicked is still raised.
engine::Task<> ClickIcon(std::shared_ptr<InteractiveIcon> icon) {
    try {
        CrossPromoService* service = CrossPromoService::Current();
        const bool clicked =
            service ? co_await service->ExecuteClickAsync(AdUnit::InteractiveIcon, icon->Snapshot()) : false;
        icon->Snapshot()->alreadyClicked = clicked;
        icon->Clicked.Raise();
    } catch (const std::exception& error) {
        // Caught here because Click starts this task without awaiting it, so no caller would see
        // the exception.
        Log::Warning(fmt::format("[CP] Exception during click: {0}.", error.what()));
    }
}

} // namespace

InteractiveIcon::InteractiveIcon(std::string iconId, std::string assetPath,
                                 std::shared_ptr<CrossPromo::DisplayedAdInfo> info,
                                 std::weak_ptr<InteractiveIconsController> creator)
    : id(std::move(iconId)), asset(std::move(assetPath)), adInfo(std::move(info)), controller(std::move(creator)) {}

InteractiveIcon::~InteractiveIcon() = default;

std::shared_ptr<IAdInfo> InteractiveIcon::DisplayedAdInfo() const {
    return adInfo;
}

// Null until the display has something to show; the icon's IsReady rests on this.
std::shared_ptr<engine::Texture2D> InteractiveIcon::Tex() const {
    return iconDisplay && iconDisplay->IsReady() ? iconDisplay->Tex() : nullptr;
}

// Every call drops the earlier display and loads the file afresh. Once unloaded, an icon cannot be
// shown again.
void InteractiveIcon::Show() {
    if (isUnloaded) {
        ShowFailed.Raise();
        return;
    }
    if (iconDisplay)
        iconDisplay->Dispose();
    // Cleared before the display is made, as its constructor may already report a failure.
    failed = false;
    // The icon owns the display and the display holds the callback, so a strong reference here
    // would keep both alive for ever.
    std::weak_ptr<InteractiveIcon> self = weak_from_this();
    iconDisplay = std::make_unique<InteractiveIconsUI::IconDisplay>(
        Core::EngineHost ? Core::EngineHost : Core::GetService<IEngineHostService>(), id, asset, [self](bool success) {
            if (const auto icon = self.lock())
                icon->OnIconDisplayed(success);
        });
}

void InteractiveIcon::OnIconDisplayed(bool success) {
    if (!success) {
        failed = true;
        ShowFailed.Raise();
        isVisible = false;
        return;
    }
    // Set before the impression and the event, so listeners find the icon visible.
    isVisible = true;
    Impress();
    Shown.Raise();
}

void InteractiveIcon::Impress() {
    // An icon counts one impression, however often it is shown.
    if (impressionTracked)
        return;
    impressionTracked = true;
    if (CrossPromoService* service = CrossPromoService::Current())
        service->ExecuteImpression(AdUnit::InteractiveIcon, adInfo, false);
}

void InteractiveIcon::Click() {
    Log::Info(fmt::format("CP Interactive icon {0} has been clicked.", id));
    // Returns before the click has been carried out. The icon must be owned by a shared pointer,
    // as shared_from_this requires.
    ClickIcon(shared_from_this());
}

void InteractiveIcon::Hide() {
    if (!isVisible)
        return;
    isVisible = false;
    Hidden.Raise();
}

void InteractiveIcon::Destroy() {
    isVisible = false;
    if (isUnloaded)
        return;
    // Set before the controller is told, so a repeated call does not report the icon twice.
    isUnloaded = true;
    if (const auto creator = controller.lock())
        creator->OnAdUnloaded(id);
    if (iconDisplay)
        iconDisplay->Dispose();
}

void InteractiveIcon::AddTrackingParam(const std::string& key, const std::string& value) {
    if (adInfo && adInfo->trackingEvents)
        adInfo->trackingEvents->AddParameter(key, value);
}

} // namespace InteractiveIcons

// Walks the queue from its next ready ad to the first whose game has no live icon. With games A, B
// and C ready and A and B shown, it passes over both and returns an icon for C; with all three
// shown, it arrives back at A and returns null.
std::shared_ptr<IAd> InteractiveIconsController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable)
        return nullptr;
    AdQueue* queue = FindQueue(placement);
    if (!queue)
        return nullptr;
    std::shared_ptr<AdData> ad = queue->GetNextReadyQueueElement(false, true);
    if (!ad)
        return nullptr;
    const std::shared_ptr<AdData> first = ad;
    // Icons that have expired or been unloaded do not block their game.
    const auto shownAlready = [this](const std::string& promotedAppId) {
        for (const auto& [iconId, weak] : icons)
            if (const auto icon = weak.lock();
                icon && !icon->IsUnloaded() && icon->Snapshot() && icon->Snapshot()->promotedAppId == promotedAppId)
                return true;
        return false;
    };
    // Each ready ad is looked at once at most: back at the first one, every game has an icon already.
    for (int tries = 0; tries <= queue->Size(); ++tries) {
        if (!shownAlready(ad->internalIdentifier)) {
            auto icon = std::make_shared<InteractiveIcons::InteractiveIcon>(
                SimpleGuid::NewGuid(32), ad->localContentAssetUrl(), DisplayedAdInfo::FromAdData(ad, placement),
                weak_from_this());
            // The map holds a weak reference, so the icon lives only as long as its user keeps it.
            icons[icon->Id()] = icon;
            Log::Info(fmt::format("[CP] Add icon id to icons. Id: {0} Uri: {1}.", icon->Id(), icon->Asset()));
            // Moves on past the ad just used, so the next request starts from another place in the
            // queue.
            queue->Advance();
            // The stored index counts from zero: index 0 of three contents is logged as 1 out of
            // 3.
            Log::Info(fmt::format("[CP] Created interactive icon ad with content at index {0} out of {1}.",
                                  ad->ContentIndex + 1, ad->contents.size()));
            return icon;
        }
        queue->Advance();
        ad = queue->GetNextReadyQueueElement(false, true);
        if (!ad || ad == first)
            return nullptr;
    }
    return nullptr;
}

void InteractiveIconsController::OnAdUnloaded(const std::string& iconId) {
    Log::Info(fmt::format("[CP] Icon with id {0} has been unloaded.", iconId));
    icons.erase(iconId);
}

} // namespace Velmoran::CrossPromo
