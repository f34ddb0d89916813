/*
 * Fills canvas images with icons of promoted games, either one slot at a time or as a row of
 * tagged elements. Single displays join a shared queue when they start, and one routine waits for
 * the service and then starts their loading in priority order. A display takes an icon from the
 * service, lets it load, polls until it is ready, and only then sets its texture and turns on its
 * canvas group. The container follows its displays through their Shown and Hidden events. The
 * overlay fetches icons for its whole row in one call, and a click finds its icon by the element's
 * index.
 */
#include "ads/crosspromo/icons/icons_ui.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/icons/interactive_icons.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/util/priority_queue.h"

#include <utility>

namespace Velmoran::CrossPromo::InteractiveIconsUI {

namespace {

/// The displays waiting for the start-up loading, lowest priority value first, shared by all of them.
PriorityQueue::SimplePriorityQueue<engine::Ref<InteractiveIconsUiSingleDisplay>, int>& InitQueue() {
    // The queue outlives the displays in it, so an entry may refer to a display that is gone by
    // the time it is taken out.
    static PriorityQueue::SimplePriorityQueue<engine::Ref<InteractiveIconsUiSingleDisplay>, int> queue;
    return queue;
}
// Shared by the displays: StartUpLoading sets it, so that the displays starting after it only join
// the queue, and creating a display clears it.
bool alreadyStartedInit = false;
// With a retry every 0.25 s and a patience of 10 s, a display makes 40 waits and 41 attempts
// before it gives up.
constexpr float OwnLoadingRetrySeconds = 0.25f;
constexpr float OwnLoadingPatienceSeconds = 10;

// Null means that there is no service yet or that it has no icon to give now; the loading routines
// treat both alike and ask again.
std::shared_ptr<InteractiveIcons::InteractiveIcon> TakeIcon() {
    CrossPromoService* service = CrossPromoService::Current();
    if (!service)
        return nullptr;
    return service->GetAd<InteractiveIcons::InteractiveIcon>();
}

} // namespace

void InteractiveIconsUiSingleDisplay::OnCreate() {
    // A reference that is already set is kept; only an unset one is looked up on the display's own
    // object.
    if (!image)
        image = GetComponent<engine::RawImage>();
    if (!canvasGroup)
        canvasGroup = GetComponent<engine::CanvasGroup>();
    alreadyStartedInit = false;
}

void InteractiveIconsUiSingleDisplay::OnStart() {
    // Nothing is loaded yet, so the slot starts transparent and takes no clicks. A display that
    // does not load at start stays so until Show or NextAd.
    SetVisible(false);
    if (!loadAdAtStart)
        return;
    // Joins the queue before the routine can start, because that routine serves only what it finds
    // in the queue.
    InitQueue().Enqueue(engine::Ref<InteractiveIconsUiSingleDisplay>(*this), priority);
    if (!alreadyStartedInit)
        StartRoutine(StartUpLoading());
}

// Runs on one display but serves them all: it waits without a time limit until the service has an
// icon, then empties the queue.
engine::Routine InteractiveIconsUiSingleDisplay::StartUpLoading() {
    alreadyStartedInit = true;
    // One frame first, so that every display that starts in this frame has joined the queue.
    co_await engine::NextFrame();
    for (;;) {
        CrossPromoService* service = CrossPromoService::Current();
        if (service && service->IsAdAvailable<InteractiveIcons::InteractiveIcon>())
            break;
        co_await engine::NextFrame();
    }
    engine::Ref<InteractiveIconsUiSingleDisplay> display;
    // Each display's loading is started and not awaited, so one that finds no icon does not hold
    // up the next. Of priorities 5 and 1, the display with 1 asks for its icon first. The handle
    // is kept on the display it belongs to, where StopLoading looks for it.
    while (InitQueue().TryDequeue(display))
        if (display)
            display->loading = display->StartRoutine(display->OwnLoading());
}

engine::Routine InteractiveIconsUiSingleDisplay::OwnLoading() {
    // Time spent without a service does not count against the patience below.
    while (!CrossPromoService::Current())
        co_await engine::NextFrame();
    // At start the files of the later games may still be on their way: a display whose turn comes first waits a
    // while for its own icon rather than staying empty.
    for (float waited = 0;; waited += OwnLoadingRetrySeconds) {
        // Kept in the member at once, so that Unload can destroy the icon even while its picture
        // is still loading.
        ad = TakeIcon();
        if (ad)
            break;
        if (waited >= OwnLoadingPatienceSeconds)
            co_return;
        co_await engine::RealSeconds(OwnLoadingRetrySeconds);
    }
    // Show only begins the loading of the file; the texture comes some frames later.
    ad->Show();
    co_await ShowWhenReady(ad);
}

// Takes the icon by value, so the routine keeps it alive while it waits, even if `ad` is replaced
// meanwhile.
engine::Routine
InteractiveIconsUiSingleDisplay::ShowWhenReady(std::shared_ptr<InteractiveIcons::InteractiveIcon> icon) {
    while (!icon->IsReady()) {
        // A failed or unloaded icon would not become ready by waiting; the slot then stays hidden.
        if (icon->HasFailed() || icon->IsUnloaded())
            co_return;
        co_await engine::NextFrame();
    }
    if (image)
        image->SetTexture(icon->Tex());
    SetVisible(true);
}

// Asks for the next icon while the old one still exists, because the controller passes over games
// that have a live icon. If the only game on offer is the one just shown, the attempts run out,
// the old icon is destroyed and the slot ends up empty.
engine::Routine InteractiveIconsUiSingleDisplay::LoadNextIcon() {
    auto next = TakeIcon();
    // The member is emptied for the length of the wait, so OnFrame and PromotedGame no longer see
    // the old icon, while the local pointer keeps it alive.
    const auto previous = std::exchange(ad, nullptr);
    SetVisible(false);
    // The next game's file may still be on its way: the slot waits a while for it, and keeps the game it showed
    // meanwhile, so that the wait ends with another game and not the same one again.
    for (float waited = 0; !next && waited < OwnLoadingPatienceSeconds; waited += OwnLoadingRetrySeconds) {
        co_await engine::RealSeconds(OwnLoadingRetrySeconds);
        next = TakeIcon();
    }
    // Destroying the icon releases its game to the controller, so this has to come after the last
    // attempt to take another one.
    if (previous)
        previous->Destroy();
    if (!next)
        co_return;
    ad = next;
    ad->Show();
    co_await ShowWhenReady(next);
}

// Compares with the image's present texture, so a still picture is not set again on every frame.
void InteractiveIconsUiSingleDisplay::OnFrame() {
    // Animated icons change their texture as their frames go by.
    if (ad && image && ad->IsReady())
        if (const auto texture = ad->Tex(); texture != image->texture)
            image->SetTexture(texture);
}

void InteractiveIconsUiSingleDisplay::OnPointerClick(engine::PointerEventData&) {
    if (!isVisible)
        return;
    // The click goes out before NextAd gives up the icon; the click task holds its own reference
    // and can finish after the slot has moved on.
    if (ad)
        ad->Click();
    NextAd();
}

// Lifts an earlier Hide. The visibility asked for here is the icon's own, which is set once its
// picture has loaded, so a slot whose icon is missing, failed or still loading goes on to another
// icon.
void InteractiveIconsUiSingleDisplay::Show() {
    forceHide = false;
    if (!ad || !ad->IsVisible()) {
        NextAd();
        return;
    }
    if (image)
        image->SetTexture(ad->Tex());
    SetVisible(true);
}

// The flag stays set until Show. An icon that finishes loading in between is kept, but does not
// appear.
void InteractiveIconsUiSingleDisplay::Hide() {
    forceHide = true;
    SetVisible(false);
}

// The running routine is stopped first, so that two of them do not fill the same slot.
void InteractiveIconsUiSingleDisplay::NextAd() {
    StopLoading();
    loading = StartRoutine(LoadNextIcon());
}

void InteractiveIconsUiSingleDisplay::StopLoading() {
    if (loading)
        StopRoutine(loading);
    loading = {};
}

// A request to show is turned down while `forceHide` is set, and then raises Hidden. The events
// come with every call, even when nothing changed, so listeners must accept repeats.
void InteractiveIconsUiSingleDisplay::SetVisible(bool visible) {
    isVisible = visible && !forceHide;
    if (canvasGroup) {
        canvasGroup->SetAlpha(isVisible ? 1.f : 0.f);
        // Alpha alone would leave an unseen icon in the way of the pointer.
        canvasGroup->interactable = isVisible;
        canvasGroup->blocksRaycasts = isVisible;
    }
    if (isVisible)
        Shown.Raise(*this);
    else
        Hidden.Raise(*this);
}

// Stops the routine before destroying the icon; otherwise it could put a new one into `ad`
// afterwards.
void InteractiveIconsUiSingleDisplay::Unload() {
    StopLoading();
    if (ad)
        ad->Destroy();
    ad = nullptr;
}

void InteractiveIconsUiSingleDisplay::OnDestroy() {
    Unload();
}

std::string InteractiveIconsUiSingleDisplay::PromotedGame() const {
    return ad && ad->Snapshot() ? ad->Snapshot()->promotedAppId : std::string();
}

void InteractiveIconsUiSingleDisplay::Describe(engine::TypeBuilder<InteractiveIconsUiSingleDisplay>& type) {
    type.Base<engine::Component>();
    type.Command("Show", &InteractiveIconsUiSingleDisplay::Show);
    type.Command("Hide", &InteractiveIconsUiSingleDisplay::Hide);
    type.Command("NextAd", &InteractiveIconsUiSingleDisplay::NextAd);
    type.Command("Unload", &InteractiveIconsUiSingleDisplay::Unload);
    type.Command("IsVisible", &InteractiveIconsUiSingleDisplay::IsVisible);
    type.Command("PromotedGame", &InteractiveIconsUiSingleDisplay::PromotedGame);
    type.Field("loadAdAtStart", &InteractiveIconsUiSingleDisplay::loadAdAtStart);
    type.Field("priority", &InteractiveIconsUiSingleDisplay::priority);
    type.Field("image", &InteractiveIconsUiSingleDisplay::image);
    type.Field("canvasGroup", &InteractiveIconsUiSingleDisplay::canvasGroup);
}

// The children are gathered once, inactive ones included, so displays added later are not
// followed.
void IconContainer::OnCreate() {
    if (!canvasGroup)
        canvasGroup = GetComponent<engine::CanvasGroup>();
    icons = GetComponentsInChildren<InteractiveIconsUiSingleDisplay>(engine::Inactive::Include);
}

// Paired with OnDisable: without the removal there, enabling the container again would subscribe
// it twice.
void IconContainer::OnEnable() {
    for (const auto& display : icons)
        if (display) {
            display->Shown.Add(this, &IconContainer::OnIconShown);
            display->Hidden.Add(this, &IconContainer::OnIconHidden);
        }
}

void IconContainer::OnDisable() {
    for (const auto& display : icons)
        if (display) {
            display->Shown.Remove(this, &IconContainer::OnIconShown);
            display->Hidden.Remove(this, &IconContainer::OnIconHidden);
        }
}

void IconContainer::OnIconShown(InteractiveIconsUiSingleDisplay&) {
    SetVisible(true);
}

// A display updates its own flag before it raises the event, so the one that has just hidden no
// longer counts here. With two displays shown, the first to hide leaves the container visible and
// the second hides it.
void IconContainer::OnIconHidden(InteractiveIconsUiSingleDisplay&) {
    for (const auto& display : icons)
        if (display && display->IsVisible())
            return;
    SetVisible(false);
}

void IconContainer::SetVisible(bool visible) {
    if (!canvasGroup)
        return;
    canvasGroup->SetAlpha(visible ? 1.f : 0.f);
    canvasGroup->interactable = visible;
}

void IconContainer::Describe(engine::TypeBuilder<IconContainer>& type) {
    type.Base<engine::Component>();
    type.Field("canvasGroup", &IconContainer::canvasGroup);
}

void OverlayIconElement::OnPointerClick(engine::PointerEventData&) {
    // An element that was not bound to an overlay ignores the click.
    if (overlay)
        overlay->ClickIcon(index);
}

void OverlayIconElement::Describe(engine::TypeBuilder<OverlayIconElement>& type) {
    type.Base<engine::Component>();
}

void InteractiveIconsUiOverlay::OnCreate() {
    instance = this;
}

// Finds the elements anew each time the overlay is enabled. An element's position in `icons` is
// also the index of its ad and the one its click reports.
void InteractiveIconsUiOverlay::OnEnable() {
    if (!iconLayoutDocument)
        iconLayoutDocument = engine::Ref<engine::SceneObject>(Object());
    icons.clear();
    for (const auto& rect :
         iconLayoutDocument->GetComponentsInChildren<engine::RectTransform>(engine::Inactive::Include))
        if (rect && rect->Object().Tag() == IconClassname)
            icons.emplace_back(rect->Object());
    // The layout decides how many icons there are, whatever was set.
    iconCount = static_cast<std::int32_t>(icons.size());
    // Resizing keeps the icons already taken at their indexes, so enabling the overlay again does
    // not lose them; new places start out null.
    if (ads.size() != icons.size())
        ads.resize(icons.size());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        engine::SceneObject& element = *icons[i];
        if (overrideIconSizeInLayout)
            if (const auto rect = element.GetComponent<engine::RectTransform>()) {
                // At the default 15 mm this gives 96 * 15 / 25.4, about 56.7 canvas units for each
                // side.
                const float side = ReferenceDpi * iconSizeInMm / MmInInch;
                rect->SetSizeDelta({side, side});
            }
        // The click component from an earlier enabling is used again, so an element does not
        // collect several.
        auto click = element.GetComponent<OverlayIconElement>();
        if (!click)
            click = element.AddComponent<OverlayIconElement>();
        click->overlay = engine::Ref<InteractiveIconsUiOverlay>(*this);
        click->index = static_cast<int>(i);
    }
    HideAll();
    // Raised once the elements are bound and counted, so a listener can already read them.
    Init.Raise();
    if (prepared)
        StartRoutine(ShowWhenReady());
}

