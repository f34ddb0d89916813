#include "platform/crosspromo_web_view.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/net/browser.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace holdvane::platform {

namespace {

/// The value of "$asset_path_0$" in a content map, without its "file://"; empty when there is none. Only this one
/// key is looked for, by plain text search: the map is made by the game, but read here as untrusted text.
std::string ContentValueOf(std::string_view contentMap, std::string_view name) {
    // The quotes and the colon are part of the search, so only a whole name directly followed by a
    // text value matches: with "$app_name$":"Tower" the name $app_name$ gives Tower. A space after
    // the colon would prevent the match.
    const std::string key = "\"" + std::string(name) + "\":\"";
    const std::size_t at = contentMap.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = contentMap.find('"', start);
    // A value with no closing quote or with more than 4096 characters counts as absent.
    if (end == std::string_view::npos || end - start > 4096)
        return {};
    return std::string(contentMap.substr(start, end - start));
}

/// The ids of a ", "-joined list, each kept only when it could be a platform id.
std::vector<std::string> SplitIds(const std::string& list) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    // The text after the last comma is an item too, found with end at the list's size; start then
    // becomes size + 1 and ends the loop. From "a.b, c d, e" this keeps a.b and e, because c d has
    // a space inside.
    while (start <= list.size() && ids.size() < DesktopCrossPromoWebView::MaxPlatformIds) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string id = list.substr(start, end - start);
        // For an item of spaces alone the search finds nothing and the whole item is erased; the
        // next line then adds 1 to npos, which wraps to 0, and erases from the start of an empty
        // string.
        id.erase(0, id.find_first_not_of(' '));
        id.erase(id.find_last_not_of(' ') + 1);
        // The item is dressed up as a page attribute so that ScanPlatformIds applies its own rules
        // on length and characters. Lists passed here come from ContentValueOf, which stops at the
        // first double quote, so an item cannot end the attribute early.
        if (!DesktopCrossPromoWebView::ScanPlatformIds("data-platform-id=\"" + id + "\"").empty())
            ids.push_back(std::move(id));
        start = end + 1;
    }
    return ids;
}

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
    // The buffer has the full limit at first and is then cut to the bytes really read, so a short
    // file gives just its content. A file that cannot be opened gives an empty text.
    std::string text(limit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

// The cast matters because std::isalnum is undefined for negative values, which a plain char can
// hold for bytes above 127.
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
    // Reached only by a value outside the enumeration.
    return "Unknown";
}

ICrossPromoWebView& ICrossPromoWebView::Shared() {
    return engine::Engine::System<DesktopCrossPromoWebView>();
}

DesktopCrossPromoWebView::DesktopCrossPromoWebView() : StandIn("CrossPromoWebView") {}

// Collects the quoted values of the attribute in page order, without duplicates and up to
// MaxPlatformIds. A page with the values "x.one", 'x.two' and "x.one" gives x.one and x.two. It is
// a plain text search, so the attribute is found in comments and scripts as well.
std::vector<std::string> DesktopCrossPromoWebView::ScanPlatformIds(std::string_view page) {
    constexpr std::string_view attribute = "data-platform-id=";
    // Cutting the view first bounds the work, however large the page is.
    page = page.substr(0, std::min(page.size(), ScanLimit));
    std::vector<std::string> ids;
    // Each search resumes one character after the last match, so a value that is refused does not
    // end the scan.
    for (std::size_t at = page.find(attribute); at != std::string_view::npos && ids.size() < MaxPlatformIds;
         at = page.find(attribute, at + 1)) {
        std::size_t start = at + attribute.size();
        if (start >= page.size())
            break;
        // The closing quote must be the same character as the opening one; an attribute value
        // without quotes is skipped.
        const char quote = page[start];
        if (quote != '"' && quote != '\'')
            continue;
        ++start;
        const std::size_t end = page.find(quote, start);
        // No closing quote is left, as when the limit cuts an id in two, so the partial id is
        // dropped.
        if (end == std::string_view::npos)
            break;
        const std::string_view value = page.substr(start, end - start);
        // Letters, digits, dots, underscores and hyphens need no escaping in JSON, and the events
        // built by hand from these ids rely on that.
        if (!value.empty() && value.size() <= 128 && std::all_of(value.begin(), value.end(), IdCharacter) &&
            std::find(ids.begin(), ids.end(), value) == ids.end())
            ids.emplace_back(value);
    }
    return ids;
}

