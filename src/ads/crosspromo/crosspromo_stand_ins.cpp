/*
 * Carries the "crossPromoStandIns" settings from the running configuration to the engine's desktop
 * systems for store pages, portal breaks and portal videos, falling back to a default node where
 * the configuration gives none.
 */
#include "ads/crosspromo/crosspromo_stand_ins.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "platform/portal_ad_sdks.h"
#include "platform/store_pages.h"

namespace Velmoran::CrossPromo {

std::shared_ptr<CrossPromoStandInsConfigNode> CrossPromoStandInsConfigNode::Current() {
    std::shared_ptr<CrossPromoStandInsConfigNode> node;
    if (Core::Config)
        node = Core::Config->GetConfigNode<CrossPromoStandInsConfigNode>(ConfigKey);
    // A fresh default node covers both a missing configuration and one that yields no node, so
    // Apply can use the result without a null check.
    return node ? node : std::make_shared<CrossPromoStandInsConfigNode>();
}

void CrossPromoStandInsConfigNode::Apply() {
    if (!engine::Engine::Exists())
        return;
    const auto node = Current();
    auto& pages = engine::Engine::System<holdvane::platform::DesktopStorePages>();
    // The path repeats ConfigKey and the field name from Describe by hand, so a rename must change
    // all of them.
    node->storePages.ApplyTo(pages, "crossPromoStandIns.storePages");
    pages.SetInstalledPackages(node->installedPackages);
    node->portalBreaks.ApplyTo(engine::Engine::System<holdvane::platform::DesktopPortalBreakSdk>(),
                               "crossPromoStandIns.portalBreaks");
    node->portalVideos.ApplyTo(engine::Engine::System<holdvane::platform::DesktopPortalVideoSdk>(),
                               "crossPromoStandIns.portalVideos");
}

void CrossPromoStandInsConfigNode::Describe(engine::TypeBuilder<CrossPromoStandInsConfigNode>& type) {
    using Node = CrossPromoStandInsConfigNode;
    type.Base<Config::ConfigNode>();
    type.Field("installedPackages", &Node::installedPackages);
    type.Field("storePages", &Node::storePages);
    type.Field("portalBreaks", &Node::portalBreaks);
    type.Field("portalVideos", &Node::portalVideos);
}

} // namespace Velmoran::CrossPromo
