#include "platform/store_pages.h"

#include "engine/core/time.h"
#include "engine/net/browser.h"

#include <stdexcept>

namespace holdvane::platform {

namespace {

bool IsWebAddress(const std::string& link) {
    return link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
}

} // namespace

IStorePages& IStorePages::Shared() {
    return engine::Engine::System<DesktopStorePages>();
}

DesktopStorePages::DesktopStorePages() : StandIn("StorePages") {}

bool DesktopStorePages::HasLaunchIntent(const std::string& package) {
    Record("HasLaunchIntent", package);
    if (bridgeFails)
        throw std::runtime_error("The package manager cannot be reached.");
    return installed.contains(package);
}

void DesktopStorePages::Open(const std::string& storePackage, const std::string& link) {
    Record("Open", storePackage);
    opened.push_back(link);
    // A store's own app is not on a desktop: its web page stands in for it, when the link is one. A run on simulated
    // time is a test or a recording, where nothing leaves the process unless a test intercepts the opener.
    if (IsWebAddress(link) && (engine::IsBrowserIntercepted() || !engine::Time::IsSimulated()))
        engine::OpenInBrowser(link);
}

void DesktopStorePages::OpenDeeplinkWithIntent(const std::string& storePackage, const std::string& deeplink, bool,
                                               const std::string&) {
    Record("OpenDeeplinkWithIntent", storePackage);
    opened.push_back(deeplink);
}

void DesktopStorePages::OpenAppDirectly(const std::string& package) {
    Record("OpenAppDirectly", package);
    opened.push_back(package);
}

void DesktopStorePages::SetInstalledPackages(std::vector<std::string> packages) {
    installed.clear();
    for (std::string& package : packages)
        if (!package.empty())
            installed.insert(std::move(package));
}

} // namespace holdvane::platform