void DesktopCrossPromoWebView::Show(WebViewKind kind, const std::string& adId, const std::string& hostPath,
                                    const std::string& contentMap) {
    // A new show replaces the page of the same kind, which keeps at most one page per kind in the
    // list. Shown depends on this when it returns the first match.
    std::erase_if(pages, [&](const Page& page) { return page.kind == kind; });
    Page page;
    page.kind = kind;
    page.adId = adId;
    page.hostPath = hostPath;
    page.contentFile = ContentFileOf(contentMap);
    // Only the start of the page is read from disk, no more than the scan would look at.
    page.platformIds = ScanPlatformIds(ReadStart(hostPath, ScanLimit));
    page.installedIds = SplitIds(ContentValueOf(contentMap, "$whitelist_0$"));
    // The name is cut to 80 bytes before it becomes the window's title.
    page.gameName = ContentValueOf(contentMap, "$app_name$").substr(0, 80);
    pages.push_back(std::move(page));
    const std::string call = "Show" + std::string(NameOf(kind));
    // The answer reaches the listener that is set after this call, as the phone's does.
    Answer(
        "Show",
        [this, kind, adId] {
            // The ad id is compared as well, because another show of this kind may have replaced
            // the page while the answer was on its way.
            for (Page& shown : pages)
                if (shown.kind == kind && shown.adId == adId)
                    shown.onScreen = true;
            Emit(kind, adId, "shown", "true");
            // A more-games page reports the games it lists as seen once it is up.
            if (kind == WebViewKind::MoreGames)
                if (const Page* page = Shown(kind); page && page->adId == adId && !page->platformIds.empty()) {
                    // Ids a and b become "a","b": the first gets no comma before it.
                    std::string ids;
                    for (const std::string& id : page->platformIds)
                        ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
                    // The page was looked up again after the "shown" event, since the listener may
                    // have closed or replaced it, and a pointer from before could dangle.
                    Emit(kind, adId, "impression", R"({"type":"impression","platformIds":[)" + ids + "]}");
                }
            if (!WindowsShown()) {
                // With no window to press, the configured action stands for the player and runs
                // right after the events above.
                Act(kind, player);
                return;
            }
            // Looked up once more for the same reason: the window opens only if this very ad is
            // still there after the listener has run.
            if (const Page* page = Shown(kind); page && page->adId == adId)
                OpenWindow(*page);
        },
        [this, kind, adId] {
            // Removed before the event goes out, so a listener that shows another ad in reply does
            // not lose its new page.
            std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
            Emit(kind, adId, "shown", "false");
        },
        call);
}

void DesktopCrossPromoWebView::SetAdEventListener(WebViewKind kind, WebViewListener listener) {
    // Each kind has one listener, and setting another replaces it.
    std::erase_if(listeners, [&](const auto& entry) { return entry.first == kind; });
    listeners.emplace_back(kind, std::move(listener));
    Record("SetAdEventListener", std::string(NameOf(kind)));
}

void DesktopCrossPromoWebView::InitializeBanner() {
    Record("InitializeBanner");
}

void DesktopCrossPromoWebView::HideBanner() {
    Record("HideBanner");
    // The page stays in the list but can no longer be pressed, as Press requires onScreen;
    // UnloadBanner is what removes it.
    for (Page& page : pages)
        if (page.kind == WebViewKind::Banner)
            page.onScreen = false;
    CloseWindow(WebViewKind::Banner);
}

