/*
 * Dresses league banners, resets layout when banner ads are off, and fits graphics to the root
 * canvas. For a league banner, both a promotion event and enabling lead to `ChangeBanner`, and
 * only when the league differs from the one held. `ChangeBanner` takes its colours from the tier
 * palettes, loaded on first need, and uses the league as the index into colours, sprites and
 * league objects alike. The other two components work on their own: one acts once at creation, the
 * other at each enable.
 */
#include "app/widgets/banners.h"

#include "app/widgets/color_palettes.h"
#include "async/modes/qorvx_config.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/features.h"
#include "ui/controls/label.h"

#include <limits>

namespace holdvane {

using Velmoran::Log;

namespace {

// Empty references are skipped, so a banner may leave some of its images unassigned.
void Paint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (image)
        image->SetColor(color);
}

/// The first two of a list: the banner's shapes come in pairs.
template <class List, class Action>
void FirstTwo(const List& list, Action action) {
    // Lists with fewer than two entries are fine; entries from the third on are left untouched.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, list.size()); ++i)
        action(list[i]);
}

} // namespace

// The subscription lasts from start to destruction, not just while enabled, so a disabled banner
// is repainted on promotion too.
void BannerAssigner::OnStart() {
    QORVX::Betting::PromotedToLeague.Add(this, [this](const QORVX::PromotedToLeagueEventArgs& args) {
        if (args.newLeague != index)
            ChangeBanner(args.newLeague);
    });
}

void BannerAssigner::OnDestroy() {
    // The handler captures `this`, so it must be gone before the component is.
    QORVX::Betting::PromotedToLeague.RemoveAll(this);
}

void BannerAssigner::OnEnable() {
    // Catches up with the current league at each enable. As `index` starts at -1, league 0 also
    // counts as a change the first time.
    if (const BattleLoopHandler* battles = BattleLoopHandler::Instance())
        if (const int current = battles->GetCurrentLeague(); current != index)
            ChangeBanner(current);
}

void BannerAssigner::AssigneColors() {
    lightColors = UIColorPaletteConfig::LightTierColors();
    darkColors = UIColorPaletteConfig::DarkTierColors();
}

void BannerAssigner::ChangeBanner(int newIndex) {
    // Negative values become 0 silently, while 5 and above are logged first: -2 and 7 both show
    // league 0, but only 7 leaves an error.
    if (newIndex < 0)
        newIndex = 0;
    if (newIndex >= LeagueCount) {
        Log::Error("Index out of range setting to 0 was  " + std::to_string(newIndex));
        newIndex = 0;
    }
    index = newIndex;
    // An empty list means the colours are not loaded yet. If loading yields nothing, the next call
    // tries again.
    if (lightColors.empty())
        AssigneColors();
    const auto at = static_cast<std::size_t>(index);
    // The palette decides how many colours there are, so `LeagueCount` alone does not make the
    // index valid. With three light colours, leagues 3 and 4 stop here, before anything is
    // painted.
    if (at >= lightColors.size() || at >= darkColors.size()) {
        Log::Error("Index higher than Colors Length. Index: " + std::to_string(index));
        return;
    }
    const engine::Color light = lightColors[at];
    const engine::Color dark = darkColors[at];
    // A league without a sprite passes null to the banner images instead of leaving the previous
    // league's sprite in place.
    const std::shared_ptr<engine::Sprite> sprite = at < banners.size() ? banners[at] : nullptr;
    FirstTwo(bckRectangles, [&](const auto& image) { Paint(image, light); });
    FirstTwo(badgeRectangles, [&](const auto& image) { Paint(image, dark); });
    FirstTwo(badges, [&](const auto& image) { Paint(image, dark); });
    FirstTwo(bannerImages, [&](const engine::Ref<engine::Image>& image) {
        if (image)
            image->SetSprite(sprite);
    });
    if (leagueLabel)
        leagueLabel->SetColor(light);
    // All league objects go off before the chosen one goes on, so no earlier league stays visible
    // and an object listed for several leagues still ends up active.
    for (const engine::Ref<engine::SceneObject>& object : league)
        if (object)
            object->SetActive(false);
    for (const engine::Ref<engine::Image>& image : additionalColorImagesDark)
        Paint(image, dark);
    for (const engine::Ref<engine::Image>& image : additionalColorImagesLight)
        Paint(image, light);
    if (at < league.size() && league[at])
        league[at]->SetActive(true);
    Paint(glow, light);
    Paint(glow2, light);
}

