/*
 * Dents the car's own copies of its drawn meshes, and its mesh collider, where a collision hits
 * hard, and eases the drawn vertices home while `repair` is set. The start gathers the parts and
 * their undented vertices; each hard collision then stores its dent in `vec`, which DeformMesh
 * reads, so the vector has to be set before a mesh is deformed. `meshFilters` and
 * `originalMeshData` run in parallel by index, and dents are limited against those stored
 * vertices. `sleep` joins the two halves: a collision clears it, and OnFrame leaves it set once
 * the vertices have arrived.
 */
#include "vehicle/damage/car_mesh_damage.h"

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

#include <cmath>

namespace holdvane {

using engine::Vector3;

void CarDamage::OnStart() {
    body = GetComponent<engine::Rigidbody>().Get();
    carDynamics = GetComponent<CarDynamics>().Get();
    axles = GetComponent<Axles>().Get();
    FindParts();
    StoreOriginalVertices();
    if (GObody) {
        const Vector3 angles = GObody->GetTransform().LocalEulerAngles();
        // A body model with heading 0 gives 1; one turned by 180 degrees gives -1, which reverses
        // the dent in its own frame.
        sign = std::cos(angles.y * engine::degreesToRadians);
        if (angles.x != 0)
            rot = engine::AngleAxis(3 * angles.x, engine::Axis::right);
    }
    carLayer = Object().Layer();
    // Without wheels both layers are equal, and that turns off the wheel test in OnCollisionEnter.
    wheelLayer = axles && !axles->allWheels.empty() ? axles->allWheels.front()->Object().Layer() : carLayer;
}

// If several direct children match as the body, the last one is kept.
void CarDamage::FindParts() {
    meshCollider = GetComponentInChildren<engine::MeshCollider>();
    for (const engine::Ref<engine::Transform>& child : GetTransform().Children()) {
        const engine::SceneObject& object = child->Object();
        if (object.Tag() == "Body" || object.Name() == "Body" || object.Name() == "body")
            GObody = engine::Ref<engine::SceneObject>(child->Object());
    }
    m_meshFilters = GetComponentsInChildren<engine::MeshRenderer>(engine::Inactive::Include);
    meshFilters.clear();
    for (const engine::Ref<engine::MeshRenderer>& filter : m_meshFilters) {
        if (filter->GetComponent<engine::Collider>() || !filter->GetMesh())
            continue;
        // A model's mesh is shared by every copy of it; the dents go into a mesh of this car's own.
        filter->SetMesh(std::make_shared<engine::Mesh>(*filter->GetMesh()));
        meshFilters.push_back(filter);
    }
}

void CarDamage::StoreOriginalVertices() {
    // The sizes differ only until the first capture. Later calls, such as the one on each impact,
    // therefore leave the stored vertices alone and never take a dented shape for home.
    if (originalMeshData.size() != meshFilters.size()) {
        originalMeshData.clear();
        for (const engine::Ref<engine::MeshRenderer>& filter : meshFilters) {
            const auto vertices = filter->GetMesh()->Vertices();
            originalMeshData.push_back({{vertices.begin(), vertices.end()}});
        }
    }
    // For a convex collider `colliderVerts` stays empty, and DentCollider and RestoreCollider then
    // do nothing.
    if (colliderVerts.empty() && meshCollider && meshCollider->SharedMesh() && !meshCollider->SharedMesh()->IsConvex())
        colliderVerts = meshCollider->SharedMesh()->Vertices();
}

void CarDamage::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.contacts.empty())
        return;
    const Vector3 normal = collision.contacts[0].normal;
    // With `YforceDamp` at 1, a flat landing, whose normal runs along the car's up axis, is damped
    // to 0, while a hit square on the side keeps its full speed.
    const float damp = 1 - YforceDamp * std::fabs(engine::Dot(GetTransform().Up(), normal));
    const Vector3 velocity = collision.relativeVelocity * damp;
    const float speed = engine::Length(velocity);
    const Vector3 direction = speed > 0.00001f ? velocity / speed : Vector3(0);
    const float cos = std::fabs(engine::Dot(normal, direction));
    // This is the speed along the first contact's normal: 12 m/s at 60 degrees to it counts as 6
    // and dents at the default limit of 5, while 8 m/s counts as 4 and does not.
    if (speed * cos < minForce)
        return;
    sleep = false;
    // At the default multiplier an impact of 20 m/s makes a dent vector 0.2 long.
    vec = GetTransform().InverseTransformDirection(velocity) * multiplier * 0.1f;
    StoreOriginalVertices();

    for (std::size_t k = 0; k < meshFilters.size(); ++k) {
        const engine::Ref<engine::MeshRenderer>& filter = meshFilters[k];
        if (!filter || !filter->GetMesh())
            continue;
        const int layer = filter->Object().Layer();
        if (layer == wheelLayer && wheelLayer != carLayer)
            continue;
        engine::Mesh& mesh = *filter->GetMesh();
        std::vector<Vector3> vertices(mesh.Vertices().begin(), mesh.Vertices().end());
        DeformMesh(vertices, originalMeshData[k].permaVerts, collision, filter->GetTransform(), cos, sign, rot);
        mesh.SetVertices(vertices);
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
    }
    DentCollider(collision, cos);
    ResetCenterOfMass();
}

