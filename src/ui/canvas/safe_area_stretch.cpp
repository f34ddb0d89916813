#include "ui/canvas/safe_area_stretch.h"

#include "engine/canvas/rect_transform.h"
#include "ui/canvas/canvas_utility.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace Velmoran::UI {

void SafeAreaStretch::Describe(engine::TypeBuilder<SafeAreaStretch>& type) {
    type.Base<engine::Component>();
    type.Field("alwaysAddSmallPadding", &SafeAreaStretch::alwaysAddSmallPadding);
    type.Field("smallPadding", &SafeAreaStretch::smallPadding);
    type.Field("stretchToTheRight", &SafeAreaStretch::stretchToTheRight);
    type.Field("stretchToTheLeft", &SafeAreaStretch::stretchToTheLeft);
    type.Field("stretchToTheTop", &SafeAreaStretch::stretchToTheTop);
    type.Field("stretchToTheBottom", &SafeAreaStretch::stretchToTheBottom);
}

void SafeAreaStretch::Apply(const Window& window) {
    SafeAreaInsets insets;
    if (const UIService* service = UIService::Current(); service && service->IsShrankToSafeArea())
        insets = CanvasUtility::CalculateSafeArea(window.AlternativeCanvas());
    if (alwaysAddSmallPadding) {
        insets.left += smallPadding;
        insets.right += smallPadding;
        insets.top += smallPadding;
        insets.bottom += smallPadding;
    }
    if (!stretchToTheTop)
        insets.top = 0;
    if (!stretchToTheBottom)
        insets.bottom = 0;
    if (!stretchToTheLeft)
        insets.left = 0;
    if (!stretchToTheRight)
        insets.right = 0;
    engine::RectTransform& rect = Object().GetOrAddComponent<engine::RectTransform>();
    rect.SetAnchors(engine::Vector2(0), engine::Vector2(1));
    rect.SetOffsetMax({insets.right, insets.top});
    rect.SetOffsetMin({-insets.left, -insets.bottom});
}

} // namespace Velmoran::UI