void BannerUIAdjustment::OnCreate() {
    // The feature is read once, at creation; a later change does not move the layout.
    if (Features::State(Features::ADS_BannerID))
        return;
    for (const engine::Ref<engine::Transform>& transform : ScaleReset)
        if (transform)
            transform->SetLocalScale(engine::Vector3(1));
    for (const engine::Ref<engine::RectTransform>& rect : AnchoredPositionReset)
        if (rect)
            rect->SetAnchoredPosition({0, 0});
}

void FitRectToScreen::OnEnable() {
    const engine::Ref<engine::Graphic> graphic = GetComponent<engine::Graphic>();
    engine::Ref<engine::Canvas> canvas = graphic ? graphic->GetCanvas() : engine::Ref<engine::Canvas>{};
    if (!graphic || !canvas)
        return;
    // The root canvas is the outermost one above the graphic.
    for (engine::Ref<engine::Transform> above = canvas->GetTransform().Parent(); above; above = above->Parent())
        if (const engine::Ref<engine::Canvas> outer = above->Object().GetComponent<engine::Canvas>())
            canvas = outer;
    const engine::Ref<engine::RectTransform> root = canvas->GetComponent<engine::RectTransform>();
    const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>();
    if (!root || !rect)
        return;
    const engine::Rect area = root->GetRect();
    // Anything below the smallest normal positive float counts as unset, negatives included. The
    // derived value is stored, so later enables do not measure a rectangle this method has already
    // resized. A zero corner height leaves 0, and the next enable tries again.
    if (aspect < std::numeric_limits<float>::min()) {
        const engine::Rect own = rect->GetRect();
        const engine::Vector2 corner = own.Max();
        aspect = corner.y != 0 ? corner.x / corner.y : 0;
    }
    const engine::Vector3 at = GetTransform().Position();
    const engine::Vector3 rootAt = canvas->GetTransform().Position();
    // Starts from the position held before resizing, so an axis that is not fitted keeps its
    // coordinate.
    engine::Vector3 placed = at;
    if (xAxis) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, area.width);
        placed.x = rootAt.x;
    }
    // `maintainAspect` sets the height even with `yAxis` off, and derives it from the root's
    // width: a root 1920 wide with aspect 2 gives 960. Without a usable aspect the root's height
    // is taken.
    if (yAxis || maintainAspect) {
        const float height = maintainAspect && aspect > 0 ? area.width / aspect : area.height;
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
        placed.y = rootAt.y;
    }
    GetTransform().SetPosition(placed);
    // Comes after the horizontal fit so that the minimum applies to the fitted size.
    if (useMinWidth && rect->SizeDelta().x < minWidth)
        rect->SetSizeDelta({minWidth, rect->SizeDelta().y});
}

void BannerAssigner::Describe(engine::TypeBuilder<BannerAssigner>& type) {
    type.Base<engine::Component>();
    type.Field("bckRectangles", &BannerAssigner::bckRectangles);
    type.Field("badges", &BannerAssigner::badges);
    type.Field("badgeRectangles", &BannerAssigner::badgeRectangles);
    type.Field("league", &BannerAssigner::league);
    type.Field("glow", &BannerAssigner::glow);
    type.Field("glow2", &BannerAssigner::glow2);
    type.Field("bannerImages", &BannerAssigner::bannerImages);
    type.Field("leagueLabel", &BannerAssigner::leagueLabel);
    type.Field("additionalColorImagesLight", &BannerAssigner::additionalColorImagesLight);
    type.Field("additionalColorImagesDark", &BannerAssigner::additionalColorImagesDark);
    type.Field("banners", &BannerAssigner::banners);
    type.Command("ChangeBanner", &BannerAssigner::ChangeBanner);
}

void BannerUIAdjustment::Describe(engine::TypeBuilder<BannerUIAdjustment>& type) {
    type.Base<engine::Component>();
    type.Field("ScaleReset", &BannerUIAdjustment::ScaleReset);
    type.Field("AnchoredPositionReset", &BannerUIAdjustment::AnchoredPositionReset);
}

void FitRectToScreen::Describe(engine::TypeBuilder<FitRectToScreen>& type) {
    type.Base<engine::Component>();
    type.Field("xAxis", &FitRectToScreen::xAxis);
    type.Field("yAxis", &FitRectToScreen::yAxis);
    type.Field("useMinWidth", &FitRectToScreen::useMinWidth);
    type.Field("minWidth", &FitRectToScreen::minWidth);
    type.Field("maintainAspect", &FitRectToScreen::maintainAspect);
    // A positive value set here beforehand is used as it is, and nothing is measured.
    type.Field("aspect", &FitRectToScreen::aspect);
}

} // namespace holdvane
