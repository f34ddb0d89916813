#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

/// An arena of 5,000 chunk renderers, 16 m apart, seen by a driving camera in its middle.
struct Arena {
    explicit Arena(EngineOptions::Video video = EngineOptions::Video::None)
        : engine([video] {
              EngineOptions options;
              options.video = video;
              options.contentFolders = {DefaultContentFolder()};
              options.width = 640;
              options.height = 360;
              options.sound = EngineOptions::Sound::None;
              options.simulatedTime = true;
              return options;
          }()) {
        Build();
    }

    Engine engine;
    Ref<Camera> camera;

    void Build() {
        auto chunk = Mesh::MakeBox(Vector3(16));
        std::vector<std::shared_ptr<Material>> materials{std::make_shared<Material>(), std::make_shared<Material>()};
        for (int i = 0; i < 5000; ++i) {
            SceneObject& object = SceneObject::Create("Chunk");
            object.GetTransform().SetPosition({(i % 100 - 50) * 16.f, (i / 100 % 2) * 16.f, (i / 200 - 12) * 16.f});
            object.AddComponent<MeshRenderer>([&](MeshRenderer& renderer) {
                renderer.SetMesh(chunk);
                renderer.SetSharedMaterial(materials[static_cast<std::size_t>(i % 2)]);
            });
        }
        SceneObject& eye = SceneObject::Create("Camera");
        eye.GetTransform().SetPosition({0, 20, 0});
        eye.GetTransform().SetEulerAngles({15, 30, 0});
        camera = eye.AddComponent<Camera>([](Camera& camera) { camera.farClipPlane = 400; });
        engine.RunFrame();
    }
};

void CullAndSubmitFiveThousandRenderers(benchmark::State& state) {
    Arena arena;
    if (state.range(0)) {
        // From high above, every chunk is in view: the most a frame submits.
        arena.camera->GetTransform().SetPosition({0, 1500, 0});
        arena.camera->GetTransform().SetEulerAngles({90, 0, 0});
        arena.camera->farClipPlane = 3000;
    }
    RenderSystem& drawing = Engine::System<RenderSystem>();
    for (auto _ : state)
        drawing.Cull();
    drawing.Draw();
    state.counters["renderers"] = drawing.RendererCount();
    state.counters["visible"] = Graphics::LastFrame().visibleRenderers;
}
BENCHMARK(CullAndSubmitFiveThousandRenderers)->ArgName("allVisible")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The whole drawing phase without a device: culling, lists and the visibility notices.
void DrawPhaseWithoutDevice(benchmark::State& state) {
    Arena arena;
    RenderSystem& drawing = Engine::System<RenderSystem>();
    for (auto _ : state)
        drawing.Draw();
}
BENCHMARK(DrawPhaseWithoutDevice)->Unit(benchmark::kMillisecond);

/// The same frame drawn for real on the software renderer, so that this includes the driver's share as well.
void DrawFiveThousandRenderersOffscreen(benchmark::State& state) {
    Arena arena(EngineOptions::Video::Offscreen);
    for (auto _ : state)
        arena.engine.RunFrame();
    state.counters["drawCalls"] = Graphics::LastFrame().drawCalls;
}
BENCHMARK(DrawFiveThousandRenderersOffscreen)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace engine