void InteractiveIconsUiOverlay::OnStart() {
    if (showIconsOnStart && !prepared)
        StartRoutine(Prepare());
}

engine::Routine InteractiveIconsUiOverlay::Prepare() {
    // Set before the wait, so that ShowAll during it does not start a second fetch.
    prepared = true;
    for (;;) {
        CrossPromoService* service = CrossPromoService::Current();
        if (service && service->IsAdAvailable<InteractiveIcons::InteractiveIcon>())
            break;
        co_await engine::NextFrame();
    }
    // An element for which no game is left stays hidden.
    CrossPromoService* service = CrossPromoService::Current();
    // OnEnable has sized `ads` to the row, so one icon is asked for per element.
    const int count = static_cast<int>(ads.size());
    ads = service ? service->GetAdsInBulk<InteractiveIcons::InteractiveIcon>(count) : decltype(ads)(ads.size());
    for (const auto& icon : ads)
        if (icon)
            icon->Show();
    co_await ShowWhenReady();
}

// Shows the row in one go, once no icon is still loading. Failed, unloaded and missing icons do
// not hold it up.
engine::Routine InteractiveIconsUiOverlay::ShowWhenReady() {
    co_await engine::NextFrame();
    for (;;) {
        bool ready = true;
        for (const auto& icon : ads)
            if (icon && !icon->IsReady() && !icon->HasFailed() && !icon->IsUnloaded())
                ready = false;
        if (ready)
            break;
        co_await engine::NextFrame();
    }
    bool any = false;
    // Bounded by both lists, since their lengths may differ. With four elements, three icons and
    // one of those failed, two elements appear and the other two stay hidden.
    for (std::size_t i = 0; i < ads.size() && i < icons.size(); ++i) {
        const auto texture = ads[i] ? ads[i]->Tex() : nullptr;
        if (icons[i])
            if (const auto image = icons[i]->GetComponent<engine::RawImage>(); image && texture)
                image->SetTexture(texture);
        SetElementVisible(i, texture != nullptr);
        any = any || texture;
    }
    // With no texture at all, the whole layout stays hidden.
    SetDocumentVisible(any);
}

