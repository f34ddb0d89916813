/*
 * Hands the canvas module's assets, layout components, graphics, event types and controls to the
 * type registry in one call, grouped by kind.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/focus_frame.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/canvas/sprite.h"
#include "engine/canvas/text.h"
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void RegisterCanvasTypes() {
    TypeRegistry::Add<Font, Sprite, SpriteAtlas>();
    TypeRegistry::Add<RectTransform, Canvas, CanvasScaler, SafeArea, CanvasGroup, Mask>();
    TypeRegistry::Add<Graphic, Image, RawImage, Text, FocusFrame>();
    TypeRegistry::Add<LayoutElement, LayoutGroup, LinearLayoutGroup, HorizontalLayoutGroup, VerticalLayoutGroup,
                      GridLayoutGroup, ContentSizeFitter>();
    TypeRegistry::Add<EventSystem, PhysicsRaycaster>();
    // Selectable is listed ahead of Button, Toggle, Slider and Scrollbar, whose Describe functions
    // name it as their base.
    TypeRegistry::Add<Selectable, Button, Toggle, ToggleGroup, Slider, Scrollbar, ScrollRect>();
}

} // namespace engine
