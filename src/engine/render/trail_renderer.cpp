/*
 * Records where an object has been and draws that path as a tapering ribbon. Update drops points
 * that are too old and appends new ones, so the queue runs from oldest to newest. Gather turns the
 * queue into strip points for one camera, rebuilds the mesh through BuildStrip and lists it for
 * drawing.
 */
#include "engine/render/trail_renderer.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/internal/draw_list.h"
#include "engine/render/internal/strip.h"
#include "engine/render/mesh.h"
#include "engine/scene/transform.h"

namespace engine {

void TrailRenderer::Update(float now) {
    while (!points.empty() && now - points.front().born > time)
        points.pop_front();
    // Checked after the ageing above, so that a trail that no longer emits still runs out.
    if (!emitting)
        return;
    const Vector3 position = GetTransform().Position();
    // Distance counts from the last point kept, not the last frame, so slow movement adds up: at
    // 0.04 m a frame, the third frame passes 0.1 m.
    if (points.empty() || Distance(points.back().position, position) >= minVertexDistance)
        points.push_back({position, now});
}

Vector3 TrailRenderer::WorldBoundsCenter() const {
    // Starting at the object covers the ribbon's joined end and gives an empty trail a place.
    Vector3 low = GetTransform().Position(), high = low;
    for (const Point& point : points) {
        low = glm::min(low, point.position);
        high = glm::max(high, point.position);
    }
    return (low + high) * 0.5f;
}

Vector3 TrailRenderer::WorldBoundsExtents() const {
    Vector3 low = GetTransform().Position(), high = low;
    for (const Point& point : points) {
        low = glm::min(low, point.position);
        high = glm::max(high, point.position);
    }
    // The ribbon turns with the camera, so half its greater width is added on every axis.
    return (high - low) * 0.5f + std::max(startWidth, endWidth) * 0.5f;
}

void TrailRenderer::Gather(detail::DrawList& list, const detail::View& view) {
    if (points.empty())
        return;
    std::vector<detail::StripPoint> strip;
    const float now = view.now;
    const auto add = [&](const Vector3& position, float born) {
        // Age 0 at the object, 1 at the oldest point a trail keeps.
        const float age = time > 0 ? std::clamp((now - born) / time, 0.f, 1.f) : 1.f;
        // With `time` 2, a point 0.5 s old has age 0.25; widths 1 and 0 then give 0.75.
        strip.push_back({position, startWidth + (endWidth - startWidth) * age, Lerp(startColor, endColor, age)});
    };
    for (auto point = points.rbegin(); point != points.rend(); ++point)
        if (strip.empty() || point != points.rbegin())
            add(point->position, point->born);
    // Closes the gap between the newest point and the object, unless it is too short to give a
    // direction.
    if (emitting && Distance(points.back().position, GetTransform().Position()) > 1e-4f)
        strip.insert(strip.begin(), {GetTransform().Position(), startWidth, startColor});
    // The mesh is shared by all cameras, so each rebuild replaces what the previous one was given.
    detail::BuildStrip(this->strip, strip, view.position, false);
    if (this->strip->VertexCount() == 0)
        return;
    list.items.push_back(detail::StripDrawItem(*this, *this->strip));
}

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& type) {
    type.Base<Renderer>();
    type.Field("time", &TrailRenderer::time);
    type.Field("startWidth", &TrailRenderer::startWidth);
    type.Field("endWidth", &TrailRenderer::endWidth);
    type.Field("startColor", &TrailRenderer::startColor);
    type.Field("endColor", &TrailRenderer::endColor);
    type.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    type.Field("emitting", &TrailRenderer::emitting);
    type.Command("Clear", &TrailRenderer::Clear);
}

} // namespace engine
