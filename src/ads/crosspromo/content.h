#pragma once

#include "engine/reflect/type_builder.h"

#include <map>
#include <memory>
#include <string>

namespace Velmoran::CrossPromo {

/// What the waterfall server said about one file of a promotion.
struct AssetInfo {
    std::string adUnitFormat; ///< such as "hdBannerFormat"
    std::string assetId;
    std::string originalName;   ///< the file's name on the publisher's side
    std::string size;           ///< as the server sent it, as text
    bool isSplitScreen = false; ///< an HTML page that works without a video

    static void Describe(engine::TypeBuilder<AssetInfo>& type);
};

/// One file of a promotion: where it comes from and, once downloaded, where it lies.
struct Asset {
    std::string LocalUri; ///< empty until the download completes
    std::string RemoteUri;
    /// None for the pages the client makes itself, such as the banner container.
    std::shared_ptr<AssetInfo> Info;

    static void Describe(engine::TypeBuilder<Asset>& type);
};

/// The pair of an HTML page and a video that are shown together. Both slots always exist; either may be empty.
class Content {
public:
    static constexpr std::string_view HtmlAssetKey = "Html";
    static constexpr std::string_view VideoAssetKey = "video";

    Content() : Content(nullptr, nullptr) {}
    Content(std::shared_ptr<Asset> htmlAsset, std::shared_ptr<Asset> videoAsset);

    std::shared_ptr<Asset> HtmlAsset() const;
    std::shared_ptr<Asset> VideoAsset() const;
    /// The HTML page is a split-screen page that needs no video.
    bool IsSplitAd() const;
    /// A video with an address (and, with a page, the page has one too), or a split-screen page with an address.
    bool IsValid() const;
    /// Each slot's remote address; empty for an empty slot.
    std::map<std::string, std::string> RemoteAssets() const;
    const std::map<std::string, std::shared_ptr<Asset>>& Assets() const { return assets; }

    static void Describe(engine::TypeBuilder<Content>& type);

private:
    std::map<std::string, std::shared_ptr<Asset>> assets;
};

} // namespace Velmoran::CrossPromo