void DesktopCrossPromoWebView::UnloadBanner() {
    Record("UnloadBanner");
    const auto found =
        std::find_if(pages.begin(), pages.end(), [](const Page& page) { return page.kind == WebViewKind::Banner; });
    // Without a banner there is no "unloaded" event.
    if (found == pages.end())
        return;
    // Copied before the erase, which destroys the page that holds it.
    const std::string adId = found->adId;
    pages.erase(found);
    CloseWindow(WebViewKind::Banner);
    // The page is gone at once, but the event waits for Later and so does not reach the listener
    // inside this call.
    Later([this, adId] { Emit(WebViewKind::Banner, adId, "unloaded", ""); });
}

void DesktopCrossPromoWebView::OpenStore(const std::string& storePackage, const std::string& link) {
    Record("OpenStore", storePackage);
    // The link goes through the common path, so it joins openedPages and obeys the same rules on
    // opening a browser.
    OpenWebPage(link);
}

void DesktopCrossPromoWebView::OpenAppDirectly(const std::string& packageId) {
    // No other game is installed beside this one on the desktop.
    Record("OpenAppDirectly", packageId);
}

void DesktopCrossPromoWebView::OpenWebPage(const std::string& url) {
    Record("OpenWebPage");
    // Kept whether or not a browser opens, while the record leaves the address out. With
    // interceptOpener set nothing opens; otherwise the engine's opener is called on real time, and
    // on simulated time only when it is intercepted.
    openedPages.push_back(url);
    // A run on simulated time is a test or a recording: nothing leaves the process unless a test intercepts the
    // engine's opener.
    if (!interceptOpener && (engine::IsBrowserIntercepted() || !engine::Time::IsSimulated()))
        engine::OpenInBrowser(url);
}

// Finds the page of a kind even when it is not on screen, so callers that need it visible check
// onScreen. The pointer holds only until pages changes, which a listener can cause through any
// event.
const DesktopCrossPromoWebView::Page* DesktopCrossPromoWebView::Shown(WebViewKind kind) const {
    for (const Page& page : pages)
        if (page.kind == kind)
            return &page;
    return nullptr;
}

// Plays a button of the page, from a window or from Act. Returns false, with no event, when there
// is no page of the kind or it is not on screen yet.
bool DesktopCrossPromoWebView::Press(WebViewKind kind, Button button) {
    const Page* page = Shown(kind);
    if (!page || !page->onScreen)
        return false;
    // Copied because the branches below erase the page before they emit.
    const std::string adId = page->adId;
    switch (button) {
    case Button::Click: {
        // A page that lists its games reports the click as the first game's; otherwise as a plain click.
        Record("Press", "click");
        // The page stays open after a click; only closing, finishing or failing removes it.
        Emit(kind, adId, "click", "click");
        break;
    }
    case Button::Close:
    case Button::WatchedToTheEnd:
        Record("Press", button == Button::Close ? "close" : "watched to the end");
        // The page and its window go before the event, so a listener that shows the next ad on
        // "hidden" does not have that one removed here.
        std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
        CloseWindow(kind);
        // The data is "true" only for a rewarded page watched to the end; closing it early, or
        // finishing a page of another kind, gives "false".
        Emit(kind, adId, "hidden",
             kind == WebViewKind::Rewarded && button == Button::WatchedToTheEnd ? "true" : "false");
        break;
    case Button::Failed:
        Record("Press", "failed");
        std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
        CloseWindow(kind);
        // A failure after the page was up takes back the "shown" and then reports "hidden", in
        // that order.
        Emit(kind, adId, "shown", "false");
        Emit(kind, adId, "hidden", "false");
        break;
    }
    return true;
}

// A click counts only for a game that the visible page lists and that is not installed. Anything
// else returns false without a record or an event.
bool DesktopCrossPromoWebView::PressGame(const std::string& platformId) {
    const Page* page = Shown(WebViewKind::MoreGames);
    if (!page || !page->onScreen ||
        std::find(page->platformIds.begin(), page->platformIds.end(), platformId) == page->platformIds.end() ||
        std::find(page->installedIds.begin(), page->installedIds.end(), platformId) != page->installedIds.end())
        return false;
    Record("PressGame", platformId);
    // The id equals one from the page scan, so it can stand in the JSON text without escaping.
    Emit(WebViewKind::MoreGames, page->adId, "click", R"({"type":"click","platformId":")" + platformId + "\"}");
    return true;
}

