/*
 * Draws a hollow ring of four tinted quads outside the element's rectangle, leaving the inside
 * uncovered.
 */
#include "engine/canvas/focus_frame.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void FocusFrame::Populate(GraphicMesh& mesh, const MeshContext&) {
    const engine::Rect area = Rect().GetRect();
    const Color32 tint(color);
    const engine::Rect whole{0, 0, 1, 1};
    const float w = width;
    // Bottom and top span the corners; the sides fill in between them.
    mesh.AddQuad({area.x - w, area.y - w, area.width + 2 * w, w}, whole, tint);
    mesh.AddQuad({area.x - w, area.y + area.height, area.width + 2 * w, w}, whole, tint);
    // For an area of 100 by 50 and a width of 3, the strips are 106 by 3 and the sides 3 by 50;
    // nothing overlaps, so a translucent colour stays even.
    mesh.AddQuad({area.x - w, area.y, w, area.height}, whole, tint);
    mesh.AddQuad({area.x + area.width, area.y, w, area.height}, whole, tint);
}

void FocusFrame::Describe(TypeBuilder<FocusFrame>& type) {
    type.Base<Graphic>();
    type.Field("width", &FocusFrame::width);
}

} // namespace engine
