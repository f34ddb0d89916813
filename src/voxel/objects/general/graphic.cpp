/*
 * Keeps one process-wide line batch and forwards its segments to the engine's debug drawing.
 * StartLine opens it, DrawLine counts into it and EndLine drops the material and the count, so
 * BatchCount has to be read before closing.
 */
#include "voxel/objects/general/graphic.h"

#include "engine/render/debug_draw.h"
#include "engine/render/material.h"

namespace holdvane {

namespace {

/// The open batch; line drawing runs on the main thread only.
struct Batch {
    std::shared_ptr<engine::Material> material;
    bool open = false;
    int count = 0;

    static Batch& Get() {
        static Batch batch;
        return batch;
    }
};

} // namespace

void Graphic::StartLine(std::shared_ptr<engine::Material> material) {
    Batch& batch = Batch::Get();
    if (batch.open)
        EndLine();
    batch.material = std::move(material);
    batch.open = true;
    batch.count = 0;
}

void Graphic::DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color) {
    Batch& batch = Batch::Get();
    if (!batch.open) {
        // Can't recurse without end: the overload called opens a batch before it comes back here.
        DrawLine(posA, posB, color, nullptr);
        return;
    }
    engine::DebugDraw::Line(posA, posB, color);
    ++batch.count;
}

void Graphic::EndLine() {
    Batch& batch = Batch::Get();
    batch.material.reset();
    batch.open = false;
    batch.count = 0;
}

// Shares the single batch, so calling this between StartLine and EndLine closes the caller's batch
// and leaves none open. Later segments then each get a batch of their own.
void Graphic::DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color,
                       std::shared_ptr<engine::Material> material) {
    StartLine(std::move(material));
    DrawLine(posA, posB, color);
    EndLine();
}

void Graphic::DrawLine(const engine::Vector3& posA, const engine::Vector3& posB, const engine::Color& color,
                       std::shared_ptr<engine::Material> material, int /*lines*/) {
    DrawLine(posA, posB, color, std::move(material));
}

bool Graphic::BatchOpen() {
    return Batch::Get().open;
}

int Graphic::BatchCount() {
    return Batch::Get().count;
}

} // namespace holdvane
