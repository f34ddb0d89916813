/*
 * Turns downloaded bodies into pictures and ghosts on top of the common Cache, which calls back
 * into ParseData for the conversion. The static functions go through one shared component per
 * cache, made on demand and forgotten again in OnDestroy. The two differ on bad data: an
 * unreadable picture becomes a black texture and counts as a success, while an unreadable ghost
 * throws.
 */
#include "async/client/pictures_cache.h"

#include "async/client/json.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

#include <stdexcept>

namespace QORVX {

PicturesCache& PicturesCache::Instance() {
    if (!instance)
        instance = &engine::SceneObject::Create("PicturesCache").AddComponent<PicturesCache>();
    return *instance;
}

void PicturesCache::GetPicture(const std::string& link, SuccessHandler callback, ErrorHandler error) {
    Instance().Get(link, std::move(callback), std::move(error));
}

void PicturesCache::GetPictureOrNone(
    const std::string& link, std::function<void(const std::string& link, std::shared_ptr<engine::Sprite>)> shown) {
    // Both callbacks need the same function, and moving it into one would leave the other empty,
    // so they share it through a pointer. Neither tests it, so the caller has to pass a callable
    // one. A body that is no picture arrives here as a black sprite, not as null, because
    // ParseData does not fail for it.
    auto delivered = std::make_shared<decltype(shown)>(std::move(shown));
    GetPicture(
        link, [delivered](const Result& result) { (*delivered)(result.link, result.sprite); },
        [delivered, link](const Error&) { (*delivered)(link, nullptr); });
}

void PicturesCache::Get(const std::string& link, SuccessHandler callback, ErrorHandler error) {
    Cache::SuccessHandler delivered;
    // An empty callback has to stay empty: wrapped in the lambda it would look set to the base
    // class and throw std::bad_function_call when run.
    if (callback)
        delivered = [callback = std::move(callback)](const Cache::Result& result) {
            callback(Result{engine::Sprite::WholeTexture(result.result, 20), result.link});
        };
    Cache::Get(link, std::move(delivered), std::move(error));
}

void PicturesCache::SetMaxBufferSize(int size) {
    // The size belongs to the current component, which is made here if there is none. A cache made
    // later starts with its own default, so the size must be set again.
    Instance().bufferSize = size;
}

std::shared_ptr<engine::Texture2D> PicturesCache::ParseData(const std::string& link,
                                                            const engine::HttpResponse& download) {
    try {
        return engine::Texture2D::LoadFromMemory(engine::AsBytes(download.body), link, MaxPictureSize);
    } catch (const std::runtime_error& error) {
        // The black texture is returned like any other result, so the warning is the only trace of
        // the failed decoding.
        engine::LogWarning("{}", error.what());
        return engine::Texture2D::Black();
    }
}

void PicturesCache::OnDestroy() {
    // Only the shared component may clear the reference; another one being destroyed must not
    // disconnect the cache in use.
    if (instance.Get() == this)
        instance = nullptr;
}

void PicturesCache::Describe(engine::TypeBuilder<PicturesCache>& type) {
    type.Base<engine::Component>();
    type.Field("bufferSize", &PicturesCache::bufferSize);
    type.Field("maxTime", &PicturesCache::maxTime);
}

GhostCache& GhostCache::Instance() {
    if (!instance) {
        engine::SceneObject& object = engine::SceneObject::Create("GhostCache");
        engine::Scenes::KeepAcrossLoads(object);
        instance = &object.AddComponent<GhostCache>();
    }
    return *instance;
}

void GhostCache::GetGhost(const std::string& link, SuccessHandler success, ErrorHandler failure) {
    Instance().Get(link, std::move(success), std::move(failure));
}

Ghost GhostCache::ParseData(const std::string& link, const engine::HttpResponse& download) {
    const std::optional<JsonValue> parsed = JsonText::Parse(download.body);
    if (!parsed)
        throw std::runtime_error(link + " holds no ghost: the answer is no JSON text");
    try {
        // The text is valid JSON by now, so an exception here means that its content does not fit
        // a ghost. It is rethrown with the link in front, so both kinds of failure reach the
        // caller as a std::runtime_error naming the source.
        return Ghost::FromJson(*parsed);
    } catch (const std::exception& error) {
        throw std::runtime_error(link + " holds no ghost: " + error.what());
    }
}

void GhostCache::OnDestroy() {
    if (instance.Get() == this)
        instance = nullptr;
}

void GhostCache::Describe(engine::TypeBuilder<GhostCache>& type) {
    type.Base<engine::Component>();
    type.Field("bufferSize", &GhostCache::bufferSize);
    type.Field("maxTime", &GhostCache::maxTime);
}

} // namespace QORVX