// Before the first fetch, or after UnloadAll, this takes new icons; otherwise it shows the ones
// held.
void InteractiveIconsUiOverlay::ShowAll() {
    if (!prepared) {
        StartRoutine(Prepare());
        return;
    }
    StartRoutine(ShowWhenReady());
}

// The icons are kept, so ShowAll can bring them back without another fetch.
void InteractiveIconsUiOverlay::HideAll() {
    for (std::size_t i = 0; i < icons.size(); ++i)
        SetElementVisible(i, false);
    SetDocumentVisible(false);
}

void InteractiveIconsUiOverlay::UnloadAll() {
    for (auto& icon : ads) {
        if (icon)
            icon->Destroy();
        // The entry is emptied but not removed, because Prepare reads the number of icons to ask
        // for from the list's length.
        icon = nullptr;
    }
    HideAll();
    prepared = false;
}

void InteractiveIconsUiOverlay::ClickIcon(int index) {
    // Turns away the default index of -1, an index past the end and an element that got no game.
    if (index >= 0 && static_cast<std::size_t>(index) < ads.size() && ads[static_cast<std::size_t>(index)])
        ads[static_cast<std::size_t>(index)]->Click();
}

void InteractiveIconsUiOverlay::SetElementVisible(std::size_t index, bool visible) {
    if (index < icons.size() && icons[index])
        if (const auto group = icons[index]->GetComponent<engine::CanvasGroup>()) {
            group->SetAlpha(visible ? 1.f : 0.f);
            group->interactable = visible;
            group->blocksRaycasts = visible;
        }
}

