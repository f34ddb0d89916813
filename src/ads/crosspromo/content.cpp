/*
 * Holds a promotion's page and video in a map with two fixed keys and judges whether the pair can
 * be shown. The constructor fills both slots even with null, so a key that is present says nothing
 * about its asset, and the readers test the pointer as well.
 */
#include "ads/crosspromo/content.h"

namespace Velmoran::CrossPromo {

Content::Content(std::shared_ptr<Asset> htmlAsset, std::shared_ptr<Asset> videoAsset) {
    assets.emplace(HtmlAssetKey, std::move(htmlAsset));
    assets.emplace(VideoAssetKey, std::move(videoAsset));
}

std::shared_ptr<Asset> Content::HtmlAsset() const {
    const auto found = assets.find(std::string(HtmlAssetKey));
    return found == assets.end() ? nullptr : found->second;
}

std::shared_ptr<Asset> Content::VideoAsset() const {
    const auto found = assets.find(std::string(VideoAssetKey));
    return found == assets.end() ? nullptr : found->second;
}

bool Content::IsSplitAd() const {
    const auto html = HtmlAsset();
    return html && html->Info && html->Info->isSplitScreen;
}

bool Content::IsValid() const {
    if (assets.empty())
        return false;
    const auto html = HtmlAsset();
    // A split-screen page with an address passes here, before the video is looked at.
    if (html && !html->RemoteUri.empty() && IsSplitAd())
        return true;
    const auto video = VideoAsset();
    if (!video || video->RemoteUri.empty())
        return false;
    // The video is good by now; a page is optional, but one that is there needs an address.
    return !html || !html->RemoteUri.empty();
}

std::map<std::string, std::string> Content::RemoteAssets() const {
    std::map<std::string, std::string> remote;
    for (const auto& [key, asset] : assets)
        remote.emplace(key, asset ? asset->RemoteUri : std::string());
    return remote;
}

} // namespace Velmoran::CrossPromo
