/*
 * Collects ground points into streaks of skid marks and draws them as one mesh of quads. Points go
 * into a fixed ring that overwrites its oldest entries, each linked by mark number to the point
 * before it in its streak. On a frame after new points arrived, a worker rebuilds the quad arrays
 * from the ring, and the main thread then uploads them to the mesh. Ring, arrays and count sit in
 * one shared block whose mutex keeps adding, rebuilding and uploading apart.
 */
#include "vehicle/skidmarks/skidmarks.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

using engine::Vector3;

engine::Ref<Skidmarks> Skidmarks::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<Skidmarks>();
    return instance;
}

// Returns the mark's number, to be passed back as lastIndex to extend the streak. -1 both starts a
// streak and reports a refused point, so feeding back a refusal begins a new streak.
int Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, int lastIndex) {
    intensity = std::min(intensity, 1.f);
    if (intensity < 0 || !buffers)
        return -1;
    lastIntensity = intensity;
    std::lock_guard lock(buffers->mutex);
    auto& ring = buffers->ring;
    const int size = static_cast<int>(ring.size());
    // Mark numbers keep growing while slots repeat: in a ring of 4, mark 6 overwrites slot 2,
    // which held mark 2.
    MarkSection& section = ring[static_cast<std::size_t>(numMarks % size)];
    section.pos = pos + normal * groundOffset;
    if (lastIndex != -1) {
        MarkSection& last = ring[static_cast<std::size_t>(lastIndex % size)];
        // The slot's centre has been moved already; a point kept back still overwrites only that.
        if (useMinDistance && engine::Distance(section.pos, last.pos) < minDistance)
            return lastIndex;
    }
    section.intensity = intensity;
    section.lastIndex = lastIndex;
    if (lastIndex != -1) {
        MarkSection& last = ring[static_cast<std::size_t>(lastIndex % size)];
        Vector3 side = engine::Cross(section.pos - last.pos, normal);
        const float length = engine::Length(side);
        // A step of no length, or one along the normal, has no sideways direction; a zero side
        // puts both edges on the centre instead of dividing by zero.
        side = length > 0.00001f ? side / length : Vector3{};
        section.posl = section.pos + side * (markWidth * 0.5f);
        section.posr = section.pos - side * (markWidth * 0.5f);
        // A streak's first point has no direction of its own: it takes the edge of the point after it.
        if (last.lastIndex == -1) {
            last.posl = section.posl;
            last.posr = section.posr;
        }
    }
    skidActive = true;
    // The worker reads this copy under the lock, not the component's own counter.
    buffers->numMarks = numMarks + 1;
    return numMarks++;
}

// The mark must not be negative, as the remainder would be too. An overwritten mark's number
// yields the newer mark in its slot.
Skidmarks::MarkSection Skidmarks::Section(int mark) const {
    if (!buffers || buffers->ring.empty())
        return {};
    std::lock_guard lock(buffers->mutex);
    return buffers->ring[static_cast<std::size_t>(mark % static_cast<int>(buffers->ring.size()))];
}

void Skidmarks::OnCreate() {
    instance = *this;
    // At least one slot, since mark numbers are taken modulo the ring size.
    maxMarks = std::max(maxMarks, 1);
    mesh = std::make_shared<engine::Mesh>();
    if (const auto renderer = GetComponent<engine::MeshRenderer>())
        renderer->SetMesh(mesh);
    buffers = std::make_shared<Buffers>();
    const auto count = static_cast<std::size_t>(maxMarks);
    buffers->maxMarks = maxMarks;
    buffers->ring.assign(count, MarkSection{});
    buffers->vertices.assign(count * 4, Vector3{});
    buffers->colors.assign(count * 4, engine::Color{0, 0, 0, 0});
    buffers->uvs.assign(count * 4, engine::Vector2{});
    // A mark closes at most one quad, so four vertices and six indices per mark suffice. Zeroed
    // indices all name vertex 0, giving triangles without area.
    buffers->triangles.assign(count * 6, 0);
}