void InteractiveIconsUiOverlay::SetDocumentVisible(bool visible) {
    documentVisible = visible;
    if (iconLayoutDocument)
        if (const auto group = iconLayoutDocument->GetComponent<engine::CanvasGroup>()) {
            group->SetAlpha(visible ? 1.f : 0.f);
            group->blocksRaycasts = visible;
        }
}

void InteractiveIconsUiOverlay::OnDestroy() {
    UnloadAll();
    // A newer overlay may have taken the place meanwhile, and must keep it.
    if (instance == this)
        instance = nullptr;
}

void InteractiveIconsUiOverlay::Describe(engine::TypeBuilder<InteractiveIconsUiOverlay>& type) {
    type.Base<engine::Component>();
    type.Field("iconCount", &InteractiveIconsUiOverlay::iconCount);
    type.Field("showIconsOnStart", &InteractiveIconsUiOverlay::showIconsOnStart);
    type.Field("overrideIconSizeInLayout", &InteractiveIconsUiOverlay::overrideIconSizeInLayout);
    type.Field("iconSizeInMm", &InteractiveIconsUiOverlay::iconSizeInMm);
    type.Field("iconLayoutDocument", &InteractiveIconsUiOverlay::iconLayoutDocument);
    type.Command("ShowAll", &InteractiveIconsUiOverlay::ShowAll);
    type.Command("HideAll", &InteractiveIconsUiOverlay::HideAll);
    type.Command("UnloadAll", &InteractiveIconsUiOverlay::UnloadAll);
    type.Command("IsDocumentVisible", &InteractiveIconsUiOverlay::IsDocumentVisible);
    type.Command("IconCount", &InteractiveIconsUiOverlay::IconCount);
}

} // namespace Velmoran::CrossPromo::InteractiveIconsUI

namespace Velmoran::CrossPromo::MockUI {

void FullScreenHideMoreGamesMock::OnCreate() {
    engine::Scenes::KeepAcrossLoads(Object());
    if (const auto button = GetComponentInChildren<engine::Button>(engine::Inactive::Include))
        button->Clicked.Add(this, [this](engine::Button&) { OnButton(); });
}

void FullScreenHideMoreGamesMock::OnButton() {
    // Raised before the object is destroyed, so listeners run while the view still exists.
    Clicked.Raise();
    engine::Destroy(engine::Ref<engine::SceneObject>(Object()));
}

void FullScreenHideMoreGamesMock::Describe(engine::TypeBuilder<FullScreenHideMoreGamesMock>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran::CrossPromo::MockUI
