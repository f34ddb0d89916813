#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "framework/util/semaphore.h"

#include <memory>

namespace Velmoran::Advertisements {
class AdvertsConfigNode;
class Banners;
class IBannerController;
} // namespace Velmoran::Advertisements

namespace holdvane {

/// Whether a banner is wanted, and the banner lock that keeps it away while any holder raises it (a match, the
/// garage, a crate opening, the banner feature switched off). Shows and hides through the banner unit, and does
/// nothing without one.
class BannerBehaviour : public Velmoran::DelayedCoreModule {
public:
    BannerBehaviour();
    ~BannerBehaviour() override;

    void Initialize() override;

    /// Wants a banner; shows it now unless the banner lock is held.
    static void Show();
    /// Wants none, and hides it.
    static void Hide();
    static std::shared_ptr<Velmoran::Advertisements::IBannerController> GetBannerController();

    static Velmoran::Semaphore& DisplayRestrictions() {
        static Velmoran::Semaphore lock;
        return lock;
    }
    static bool ShouldShow() { return shouldShow; }
    /// The rules engine, made by the module start; null before.
    Velmoran::Advertisements::Banners* Rules() const { return banners.get(); }

    /// Forgets the wish and the lock's holders, as a new start of the program.
    static void Reset();

    static void Describe(engine::TypeBuilder<BannerBehaviour>& type);

private:
    static void ShowBanner();
    static void HideBanner();
    static void Locked();
    static void Unlocked();

    static inline bool shouldShow = false;
    std::shared_ptr<Velmoran::Advertisements::AdvertsConfigNode> adConfig;
    std::unique_ptr<Velmoran::Advertisements::Banners> banners;
};

} // namespace holdvane
