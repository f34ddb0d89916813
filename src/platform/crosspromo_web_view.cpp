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
            if (!WindowsShown()) {
                Act(kind, player);
                return;
            }
            if (const Page* page = Shown(kind); page && page->adId == adId)
                OpenWindow(*page);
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
    CloseWindow(WebViewKind::Banner);
}

void DesktopCrossPromoWebView::UnloadBanner() {
    Record("UnloadBanner");
    const auto found =
        std::find_if(pages.begin(), pages.end(), [](const Page& page) { return page.kind == WebViewKind::Banner; });
    if (found == pages.end())
        return;
    const std::string adId = found->adId;
    pages.erase(found);
    CloseWindow(WebViewKind::Banner);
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
    // A run on simulated time is a test or a recording: nothing leaves the process unless a test intercepts the
    // engine's opener.
    if (!interceptOpener && (engine::IsBrowserIntercepted() || !engine::Time::IsSimulated()))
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
        CloseWindow(kind);
        Emit(kind, adId, "hidden",
             kind == WebViewKind::Rewarded && button == Button::WatchedToTheEnd ? "true" : "false");
        break;
    case Button::Failed:
        Record("Press", "failed");
        std::erase_if(pages, [&](const Page& shown) { return shown.kind == kind && shown.adId == adId; });
        CloseWindow(kind);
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

bool DesktopCrossPromoWebView::WindowOpen(WebViewKind kind) const {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto& entry) { return entry.first == kind && entry.second.Get(); });
}

void DesktopCrossPromoWebView::CloseWindow(WebViewKind kind) {
    if (kind != WebViewKind::Banner && pointerRoot.system && pointerRoot.page &&
        pointerRoot.system->playerRoot == pointerRoot.page)
        pointerRoot.system->playerRoot = pointerRoot.previous;
    if (kind != WebViewKind::Banner)
        pointerRoot = {};
    for (auto& [windowKind, window] : windows)
        if (windowKind == kind && window.Get())
            engine::Destroy(*window);
    std::erase_if(windows, [&](const auto& entry) { return entry.first == kind; });
}

void DesktopCrossPromoWebView::OpenWindow(const Page& page) {
    CloseWindow(page.kind);
    const bool banner = page.kind == WebViewKind::Banner;
    engine::SceneObject& root = engine::SceneObject::Create("Promotion web view stand-in");
    engine::Scenes::KeepAcrossLoads(root);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>([](engine::Canvas& canvas) { canvas.sortingOrder = 29000; });

    engine::SceneObject& frame = engine::SceneObject::Create("Page", root.GetTransform());
    engine::RectTransform& frameRect = frame.AddComponent<engine::RectTransform>();
    if (banner) {
        frameRect.SetAnchors({0.25f, 0}, {0.75f, 0});
        frameRect.SetPivot({0.5f, 0});
        frameRect.SetSizeDelta({0, 90});
    } else {
        frameRect.Stretch({40, 40, 40, 40});
    }
    frame.AddComponent<engine::Image>([](engine::Image& image) { image.SetColor({0.08f, 0.08f, 0.1f, 0.96f}); });

    // The content file as a picture when it is one; anything else (a video, a page) is a marked placeholder.
    std::shared_ptr<engine::Texture2D> picture;
    if (!page.contentFile.empty()) {
        const std::string bytes = ReadStart(page.contentFile, 8 << 20);
        try {
            picture = engine::Texture2D::LoadFromMemory(
                engine::ByteSpan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), page.contentFile,
                4096);
        } catch (const std::exception&) {
            picture = nullptr;
        }
    }
    engine::SceneObject& body = engine::SceneObject::Create("Content", frame.GetTransform());
    body.AddComponent<engine::RectTransform>().Stretch({8, banner ? 8.f : 70.f, banner ? 260.f : 8.f, 40});
    if (picture) {
        body.AddComponent<engine::RawImage>([&](engine::RawImage& image) { image.SetTexture(picture); });
    } else {
        body.AddComponent<engine::Image>([](engine::Image& image) { image.SetColor({0.25f, 0.25f, 0.3f, 1}); });
    }

    const auto label = [](engine::SceneObject& parent, std::string text, engine::Borders insets, int size) {
        engine::SceneObject& object = engine::SceneObject::Create("Label", parent.GetTransform());
        object.AddComponent<engine::RectTransform>().Stretch(insets);
        object.AddComponent<engine::Text>([&](engine::Text& made) {
            made.font = engine::Resources::Load<engine::Font>("Fonts/Body");
            made.fontSize = size;
            made.SetColor({1, 1, 1, 1});
            made.SetText(std::move(text));
        });
    };
    std::string title = "STAND-IN " + std::string(NameOf(page.kind)) + " promotion";
    if (!page.platformIds.empty())
        title += " - " + page.platformIds.front();
    if (!picture)
        title += " [no picture: placeholder]";
    label(frame, title, {10, 0, 10, 4}, banner ? 14 : 22);

    struct ButtonSpec {
        const char* text;
        Button button;
    };
    std::vector<ButtonSpec> buttons{{"Click", Button::Click}, {"Close", Button::Close}};
    if (!banner) {
        if (page.kind == WebViewKind::Rewarded)
            buttons.push_back({"Watched to the end", Button::WatchedToTheEnd});
        buttons.push_back({"Failed", Button::Failed});
    }
    float x = 8;
    for (const ButtonSpec& spec : buttons) {
        engine::SceneObject& object = engine::SceneObject::Create(spec.text, frame.GetTransform());
        engine::RectTransform& rect = object.AddComponent<engine::RectTransform>();
        const float width = std::string_view(spec.text).size() > 8 ? 190.f : 110.f;
        if (banner) {
            rect.SetAnchors({1, 0.5f}, {1, 0.5f});
            rect.SetPivot({1, 0.5f});
            rect.SetAnchoredPosition({-x, 0});
        } else {
            rect.SetAnchors({0, 0}, {0, 0});
            rect.SetPivot({0, 0});
            rect.SetAnchoredPosition({x, 12});
        }
        rect.SetSizeDelta({width, 44});
        x += width + 10;
        object.AddComponent<engine::Image>([](engine::Image& image) { image.SetColor({0.2f, 0.45f, 0.8f, 1}); });
        engine::Button& button = object.AddComponent<engine::Button>();
        const WebViewKind kind = page.kind;
        const Button which = spec.button;
        button.Clicked.Add(this, [this, kind, which](engine::Button&) { Press(kind, which); });
        label(object, spec.text, {4, 4, 4, 4}, 16);
    }
    windows.emplace_back(page.kind, engine::Ref<engine::SceneObject>(root));
    // The pointer reaches only what lies under the player's interface root: a full-screen page takes it, as a
    // phone's web view takes every touch, and gives it back when it closes.
    if (!banner)
        if (const engine::Ref<engine::EventSystem> system = engine::EventSystem::Current()) {
            pointerRoot = {system, system->playerRoot, engine::Ref<engine::SceneObject>(root)};
            system->playerRoot = root;
        }
}

} // namespace holdvane::platform
