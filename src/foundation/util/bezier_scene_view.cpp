#include "foundation/util/bezier_scene_view.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"

namespace Velmoran {

void Line::Describe(TypeBuilder<Line>& type) {
    type.Base<Component>();
    type.Field("p0", &Line::p0).Field("p1", &Line::p1);
}

void BezierSceneViewManager::SetSpline(std::shared_ptr<BezierSplineSerializable> newSpline) {
    spline = std::move(newSpline);
    if (spline && spline->parent && !spline->parent->Object().GetComponent<BezierDraw>())
        spline->parent->Object().AddComponent<BezierDraw>();
    if (spline)
        shouldDraw = true;
}

void BezierSceneViewManager::ClearSpline() {
    if (spline && spline->parent)
        if (const Ref<BezierDraw> marker = spline->parent->Object().GetComponent<BezierDraw>())
            engine::DestroyImmediately(Ref<Component>(marker.Get()));
    spline.reset();
    shouldDraw = false;
}

std::shared_ptr<BezierSplineSerializable> BezierSceneViewManager::NewSpline(Ref<Transform> parent) {
    auto made = std::make_shared<BezierSplineSerializable>();
    made->Reset();
    made->parent = parent;
    return made;
}

} // namespace Velmoran
