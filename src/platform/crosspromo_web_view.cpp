#include "platform/crosspromo_web_view.h"

#include "engine/net/browser.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace holdvane::platform {

namespace {

/// The value of "$asset_path_0$" in a content map, without its "file://"; empty when there is none. Only this one
/// key is looked for, by plain text search: the map is made by the game, but read here as untrusted text.
std::string ContentFileOf(std::string_view contentMap) {
    constexpr std::string_view key = "\"$asset_path_0$\":\"";
    const std::size_t at = contentMap.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = contentMap.find('"', start);
    if (end == std::string_view::npos)
        return {};
    std::string value(contentMap.substr(start, end - start));
    constexpr std::string_view scheme = "file://";
    if (value.rfind(scheme, 0) == 0)
        value.erase(0, scheme.size());
    return value;
}

std::string ReadStart(const std::string& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text(limit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

bool IdCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

} // namespace

std::string_view NameOf(WebViewKind kind) {
    switch (kind) {
    case WebViewKind::Interstitial: return "Interstitial";
    case WebViewKind::Rewarded: return "Rewarded";
    case WebViewKind::Banner: return "Banner";
    case WebViewKind::MoreGames: return "MoreGames";
    }
    return "Unknown";
}

ICrossPromoWebView& ICrossPromoWebView::Shared() {
    return engine::Engine::System<DesktopCrossPromoWebView>();
}

DesktopCrossPromoWebView::DesktopCrossPromoWebView() : StandIn("CrossPromoWebView") {}

std::vector<std::string> DesktopCrossPromoWebView::ScanPlatformIds(std::string_view page) {
    constexpr std::string_view attribute = "data-platform-id=";
    page = page.substr(0, std::min(page.size(), ScanLimit));
    std::vector<std::string> ids;
    for (std::size_t at = page.find(attribute); at != std::string_view::npos && ids.size() < MaxPlatformIds;
         at = page.find(attribute, at + 1)) {
        std::size_t start = at + attribute.size();
        if (start >= page.size())
            break;
        const char quote = page[start];
        if (quote != '"' && quote != '\'')
            continue;
        ++start;
        const std::size_t end = page.find(quote, start);
        if (end == std::string_view::npos)
            break;
        const std::string_view value = page.substr(start, end - start);
        if (!value.empty() && value.size() <= 128 && std::all_of(value.begin(), value.end(), IdCharacter) &&
            std::find(ids.begin(), ids.end(), value) == ids.end())
            ids.emplace_back(value);
    }
    return ids;
}

void DesktopCrossPromoWebView::Show(WebViewKind kind, const std::string& adId, const std::string& hostPath,
                                    const std::string& contentMap) {
    std::erase_if(pages, [&](const Page& page) { return page.kind == kind; });
    Page page;
    page.kind = kind;
    page.adId = adId;
    page.hostPath = hostPath;
    page.contentFile = ContentFileOf(contentMap);
    page.platformIds = ScanPlatformIds(ReadStart(hostPath, ScanLimit));
    pages.push_back(std::move(page));
    const std::string call = "Show" + std::string(NameOf(kind));
    // The answer reaches the listener that is set after this call, as the phone's does.
    Answer(
        "Show",
        [this, kind, adId] {
            for (Page& shown : pages)
                if (shown.kind == kind && shown.adId == adId)
                    shown.onScreen = true;
            Emit(kind, adId, "shown", "true");
            if (!WindowsShown())
                Act(kind, player);
        },
        [this, kind, adId] {
            std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
            Emit(kind, adId, "shown", "false");
        },
        call);
}

void DesktopCrossPromoWebView::SetAdEventListener(WebViewKind kind, WebViewListener listener) {
    std::erase_if(listeners, [&](const auto& entry) { return entry.first == kind; });
    listeners.emplace_back(kind, std::move(listener));
    Record("SetAdEventListener", std::string(NameOf(kind)));
}

void DesktopCrossPromoWebView::InitializeBanner() {
    Record("InitializeBanner");
}

void DesktopCrossPromoWebView::HideBanner() {
    Record("HideBanner");
    for (Page& page : pages)
        if (page.kind == WebViewKind::Banner)
            page.onScreen = false;
}

void DesktopCrossPromoWebView::UnloadBanner() {
    Record("UnloadBanner");
    const auto found = std::find_if(pages.begin(), pages.end(),
                                    [](const Page& page) { return page.kind == WebViewKind::Banner; });
    if (found == pages.end())
        return;
    const std::string adId = found->adId;
    pages.erase(found);
    Later([this, adId] { Emit(WebViewKind::Banner, adId, "unloaded", ""); });
}

void DesktopCrossPromoWebView::OpenStore(const std::string& storePackage, const std::string& link) {
    Record("OpenStore", storePackage);
    OpenWebPage(link);
}

void DesktopCrossPromoWebView::OpenAppDirectly(const std::string& packageId) {
    // No other game is installed beside this one on the desktop.
    Record("OpenAppDirectly", packageId);
}

void DesktopCrossPromoWebView::OpenWebPage(const std::string& url) {
    Record("OpenWebPage");
    openedPages.push_back(url);
    if (!interceptOpener)
        engine::OpenInBrowser(url);
}

const DesktopCrossPromoWebView::Page* DesktopCrossPromoWebView::Shown(WebViewKind kind) const {
    for (const Page& page : pages)
        if (page.kind == kind)
            return &page;
    return nullptr;
}

bool DesktopCrossPromoWebView::Press(WebViewKind kind, Button button) {
    const Page* page = Shown(kind);
    if (!page || !page->onScreen)
        return false;
    const std::string adId = page->adId;
    switch (button) {
    case Button::Click: {
        // A page that lists its games reports the click as the first game's; otherwise as a plain click.
        Record("Press", "click");
        Emit(kind, adId, "click", "click");
        break;
    }
    case Button::Close:
    case Button::WatchedToTheEnd:
        Record("Press", button == Button::Close ? "close" : "watched to the end");
        std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
        Emit(kind, adId, "hidden",
             kind == WebViewKind::Rewarded && button == Button::WatchedToTheEnd ? "true" : "false");
        break;
    case Button::Failed:
        Record("Press", "failed");
        std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
        Emit(kind, adId, "shown", "false");
        Emit(kind, adId, "hidden", "false");
        break;
    }
    return true;
}

void DesktopCrossPromoWebView::Act(WebViewKind kind, const std::string& action) {
    if (action == "close")
        Press(kind, Button::Close);
    else if (action == "complete")
        Press(kind, Button::WatchedToTheEnd);
    else if (action == "click")
        Press(kind, Button::Click);
}

void DesktopCrossPromoWebView::Emit(WebViewKind kind, const std::string& adId, const std::string& eventId,
                                    const std::string& data) {
    for (const auto& [listenerKind, listener] : listeners)
        if (listenerKind == kind && listener) {
            const WebViewListener copy = listener;
            copy(adId, eventId, data);
            return;
        }
}

void DesktopCrossPromoWebView::EndFrame() {
    if (WindowsShown())
        DrawWindow();
}

void DesktopCrossPromoWebView::DrawWindow() {
    // TODO(platform): the canvas window of the page shown, with its click, close, watched-to-the-end and failed
    // buttons; until it is drawn, a played game answers as the settings' "player" says.
}

} // namespace holdvane::platform
