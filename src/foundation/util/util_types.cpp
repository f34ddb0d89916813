/*
 * Adds the utility types to the engine's type registry in one function, which has to run before
 * anything looks these types up there.
 */
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "foundation/foundation_types.h"
#include "foundation/util/animation_curve_data.h"
#include "foundation/util/bezier_scene_view.h"
#include "foundation/util/bezier_spline.h"
#include "foundation/util/grid_utility.h"
#include "foundation/util/object_reference.h"
#include "foundation/util/progress_over_time.h"
#include "foundation/util/text_gizmos.h"
#include "foundation/util/triangle_test.h"
#include "foundation/util/unclamped_eulers.h"
#include "foundation/util/value_randomizer.h"
#include "foundation/util/vector_records.h"

namespace Velmoran {

void RegisterFoundationUtilTypes() {
    // `ObjectReference` is a template, so each instantiation is a type of its own and is listed
    // separately; a reference to another kind of object needs its own entry.
    engine::TypeRegistry::Add<ObjectReferenceBase, ObjectAlternative, ObjectAlternatives,
                              ObjectReference<engine::SceneObject>, ObjectReference<engine::Mesh>,
                              ObjectReference<engine::Material>>();
    // The value records, components and helper types stand here by name, without their shared base
    // types.
    engine::TypeRegistry::Add<Byte4, Float2, Float3, Float4, AnimationCurveData, UnclampedEulers, ValueRandomizer,
                              TriangleTest, GridUtility, TimerData, RealTimeDelta, TextGizmos, BezierSplineSerializable,
                              BezierDraw, Line>();
}

} // namespace Velmoran
