#pragma once

#include "async/client/cache.h"
#include "async/client/data_records.h"
#include "engine/core/ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Sprite;
class Texture2D;
template <class T>
class TypeBuilder;
} // namespace engine

namespace QORVX {

/// Player pictures fetched by URL (profile pictures in rankings and friend lists), handed out as sprites. A body
/// that is no picture, or one larger than the bound, gives the plain black texture.
class PicturesCache : public Cache<std::shared_ptr<engine::Texture2D>> {
public:
    /// The largest width and height of a downloaded picture, px: a player's picture is shown as an avatar of a row
    /// or a profile, a few hundred pixels at most on the densest screens. A larger one is refused by the size its
    /// header names, before any pixel is decoded.
    static constexpr int MaxPictureSize = 512;

    struct Result {
        /// The whole picture, centred, at 20 px per unit; a new sprite on every delivery.
        std::shared_ptr<engine::Sprite> sprite;
        std::string link;
    };
    using SuccessHandler = std::function<void(const Result&)>;

    /// The shared cache of the current scene: made on an object "PicturesCache" when there is none, and gone with
    /// the scene.
    static PicturesCache& Instance();
    /// `Get` on the shared cache.
    static void GetPicture(const std::string& link, SuccessHandler callback, ErrorHandler error = {});
    /// The picture of `link` for a row that shows it: `shown` gets the sprite, or null when the picture cannot be
    /// fetched, so that the row can put a stand-in where its placeholder spun.
    static void GetPictureOrNone(const std::string& link,
                                 std::function<void(const std::string& link, std::shared_ptr<engine::Sprite>)> shown);
    /// Delivers the picture of the URL as a sprite.
    void Get(const std::string& link, SuccessHandler callback, ErrorHandler error = {});
    /// The size of the shared cache, from its next download on.
    static void SetMaxBufferSize(int size);

    static void Describe(engine::TypeBuilder<PicturesCache>& type);

protected:
    std::shared_ptr<engine::Texture2D> ParseData(const std::string& link,
                                                 const engine::HttpResponse& download) override;

private:
    void OnDestroy() override;

    static inline engine::Ref<PicturesCache> instance;
};

/// Ghost records of other players' runs fetched by URL. A body that is no JSON, or that maps to no ghost, is a
/// failure of the fetch: it reaches the error callback and nothing is kept, so a delivered ghost always holds data.
class GhostCache : public Cache<Ghost> {
public:
    /// The shared cache, made on first use on an object "GhostCache" that lasts across scene loads.
    static GhostCache& Instance();
    static void GetGhost(const std::string& link, SuccessHandler success, ErrorHandler failure = {});

    static void Describe(engine::TypeBuilder<GhostCache>& type);

protected:
    /// Throws for a body that holds no ghost.
    Ghost ParseData(const std::string& link, const engine::HttpResponse& download) override;

private:
    void OnDestroy() override;

    static inline engine::Ref<GhostCache> instance;
};

} // namespace QORVX
