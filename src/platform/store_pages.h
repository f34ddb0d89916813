#pragma once

#include "platform/stand_in.h"

#include <set>
#include <string>
#include <vector>

namespace holdvane::platform {

/// The phone's store class and package manager as cross-promotion reaches them: whether a game is installed (it has
/// a launch intent), and opening a store's page, a deep link or an installed game. Web addresses never go through
/// here: they open through the engine's browser opener.
class IStorePages {
public:
    virtual ~IStorePages() = default;
    /// Whether the package manager has a launch intent for the package. Throws when the bridge fails.
    virtual bool HasLaunchIntent(const std::string& package) = 0;
    /// A store's page of a game, by the store's package and the link built for it.
    virtual void Open(const std::string& storePackage, const std::string& link) = 0;
    virtual void OpenDeeplinkWithIntent(const std::string& storePackage, const std::string& deeplink, bool overlayMode,
                                        const std::string& ownPackage) = 0;
    virtual void OpenAppDirectly(const std::string& package) = 0;

    static IStorePages& Shared();
};

/// The desktop stand-in: the installed packages are a setting (none by default, as no other game lives beside this
/// one on a desktop), and the store calls are recorded. A store link that is a web address opens in the browser,
/// which a test intercepts; any other link (a store app's own scheme) is only recorded.
class DesktopStorePages : public StandIn, public IStorePages {
public:
    DesktopStorePages();

    bool HasLaunchIntent(const std::string& package) override;
    void Open(const std::string& storePackage, const std::string& link) override;
    void OpenDeeplinkWithIntent(const std::string& storePackage, const std::string& deeplink, bool overlayMode,
                                const std::string& ownPackage) override;
    void OpenAppDirectly(const std::string& package) override;

    void SetInstalledPackages(std::vector<std::string> packages);
    const std::set<std::string>& InstalledPackages() const { return installed; }
    /// A launch-intent question fails as a broken bridge would, for tests.
    void SetBridgeFails(bool fails) { bridgeFails = fails; }
    /// The links and packages asked to open, in order.
    const std::vector<std::string>& Opened() const { return opened; }

private:
    std::set<std::string> installed;
    std::vector<std::string> opened;
    bool bridgeFails = false;
};

} // namespace holdvane::platform