// Turns an action's name into a press, for runs without windows. With games a, b and c, of which a
// is installed, "click" on a more-games page presses b; if all are installed nothing happens. An
// action it does not know does nothing.
void DesktopCrossPromoWebView::Act(WebViewKind kind, const std::string& action) {
    if (action == "click" && kind == WebViewKind::MoreGames) {
        // The first game that is not installed.
        if (const Page* page = Shown(kind))
            for (const std::string& id : page->platformIds)
                if (std::find(page->installedIds.begin(), page->installedIds.end(), id) == page->installedIds.end()) {
                    // The loop must end here, since the listener may have changed the pages it
                    // walks through.
                    PressGame(id);
                    return;
                }
        return;
    }
    if (action == "close")
        Press(kind, Button::Close);
    else if (action == "complete")
        Press(kind, Button::WatchedToTheEnd);
    else if (action == "click")
        Press(kind, Button::Click);
}

// Calls the listener of the kind within this call; an event for a kind without one is dropped.
void DesktopCrossPromoWebView::Emit(WebViewKind kind, const std::string& adId, const std::string& eventId,
                                    const std::string& data) {
    for (const auto& [listenerKind, listener] : listeners)
        if (listenerKind == kind && listener) {
            // Called through a copy, because the listener may set a new one for its kind, which
            // would destroy the function while it runs. The return that follows keeps the loop
            // from going on over a changed list.
            const WebViewListener copy = listener;
            copy(adId, eventId, data);
            return;
        }
}

void DesktopCrossPromoWebView::BeginFrame() {
    StandIn::BeginFrame();
    // A full-screen page lies over the whole game, as a phone's web view does: the game's windows, which take the
    // pointer for themselves as their focus changes underneath, do not take it from the page. The event system that
    // is current may change too (the tester's overlay switches the game's off while it is up).
    if (!pointerRoot.page)
        return;
    const engine::Ref<engine::EventSystem> system = engine::EventSystem::Current();
    if (system && system != pointerRoot.system) {
        // The former event system gets its root back only if the page still holds it; a root that
        // somebody set since then stays.
        if (pointerRoot.system && pointerRoot.system->playerRoot == pointerRoot.page)
            pointerRoot.system->playerRoot = pointerRoot.previous;
        pointerRoot.system = system;
        // The new system's own root is noted before the page replaces it below, so closing the
        // page restores the right one.
        pointerRoot.previous = system->playerRoot;
    }
    if (pointerRoot.system && pointerRoot.system->playerRoot != pointerRoot.page) {
        // If a game window took the root since the last frame, that window becomes the one to
        // return to: with the page over root A and B set meanwhile, closing the page gives the
        // pointer to B.
        pointerRoot.previous = pointerRoot.system->playerRoot;
        pointerRoot.system->playerRoot = pointerRoot.page;
    }
}

// An entry whose reference no longer gives an object counts as closed.
bool DesktopCrossPromoWebView::WindowOpen(WebViewKind kind) const {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto& entry) { return entry.first == kind && entry.second.Get(); });
}

void DesktopCrossPromoWebView::CloseWindow(WebViewKind kind) {
    // Restores the former root only while the page still holds it. A banner does not take the
    // pointer, so closing one must not disturb a full-screen page's hold.
    if (kind != WebViewKind::Banner && pointerRoot.system && pointerRoot.page &&
        pointerRoot.system->playerRoot == pointerRoot.page)
        pointerRoot.system->playerRoot = pointerRoot.previous;
    // Cleared so that BeginFrame does not take the pointer again for a closed page.
    if (kind != WebViewKind::Banner)
        pointerRoot = {};
    for (auto& [windowKind, window] : windows)
        if (windowKind == kind && window.Get())
            engine::Destroy(*window);
    std::erase_if(windows, [&](const auto& entry) { return entry.first == kind; });
}