// The push fades linearly with distance: at a radius of 0.5, a vertex 0.25 from the contact takes
// half of it. The jitter does not fade. Contacts are applied in turn, so a later one measures from
// vertices that an earlier one has already moved.
void CarDamage::DeformMesh(std::vector<Vector3>& vertices, std::span<const Vector3> original,
                           const engine::Collision& collision, const engine::Transform& frame, float cos,
                           float dentSign, const engine::Quaternion& dentRotation) const {
    engine::Random& random = engine::Random::Shared();
    const std::size_t count = std::min(vertices.size(), original.size());
    for (const engine::ContactPoint& contact : collision.contacts) {
        const Vector3 point = frame.InverseTransformPoint(contact.point);
        for (std::size_t i = 0; i < count; ++i) {
            const float distance = engine::Length(point - vertices[i]);
            if (distance >= deformRadius)
                continue;
            const Vector3 delta =
                vec * ((deformRadius - distance) / deformRadius) * cos + random.OnUnitSphere() * deformNoise;
            vertices[i] += (dentRotation * delta) * dentSign;
            const Vector3 offset = vertices[i] - original[i];
            // An offset of 0.8 with a limit of 0.5 keeps its direction and is shortened to 0.5, so
            // repeated hits cannot push a vertex ever further out.
            if (maxDeform > 0 && engine::Length(offset) > maxDeform)
                vertices[i] = original[i] + engine::Normalized(offset) * maxDeform;
        }
    }
}

void CarDamage::DentCollider(const engine::Collision& collision, float cos) {
    if (!meshCollider || !meshCollider->SharedMesh() || colliderVerts.empty())
        return;
    std::vector<Vector3> vertices = meshCollider->SharedMesh()->Vertices();
    // `sign` and `rot` belong to the body model's frame, so the collider is dented with neutral
    // values.
    DeformMesh(vertices, colliderVerts, collision, meshCollider->GetTransform(), cos, 1,
               engine::Quaternion(1, 0, 0, 0));
    SetColliderVertices(vertices);
}

// The present triangle indices are used again, so the vertices must keep their number and order.
void CarDamage::SetColliderVertices(std::span<const Vector3> vertices) {
    const auto& current = meshCollider->SharedMesh();
    const auto build = engine::CollisionMesh::Triangles(vertices, current->Indices());
    // A dent that folds the shape flat keeps the shape it had.
    if (build)
        meshCollider->SetMesh(build.mesh);
}

// The collider returns to its first shape in one step, on the first repairing frame, while the
// drawn vertices take many frames.
void CarDamage::RestoreCollider() {
    if (meshCollider && meshCollider->SharedMesh() && !colliderVerts.empty())
        SetColliderVertices(colliderVerts);
}

void CarDamage::ResetCenterOfMass() {
    if (body && carDynamics)
        body->SetCenterOfMass(carDynamics->centerOfMass);
}

void CarDamage::OnFrame() {
    if (sleep || !repair || bounceBackSpeed <= 0)
        return;
    // Assumes that all is home; one vertex still `bounceBackSleepCap` or more away takes that
    // back.
    sleep = true;
    // At 60 frames a second and the default speed this is about 0.033 of the remaining way. The
    // way left shrinks but does not reach zero, hence the cap.
    const float step = engine::Time::Delta() * bounceBackSpeed;
    for (std::size_t k = 0; k < meshFilters.size() && k < originalMeshData.size(); ++k) {
        if (!meshFilters[k] || !meshFilters[k]->GetMesh())
            continue;
        engine::Mesh& mesh = *meshFilters[k]->GetMesh();
        const std::vector<Vector3>& home = originalMeshData[k].permaVerts;
        std::vector<Vector3> vertices(mesh.Vertices().begin(), mesh.Vertices().end());
        for (std::size_t i = 0; i < vertices.size() && i < home.size(); ++i) {
            vertices[i] += (home[i] - vertices[i]) * step;
            if (engine::Length(home[i] - vertices[i]) >= bounceBackSleepCap)
                sleep = false;
        }
        mesh.SetVertices(vertices);
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
    }
    RestoreCollider();
    ResetCenterOfMass();
    // If `repair` is set while nothing is dented, OnFrame returns before this point and the flag
    // stays set, so the next dent springs back at once.
    if (sleep)
        repair = false;
}

void CarDamage::Describe(engine::TypeBuilder<CarDamage>& type) {
    type.Base<engine::Component>();
    type.Field("deformNoise", &CarDamage::deformNoise);
    type.Field("deformRadius", &CarDamage::deformRadius);
    type.Field("bounceBackSleepCap", &CarDamage::bounceBackSleepCap);
    type.Field("bounceBackSpeed", &CarDamage::bounceBackSpeed);
    type.Field("maxDeform", &CarDamage::maxDeform);
    type.Field("minForce", &CarDamage::minForce);
    type.Field("multiplier", &CarDamage::multiplier);
    type.Field("YforceDamp", &CarDamage::YforceDamp);
    type.Field("repair", &CarDamage::repair);
}

} // namespace holdvane