void Skidmarks::OnDestroy() {
    // An instance created later may have taken over the static reference and must keep it.
    if (instance.Get() == this)
        instance = {};
    if (mesh)
        mesh->Clear();
    mesh.reset();
    buffers.reset();
}

void Skidmarks::OnFrame() {
    lastSkidActive = skidActive;
    if (!skidActive || !buffers)
        return;
    // Cleared before queuing, so however many points a frame adds, they cost one rebuild.
    skidActive = false;
    // The worker keeps the buffers alive; the mesh only as long as the marks exist.
    VoxelCollector::AddMultithreadOperation([shared = buffers, weakMesh = std::weak_ptr(mesh)] {
        Rebuild(*shared);
        VoxelCollector::AddMainThreadOperation([shared, weakMesh] {
            if (const auto target = weakMesh.lock())
                Upload(*shared, *target);
        });
    });
}

void Skidmarks::Rebuild(Buffers& buffers) {
    std::lock_guard lock(buffers.mutex);
    const int maxMarks = buffers.maxMarks;
    int q = 0;
    for (int i = 0; i < buffers.numMarks && i < maxMarks; ++i) {
        const MarkSection& curr = buffers.ring[static_cast<std::size_t>(i)];
        // Only quads whose earlier point is still in the ring.
        if (curr.lastIndex == -1 || curr.lastIndex <= buffers.numMarks - maxMarks)
            continue;
        // With maxMarks 4 and numMarks 6, an earlier mark of 3 or more passes the test above; mark
        // 5 is then read from slot 1.
        const MarkSection& last = buffers.ring[static_cast<std::size_t>(curr.lastIndex % maxMarks)];
        const auto v = static_cast<std::size_t>(q) * 4;
        buffers.vertices[v] = last.posl;
        buffers.vertices[v + 1] = last.posr;
        buffers.vertices[v + 2] = curr.posl;
        buffers.vertices[v + 3] = curr.posr;
        // Intensity travels in the alpha channel, so a streak fades between its points.
        buffers.colors[v] = buffers.colors[v + 1] = engine::Color{0, 0, 0, last.intensity};
        buffers.colors[v + 2] = buffers.colors[v + 3] = engine::Color{0, 0, 0, curr.intensity};
        buffers.uvs[v] = {0, 0};
        buffers.uvs[v + 1] = {1, 0};
        buffers.uvs[v + 2] = {0, 1};
        buffers.uvs[v + 3] = {1, 1};
        const auto t = static_cast<std::size_t>(q) * 6;
        const int base = q * 4;
        // Two triangles share the diagonal and wind the same way; the second quad gives 4, 6, 5
        // and 6, 7, 5.
        const int indices[6] = {base, base + 2, base + 1, base + 2, base + 3, base + 1};
        std::copy(std::begin(indices), std::end(indices), buffers.triangles.begin() + static_cast<std::ptrdiff_t>(t));
        ++q;
    }
}

void Skidmarks::Upload(Buffers& buffers, engine::Mesh& mesh) {
    // The whole arrays go up: slots past this rebuild's quads keep what earlier ones wrote.
    std::lock_guard lock(buffers.mutex);
    mesh.Clear();
    mesh.SetVertices(buffers.vertices);
    mesh.SetTriangles(std::span<const int>(buffers.triangles));
    mesh.SetColors(std::span<const engine::Color>(buffers.colors));
    mesh.SetUvs(buffers.uvs);
}

void Skidmarks::Describe(engine::TypeBuilder<Skidmarks>& type) {
    type.Base<engine::Component>();
    type.Field("maxMarks", &Skidmarks::maxMarks);
    type.Field("markWidth", &Skidmarks::markWidth);
    type.Field("groundOffset", &Skidmarks::groundOffset);
    type.Field("useMinDistance", &Skidmarks::useMinDistance);
    type.Field("minDistance", &Skidmarks::minDistance);
}

} // namespace holdvane