// Builds the window from the page: a frame with a stripe, the content or the list of games, and
// the buttons that fit the kind. It runs when the page's show has been answered and its events
// sent.
void DesktopCrossPromoWebView::OpenWindow(const Page& page) {
    // A window left from an earlier page of this kind goes first, so each kind has one at most.
    CloseWindow(page.kind);
    // The game's own look (its palette, panels and fonts), with a stripe that says plainly that this is a stand-in.
    constexpr engine::Color scrim{0.02f, 0.03f, 0.05f, 0.92f}, panel{0.07f, 0.1f, 0.14f, 1},
        panelLight{0.12f, 0.16f, 0.23f, 1}, accent{1, 0.54f, 0.12f, 1}, text{0.96f, 0.96f, 0.98f, 1},
        textMuted{0.6f, 0.65f, 0.72f, 1}, textDark{0.1f, 0.07f, 0.02f, 1}, disabled{0.35f, 0.39f, 0.45f, 1};
    const bool banner = page.kind == WebViewKind::Banner;
    const bool moreGames = page.kind == WebViewKind::MoreGames;
    engine::SceneObject& root = engine::SceneObject::Create("Promotion web view stand-in");
    // A page may outlast the scene it was opened in, so a scene load must not destroy it.
    engine::Scenes::KeepAcrossLoads(root);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>([](engine::Canvas& canvas) { canvas.sortingOrder = 29000; });
    // A banner gets no cover, which leaves the game visible and playable around it.
    if (!banner) {
        engine::SceneObject& cover = engine::SceneObject::Create("Scrim", root.GetTransform());
        cover.AddComponent<engine::RectTransform>().Stretch({0, 0, 0, 0});
        cover.AddComponent<engine::Image>([&](engine::Image& image) { image.SetColor(scrim); });
    }

    engine::SceneObject& frame = engine::SceneObject::Create("Page", root.GetTransform());
    engine::RectTransform& frameRect = frame.AddComponent<engine::RectTransform>();
    // The banner takes the middle half of the width at the bottom, 90 high; the others leave a
    // margin of 8 percent on each side. On a width of 1000 that is 250 to 750 against 80 to 920.
    if (banner) {
        frameRect.SetAnchors({0.25f, 0}, {0.75f, 0});
        frameRect.SetPivot({0.5f, 0});
        frameRect.SetSizeDelta({0, 90});
    } else {
        frameRect.SetAnchors({0.08f, 0.08f}, {0.92f, 0.92f});
        frameRect.SetSizeDelta({0, 0});
    }
    frame.AddComponent<engine::Image>([&](engine::Image& image) { image.SetColor(panel); });

    // The display flag chooses the font and the bold style together. In the insets the second
    // number is the bottom and the last the top, as the uses of footer and stripe below show.
    const auto label = [](engine::SceneObject& parent, std::string shown, engine::Borders insets, int size,
                          engine::Color color, bool display, engine::TextAnchor anchor) {
        engine::SceneObject& object = engine::SceneObject::Create("Label", parent.GetTransform());
        object.AddComponent<engine::RectTransform>().Stretch(insets);
        object.AddComponent<engine::Text>([&](engine::Text& made) {
            made.font = engine::Resources::Load<engine::Font>(display ? "Fonts/Display" : "Fonts/Body");
            made.fontSize = size;
            made.bold = display;
            made.alignment = anchor;
            made.SetColor(color);
            made.SetText(std::move(shown));
        });
    };
    // The stripe along the top: a stand-in, and of which kind.
    const float stripe = banner ? 24.f : 56.f;
    {
        engine::SceneObject& band = engine::SceneObject::Create("Stripe", frame.GetTransform());
        engine::RectTransform& rect = band.AddComponent<engine::RectTransform>();
        rect.SetAnchors({0, 1}, {1, 1});
        rect.SetPivot({0.5f, 1});
        rect.SetSizeDelta({0, stripe});
        band.AddComponent<engine::Image>([&](engine::Image& image) { image.SetColor(accent); });
        label(band, "STAND-IN AD  -  " + std::string(NameOf(page.kind)) + " promotion", {12, 0, 12, 0},
              banner ? 14 : 26, textDark, true, engine::TextAnchor::MiddleCenter);
    }
    // The promoted game, as the game named it; a more-games page promotes several.
    std::string title = moreGames ? std::string("More games") : page.gameName;
    // The title starts 8 below the stripe, 64 from the frame's top. A page without a game name
    // gets none, and a banner has no room for one.
    if (!banner && !title.empty())
        label(frame, title, {24, 0, 24, stripe + 8}, 40, text, true, engine::TextAnchor::UpperCenter);

    struct ButtonSpec {
        const char* text;
        Button button;
    };
    // A banner has Click and Close, an interstitial adds Failed, and a rewarded page also has
    // Watched to the end. A more-games page has no Click, since its tiles are what the player
    // presses.
    std::vector<ButtonSpec> buttons;
    if (!moreGames)
        buttons.push_back({"Click", Button::Click});
    buttons.push_back({"Close", Button::Close});
    if (!banner) {
        if (page.kind == WebViewKind::Rewarded)
            buttons.push_back({"Watched to the end", Button::WatchedToTheEnd});
        buttons.push_back({"Failed", Button::Failed});
    }
    // Makes the button without placing it; the caller sets its rectangle through the returned
    // reference.
    const auto button = [&](engine::SceneObject& parent, const std::string& shown, engine::Color fill,
                            engine::Color ink, bool interactable) -> engine::Button& {
        engine::SceneObject& object = engine::SceneObject::Create(shown, parent.GetTransform());
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::Image>([&](engine::Image& image) { image.SetColor(fill); });
        engine::Button& made = object.AddComponent<engine::Button>();
        made.SetInteractable(interactable);
        label(object, shown, {6, 4, 6, 4}, 20, ink, false, engine::TextAnchor::MiddleCenter);
        return made;
    };

    const float footer = banner ? 0.f : 76.f;
    engine::SceneObject& body = engine::SceneObject::Create("Content", frame.GetTransform());
    // The insets keep the content clear of the stripe and the buttons. On a banner the two buttons
    // reach 12 + 91 + 8 + 91 = 202 from the right, within the 260 left free; elsewhere the buttons
    // end 16 + 48 = 64 from the bottom, below the footer's 76.
    body.AddComponent<engine::RectTransform>().Stretch(
        {banner ? 8.f : 24.f, banner ? 6.f : footer, banner ? 260.f : 24.f, banner ? stripe + 4 : stripe + 64});
    if (moreGames) {
        // One tile per game of the page; an installed game is greyed and cannot be pressed.
        const float height = 56, gap = 10;
        float y = 0;
        int number = 0;
        for (const std::string& id : page.platformIds) {
            ++number;
            const bool installed =
                std::find(page.installedIds.begin(), page.installedIds.end(), id) != page.installedIds.end();
            engine::Button& tile = button(body, installed ? id + "  (installed)" : id,
                                          installed ? disabled : panelLight, installed ? textMuted : text, !installed);
            // The object is named by its place in the list, from "Game 1", while its caption shows
            // the id.
            tile.Object().SetName("Game " + std::to_string(number));
            engine::RectTransform& rect = *tile.Object().GetComponent<engine::RectTransform>();
            rect.SetAnchors({0, 1}, {1, 1});
            rect.SetPivot({0.5f, 1});
            rect.SetSizeDelta({0, height});
            // Each tile lies 56 + 10 = 66 below the one before, so the third is at 132. The list
            // does not scroll.
            rect.SetAnchoredPosition({0, -y});
            y += height + gap;
            // The id is captured by value, because the page given here may be gone when the tile
            // is pressed.
            tile.Clicked.Add(this, [this, id](engine::Button&) { PressGame(id); });
        }
        if (page.platformIds.empty())
            label(body, "This page lists no games.", {0, 0, 0, 0}, 24, textMuted, false,
                  engine::TextAnchor::MiddleCenter);
    } else {
        // The content file as a picture when it is one; anything else (a video, a page) is a marked placeholder.
        std::shared_ptr<engine::Texture2D> picture;
        if (!page.contentFile.empty()) {
            // At most 8 MiB are read, which bounds the memory that a long video can take.
            const std::string bytes = ReadStart(page.contentFile, 8 << 20);
            // Content that does not decode raises an exception and ends as the placeholder. Only
            // the text "larger than" in the message tells an oversized picture from other content,
            // so this check and the loader's wording must change together.
            try {
                picture = engine::Texture2D::LoadFromMemory(
                    engine::ByteSpan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                    page.contentFile, MaxPictureSide);
            } catch (const std::exception& error) {
                // A video or a page is no picture, as expected; a picture too large to show is said.
                if (std::string_view(error.what()).find("larger than") != std::string_view::npos)
                    engine::LogWarning("[CrossPromoWebView] the page's content is not shown: {}", error.what());
                picture = nullptr;
            }
        }
        if (picture) {
            body.AddComponent<engine::RawImage>([&](engine::RawImage& image) { image.SetTexture(picture); });
        } else {
            body.AddComponent<engine::Image>([&](engine::Image& image) { image.SetColor(panelLight); });
            label(body, "Video or page: shown here as a placeholder", {8, 8, 8, 8}, banner ? 12 : 24, textMuted, false,
                  engine::TextAnchor::MiddleCenter);
        }
    }

    // In the footer each button starts where the last one ended plus 14. A rewarded page's Click,
    // Close, Watched to the end and Failed start at 24, 168, 312 and 546.
    float x = 12;
    for (const ButtonSpec& spec : buttons) {
        engine::Button& made = button(frame, spec.text, accent, textDark, true);
        engine::RectTransform& rect = *made.Object().GetComponent<engine::RectTransform>();
        // Captions longer than 8 characters get the wide button, which here is only "Watched to
        // the end".
        const float width = std::string_view(spec.text).size() > 8 ? 220.f : 130.f;
        if (banner) {
            // Banner buttons run from the right edge inwards, so Click is the outermost at 12 and
            // Close follows at 111. Half a stripe down from the middle centres them in the part
            // under the stripe.
            rect.SetAnchors({1, 0.5f}, {1, 0.5f});
            rect.SetPivot({1, 0.5f});
            rect.SetAnchoredPosition({-x, -stripe / 2});
            rect.SetSizeDelta({width * 0.7f, 40});
            x += width * 0.7f + 8;
        } else {
            rect.SetAnchors({0, 0}, {0, 0});
            rect.SetPivot({0, 0});
            rect.SetAnchoredPosition({x + 12, 16});
            rect.SetSizeDelta({width, 48});
            x += width + 14;
        }
        // Copied for the handler, since a press can erase the page that this reference names.
        const WebViewKind kind = page.kind;
        const Button which = spec.button;
        made.Clicked.Add(this, [this, kind, which](engine::Button&) { Press(kind, which); });
    }
    // CloseWindow and WindowOpen find the window through this entry.
    windows.emplace_back(page.kind, engine::Ref<engine::SceneObject>(root));
    // The pointer reaches only what lies under the player's interface root: a full-screen page takes it, as a
    // phone's web view takes every touch, and gives it back when it closes.
    if (!banner) {
        pointerRoot = {};
        // Set even when no event system is current, so that BeginFrame takes the pointer as soon
        // as there is one.
        pointerRoot.page = engine::Ref<engine::SceneObject>(root);
        if (const engine::Ref<engine::EventSystem> system = engine::EventSystem::Current()) {
            // The former root is stored before the next line overwrites it; it is what CloseWindow
            // puts back.
            pointerRoot = {system, system->playerRoot, engine::Ref<engine::SceneObject>(root)};
            system->playerRoot = root;
        }
    }
}

} // namespace holdvane::platform
