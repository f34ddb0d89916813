/*
 * Keeps one program-wide wish for a banner and turns it into show and hide calls on the banner
 * controller. Show and Hide record the wish; while the banner lock is held the controller is only
 * told to hide, and freeing the lock shows the banner again if it is still wanted. Starting the
 * module hooks the lock and, when the ad config is found, builds the rules that make these calls
 * as the game moves between states.
 */
#include "ads/policy/banner_behaviour.h"

#include "ads/core/advertisements_extensions.h"
#include "ads/policy/adverts_config_node.h"
#include "ads/policy/banners.h"
#include "ads/policy/interstitial_behaviour.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace holdvane {

using Velmoran::Advertisements::AdvertisementsServiceExtensions;

BannerBehaviour::BannerBehaviour() = default;
BannerBehaviour::~BannerBehaviour() = default;

void BannerBehaviour::Initialize() {
    if (DelayInit())
        return;
    auto& lock = DisplayRestrictions();
    lock.Locked.RemoveStatic(&BannerBehaviour::Locked);
    lock.Unlocked.RemoveStatic(&BannerBehaviour::Unlocked);
    lock.Locked.AddStatic(&BannerBehaviour::Locked);
    lock.Unlocked.AddStatic(&BannerBehaviour::Unlocked);
    if (!adConfig && Velmoran::Core::Config)
        adConfig = Velmoran::Core::Config->GetConfigNode<Velmoran::Advertisements::AdvertsConfigNode>(
            Velmoran::Advertisements::AdvertsConfigNode::ConfigKey);
    // Without a config node the module still counts as initialized, just with no rules.
    if (adConfig && !banners) {
        banners = std::make_unique<Velmoran::Advertisements::Banners>();
        banners->Initialize(adConfig->banners);
    }
    SetIsInitialized(true);
}

void BannerBehaviour::Show() {
    shouldShow = true;
    auto& lock = DisplayRestrictions();
    if (lock.IsLocked()) {
        // The wish is kept for when the lock is freed.
        engine::LogError("SHOW BANNER FAILED, locked {}", lock.Value());
        return;
    }
    ShowBanner();
}

void BannerBehaviour::Hide() {
    shouldShow = false;
    HideBanner();
}

std::shared_ptr<Velmoran::Advertisements::IBannerController> BannerBehaviour::GetBannerController() {
    return AdvertisementsServiceExtensions::GetBannerController(AdvertisementsServiceExtensions::Service().get());
}

void BannerBehaviour::ShowBanner() {
    // Asked on each show and not on hiding, so a banner already up can still be hidden after the
    // purchase.
    if (InterstitialBehaviour::NoAdsPurchased())
        return;
    if (auto banner = GetBannerController())
        banner->Show();
}

void BannerBehaviour::HideBanner() {
    if (auto banner = GetBannerController())
        banner->Hide();
}

void BannerBehaviour::Locked() {
    HideBanner();
}

void BannerBehaviour::Unlocked() {
    if (shouldShow)
        ShowBanner();
}

void BannerBehaviour::Reset() {
    // The wish goes first: freeing the lock may call Unlocked, which would otherwise show the
    // banner again.
    shouldShow = false;
    DisplayRestrictions().SetValue(0);
}

void BannerBehaviour::Describe(engine::TypeBuilder<BannerBehaviour>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
