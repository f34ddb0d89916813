/*
 * Adds the reel's easing enum, its view and reel components and the two small animators to the
 * engine's type registry.
 */
#include "async/async_types.h"
#include "async/screens/drawing/drawing_animation.h"
#include "async/screens/drawing/small_animators.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterDrawingTypes() {
    engine::TypeRegistry::Add<DrawingAnimation::EasingType, IDrawingElement, DrawingAnimation, AnimatedMask,
                              CashAnimator>();
}

} // namespace QORVX
