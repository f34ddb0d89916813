#pragma once

#include "engine/core/ref.h"
#include "platform/stand_in.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class EventSystem;
class SceneObject;
} // namespace engine

namespace holdvane::platform {

/// The web views that show cross-promotion creatives, one per kind.
enum class WebViewKind { Interstitial, Rewarded, Banner, MoreGames };
std::string_view NameOf(WebViewKind kind);

/// What a web view reports: the ad id given to its show call, a short event name and its data.
using WebViewListener =
    std::function<void(const std::string& adId, const std::string& eventId, const std::string& data)>;

/// The phone's web views for promotion pages, and its store-page opener. Listeners are called on the main thread.
class ICrossPromoWebView {
public:
    virtual ~ICrossPromoWebView() = default;

    /// Shows the host page at `hostPath`, replacing each key of the JSON object `contentMap` by its value.
    virtual void Show(WebViewKind kind, const std::string& adId, const std::string& hostPath,
                      const std::string& contentMap) = 0;
    virtual void SetAdEventListener(WebViewKind kind, WebViewListener listener) = 0;
    /// Once, before the first banner call.
    virtual void InitializeBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void UnloadBanner() = 0;

    /// A store's page of a game.
    virtual void OpenStore(const std::string& storePackage, const std::string& link) = 0;
    virtual void OpenAppDirectly(const std::string& packageId) = 0;
    /// A web page, in the device's browser.
    virtual void OpenWebPage(const std::string& url) = 0;

    static ICrossPromoWebView& Shared();
};

/// The desktop stand-in. A page is never rendered and nothing it names is run or fetched: the stand-in reads the
/// `data-platform-id` attributes of the host page (a bounded scan of its first bytes), shows the content file as a
/// picture, or a marked placeholder for anything else, in a canvas window with the buttons a player would have
/// (click, close, watched to the end, failed), and reports them as the web view's events. Without windows it answers
/// "shown" by the settings' outcome of the call "Show", and then does what `SetPlayer` says a player did: "none" (the
/// default, the page stays until `Press`), "close", "complete" or "click".
class DesktopCrossPromoWebView : public StandIn, public ICrossPromoWebView {
public:
    /// Bytes of a host page read for its ids.
    static constexpr std::size_t ScanLimit = std::size_t{64} * 1024;
    static constexpr std::size_t MaxPlatformIds = 16;
    /// The widest and highest content picture, px: a page fills at most the screen, which this covers at full
    /// resolution; a larger one is refused by the size its header names, before any pixel is decoded.
    static constexpr int MaxPictureSide = 2048;

    enum class Button { Click, Close, WatchedToTheEnd, Failed };

    DesktopCrossPromoWebView();

    void Show(WebViewKind kind, const std::string& adId, const std::string& hostPath,
              const std::string& contentMap) override;
    void SetAdEventListener(WebViewKind kind, WebViewListener listener) override;
    void InitializeBanner() override;
    void HideBanner() override;
    void UnloadBanner() override;
    void OpenStore(const std::string& storePackage, const std::string& link) override;
    void OpenAppDirectly(const std::string& packageId) override;
    void OpenWebPage(const std::string& url) override;

    /// A player's press on the page shown now of that kind; false when none is shown.
    bool Press(WebViewKind kind, Button button);
    /// A player's press on one listed game of the more-games page; false when none is shown, the page does not list
    /// the game, or the game is installed (greyed).
    bool PressGame(const std::string& platformId);
    /// The page shown now of that kind.
    struct Page {
        WebViewKind kind = WebViewKind::Interstitial;
        std::string adId;
        std::string hostPath;
        std::string contentFile; ///< the "$asset_path_0$" file, without its scheme
        std::vector<std::string> platformIds;
        /// The listed games that are installed, from the page's "$whitelist_0$"; a more-games page greys them.
        std::vector<std::string> installedIds;
        /// The promoted game's name, from "$app_name$"; empty when the game gave none.
        std::string gameName;
        bool onScreen = false;
    };
    const Page* Shown(WebViewKind kind) const;
    /// Web pages asked for, in order. While `InterceptOpener` is set, and on simulated time, they are only recorded.
    const std::vector<std::string>& OpenedPages() const { return openedPages; }
    void InterceptOpener(bool intercept) { interceptOpener = intercept; }
    /// What a player does once a page is on screen, without windows: "none", "close", "complete" or "click".
    void SetPlayer(std::string action) { player = std::move(action); }

    /// The `data-platform-id` values of a page's text, at most `MaxPlatformIds`, within the first `ScanLimit`
    /// bytes; values with anything but letters, digits, '.', '_' and '-' are left out.
    static std::vector<std::string> ScanPlatformIds(std::string_view page);

    /// Whether the window of a page of that kind is open.
    bool WindowOpen(WebViewKind kind) const;

    void BeginFrame() override;

private:
    void Emit(WebViewKind kind, const std::string& adId, const std::string& eventId, const std::string& data);
    void Act(WebViewKind kind, const std::string& action);
    void OpenWindow(const Page& page);
    void CloseWindow(WebViewKind kind);

    std::vector<Page> pages;
    std::vector<std::pair<WebViewKind, WebViewListener>> listeners;
    std::vector<std::string> openedPages;
    bool interceptOpener = false;
    std::string player = "none";
    std::vector<std::pair<WebViewKind, engine::Ref<engine::SceneObject>>> windows;
    // The interface root that a full-screen page took over from the event system, to give back on its close.
    struct PointerRoot {
        engine::Ref<engine::EventSystem> system;
        engine::Ref<engine::SceneObject> previous, page;
    } pointerRoot;
};

} // namespace holdvane::platform
