#include "devtools/testergui/debug_components.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "match/game_manager.h"
#include "ui/controls/label.h"
#include "vehicle/vehicle.h"

#include <fmt/format.h>

namespace Velmoran::TesterGUI {

std::string PlayerCords::PositionText(float x, float y, float z) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z);
}

void PlayerCords::OnFrame() {
    if (!label)
        return;
    const auto manager = holdvane::GameManager::Instance();
    if (!manager)
        return;
    const auto vehicle = manager->Vehicle();
    if (!vehicle)
        return;
    const engine::Vector3 position = vehicle->Object().GetTransform().Position();
    label->SetTextDirectly(PositionText(position.x, position.y, position.z));
}

void PlayerCords::Describe(engine::TypeBuilder<PlayerCords>& type) {
    type.Base<engine::Component>();
    type.Field("label", &PlayerCords::label);
}

void Scree::OnStart() {
    engine::LogInfo("Done");
    // The frame is drawn at the end of this one: the picture is taken at the next.
    pending = true;
}

void Scree::OnFrame() {
    if (!std::exchange(pending, false))
        return;
    engine::Engine::System<engine::Window>().SaveScreenshot(engine::Engine::Options().dataFolder / "Screenshot.png");
}

void Scree::Describe(engine::TypeBuilder<Scree>& type) {
    type.Base<engine::Component>();
}

void DebugSplineTool::OnStart() {
    engine::SceneObject& made = engine::SceneObject::Create("Cube");
    made.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
    made.GetTransform().SetLocalScale({50, 50, 50});
    cube = engine::Ref<engine::SceneObject>(&made);
}

void DebugSplineTool::OnFrame() {
    const BezierSplineSerializable* spline = BezierSplineSerializable::CopiedBezier();
    if (!spline)
        return;
    CurrPosition = GetTransform().Position();
    const float t = spline->PositionToClosestSplinePoint(CurrPosition, prec);
    if (cube)
        cube->GetTransform().SetPosition(spline->GetPoint(t));
}

void DebugSplineTool::Describe(engine::TypeBuilder<DebugSplineTool>& type) {
    type.Base<engine::Component>();
    type.Field("prec", &DebugSplineTool::prec);
    type.Field("cube", &DebugSplineTool::cube);
}

void EditorPointer::DrawSelected() const {
    engine::DebugDraw::Sphere(GetTransform().Position(), radius, color);
}

void EditorPointer::Describe(engine::TypeBuilder<EditorPointer>& type) {
    type.Base<engine::Component>();
}

void SkinnedMeshTest::OnStart() {
    engine::SceneObject& object = Object();
    object.AddComponent<engine::Animator>();
    auto& renderer = object.AddComponent<engine::SkinnedMeshRenderer>();

    auto mesh = std::make_shared<engine::Mesh>();
    const engine::Vector3 vertices[]{{-1, 0, 0}, {1, 0, 0}, {-1, 5, 0}, {1, 5, 0}};
    const engine::Vector2 uvs[]{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const int triangles[]{0, 1, 2, 1, 3, 2};
    mesh->SetVertices(vertices);
    mesh->SetUvs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    renderer.SetSharedMaterial(std::make_shared<engine::Material>("Diffuse"));

    engine::BoneWeight weights[4];
    weights[0].boneIndex0 = 0;
    weights[0].weight0 = 0.5f;
    weights[1].boneIndex0 = 0;
    weights[1].weight0 = 3.5f;
    weights[2].boneIndex0 = weights[3].boneIndex0 = 1;
    weights[2].weight0 = weights[3].weight0 = 1;
    mesh->SetBoneWeights(weights);

    engine::Transform& own = object.GetTransform();
    std::vector<engine::Ref<engine::Transform>> bones;
    std::vector<engine::Matrix4> bindPoses;
    for (const auto& [name, position] :
         {std::pair{"Lower", engine::Vector3(0, 0, 0)}, std::pair{"Upper", engine::Vector3(0, 5, 0)}}) {
        engine::SceneObject& bone = engine::SceneObject::Create(name, engine::Ref<engine::Transform>(&own));
        bone.GetTransform().SetLocalPosition(position);
        bone.GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        bindPoses.push_back(bone.GetTransform().WorldToLocal() * own.LocalToWorld());
        bones.emplace_back(&bone.GetTransform());
    }
    mesh->SetBindPoses(bindPoses);
    renderer.SetBones(std::move(bones));
    renderer.SetSharedMesh(std::move(mesh));
}

void SkinnedMeshTest::Describe(engine::TypeBuilder<SkinnedMeshTest>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran::TesterGUI
