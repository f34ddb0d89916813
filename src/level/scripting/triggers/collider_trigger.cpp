/*
 * Turns cars entering and leaving trigger volumes into calls of the scripted object's actions. The
 * volumes are child objects with a collider; for storing, each is reduced to a
 * CustomTriggerColliderCache record, and Deserialize builds the objects again from those records.
 * A rebuilt volume stays switched off until InitTrigger subscribes the scripted object to its
 * events and enables the collider; ClearTrigger undoes both. From then on a physics contact is
 * filtered down to a car, and the volume raises its event with the trigger, the apply flag, the
 * car and the delay.
 */
#include "level/scripting/triggers/collider_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "framework/serialization/binary_serializer.h"
#include "level/scripting/custom_object.h"

namespace holdvane {

namespace {

bool IsZero(const engine::Vector3& vector) {
    // The limit is on the squared length, so vectors shorter than 0.00001 count as zero.
    return engine::SquaredLength(vector) < 1e-10f;
}

bool IsOne(const engine::Vector3& vector) {
    return engine::SquaredLength(vector - engine::Vector3(1)) < 1e-10f;
}

std::string_view KindName(CustomTriggerShape shape) {
    switch (shape) {
    case CustomTriggerShape::Box: return "BoxCollider";
    case CustomTriggerShape::Sphere: return "SphereCollider";
    case CustomTriggerShape::Capsule: return "CapsuleCollider";
    case CustomTriggerShape::Mesh: return "MeshCollider";
    }
    // Reached only for a value outside the enum, which a stored record could hold. AddShape builds
    // a box for such a value.
    return "Collider";
}

// Reads `size` as the stored record lays it out: a sphere uses x alone, a capsule x as radius and
// y as height, and a mesh ignores it. Box and unknown values share the code after the switch.
engine::Collider& AddShape(engine::SceneObject& object, CustomTriggerShape shape, const engine::Vector3& size) {
    switch (shape) {
    case CustomTriggerShape::Sphere: {
        auto& sphere = object.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(size.x);
        return sphere;
    }
    case CustomTriggerShape::Capsule: {
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(size.x);
        capsule.SetHeight(size.y);
        return capsule;
    }
    case CustomTriggerShape::Mesh: {
        auto& mesh = object.AddComponent<engine::MeshCollider>();
        mesh.SetConvex(true);
        return mesh;
    }
    case CustomTriggerShape::Box: break;
    }
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    return box;
}

} // namespace

// Records.

CustomTriggerColliderCache::CustomTriggerColliderCache(CustomTriggerCollider& volume) {
    // May be null. The casts below then all fail, and the volume is recorded as a mesh.
    engine::Collider* collider = volume.MyCollider();
    engine::Transform& transform = volume.GetTransform();
    // World rotation but local position. RecoverData reads them back with the matching setters, so
    // both sides must change together.
    rotation = Velmoran::Float4(transform.Rotation());
    position = Velmoran::Float3(transform.LocalPosition());
    onEnter = static_cast<std::int32_t>(volume.triggerOnEnter);
    onExit = static_cast<std::int32_t>(volume.triggerOnExit);
    enterDelay = volume.enterDelay;
    exitDelay = volume.exitDelay;
    if (const auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
        shape = CustomTriggerShape::Box;
        size = Velmoran::Float3(box->Size());
    } else if (const auto* sphere = dynamic_cast<engine::SphereCollider*>(collider)) {
        shape = CustomTriggerShape::Sphere;
        size = Velmoran::Float3(sphere->Radius(), 0, 0);
    } else if (const auto* capsule = dynamic_cast<engine::CapsuleCollider*>(collider)) {
        shape = CustomTriggerShape::Capsule;
        size = Velmoran::Float3(capsule->Radius(), capsule->Height(), 0);
    } else {
        shape = CustomTriggerShape::Mesh;
        // Leaves before the warnings, so neither a centre nor a scale is reported for a mesh.
        return;
    }
    // These checks only warn; the record is still written, without the centre or the scale.
    if (collider && !IsZero(collider->Center()))
        engine::LogError("LEVEL SAVING WARNING: the collider centre of {} is not stored and is lost when the level is "
                         "read; move the object itself instead",
                         volume.Object().Name());
    if (!IsOne(transform.LocalScale()))
        engine::LogError("LEVEL SAVING WARNING: the scale of {} is not stored and is lost when the level is read; set "
                         "the box size, the sphere radius, or the capsule radius and height instead",
                         volume.Object().Name());
}

// The trigger.

void ColliderTrigger::Serialize() {
    CustomTrigger::Serialize();
    // Cleared first, so a trigger without volumes does not keep the bytes of an earlier save.
    serializedData.reset();
    if (!colliders || colliders->empty())
        return;
    std::vector<CustomTriggerColliderCache> records;
    // Empty references are skipped. If all are empty, an empty list is still stored, and reading
    // it gives an empty `colliders` rather than none.
    for (const auto& volume : *colliders)
        if (volume)
            records.emplace_back(*volume);
    serializedData = Velmoran::BinarySerializer::Serialize(records);
}

void ColliderTrigger::Deserialize() {
    CustomTrigger::Deserialize();
    // The volumes need the scripted object as their parent, so without it nothing is built and
    // `colliders` stays as it was.
    if (!serializedData || !mySpawner)
        return;
    const auto records =
        Velmoran::BinarySerializer::Deserialize<std::vector<CustomTriggerColliderCache>>(*serializedData);
    colliders.emplace();
    colliders->reserve(records.size());
    for (const CustomTriggerColliderCache& record : records) {
        engine::SceneObject& object = engine::SceneObject::Create(std::string(KindName(record.shape)));
        // The parent has to be set before RecoverData, which places the volume by its local
        // position.
        object.GetTransform().SetParent(mySpawner->GetTransform(), engine::Keep::LocalPose);
        auto& volume = object.AddComponent<CustomTriggerCollider>();
        volume.RecoverData(record);
        // Both links are needed: the pointer lets the volume raise its events, and the id lets
        // RecollectChildren recognise it later.
        volume.parent = this;
        volume.ParentID = idKey;
        colliders->emplace_back(volume);
    }
}

void ColliderTrigger::InitTrigger() {
    // A second pass would subscribe the scripted object again, and one entry would then run the
    // actions twice.
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    // The base class decides whether the trigger may start; if it leaves Initialized false, the
    // volumes stay off.
    if (!Initialized || !colliders)
        return;
    for (const auto& volume : *colliders)
        if (volume)
            volume->ApplyAction(*this);
}

void ColliderTrigger::ClearTrigger() {
    if (!Initialized)
        return;
    if (colliders)
        for (const auto& volume : *colliders)
            if (volume)
                volume->ClearAction();
    CustomTrigger::ClearTrigger();
}

// Returns null without a scripted object. The new volume joins `colliders` only through
// RecollectChildren or the caller, and until then InitTrigger and Serialize pass it by.
CustomTriggerCollider* ColliderTrigger::CreateNewCollider(CustomTriggerShape shape) {
    if (!mySpawner)
        return nullptr;
    engine::SceneObject& object = engine::SceneObject::Create(std::string(KindName(shape)));
    object.GetTransform().SetParent(mySpawner->GetTransform(), engine::Keep::LocalPose);
    // Size 1 on each axis gives a unit box, a sphere of radius 1, or a capsule of radius 1 and
    // height 1, which DrawCollider shows as a sphere because 1 is not more than 2.
    engine::Collider& collider = AddShape(object, shape, engine::Vector3(1));
    collider.SetTrigger(true);
    auto& volume = object.AddComponent<CustomTriggerCollider>();
    volume.parent = this;
    volume.ParentID = idKey;
    return &volume;
}

void ColliderTrigger::RecollectChildren() {
    if (!mySpawner)
        return;
    if (!colliders)
        colliders.emplace();
    // Inactive children are included, so a volume that is switched off is not lost from the list.
    // Volumes are only added, never removed, and one already listed is not added twice.
    for (const auto& volume : mySpawner->GetComponentsInChildren<CustomTriggerCollider>(engine::Inactive::Include)) {
        if (volume->ParentID != idKey || std::ranges::find(*colliders, volume) != colliders->end())
            continue;
        volume->parent = this;
        colliders->push_back(volume);
    }
}

// True for a volume of any trigger below the scripted object, as ParentID is not compared here.
bool ColliderTrigger::CheckChildren() const {
    return mySpawner && !mySpawner->GetComponentsInChildren<CustomTriggerCollider>(engine::Inactive::Include).empty();
}

void ColliderTrigger::DrawCollider(CustomTriggerCollider& volume) {
    const engine::Color green{0, 1, 0, 0.25f};
    const engine::Transform& transform = volume.GetTransform();
    const engine::Vector3 at = transform.Position();
    engine::Collider* collider = volume.MyCollider();
    if (const auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
        engine::DebugDraw::Box(at, box->Size() * 0.5f, green);
    } else if (const auto* sphere = dynamic_cast<engine::SphereCollider*>(collider)) {
        engine::DebugDraw::Sphere(at, sphere->Radius(), green);
    } else if (const auto* capsule = dynamic_cast<engine::CapsuleCollider*>(collider)) {
        const float radius = capsule->Radius();
        const float height = capsule->Height();
        // Here the straight part between the two caps has no length, so one sphere shows it all.
        if (CapsuleDrawnAsSphere(radius, height)) {
            engine::DebugDraw::Sphere(at, radius, green);
            return;
        }
        // Distance from the middle to each cap's centre. With radius 0.5 and height 3 it is 1, so
        // the caps reach 1.5 either way and the whole is 3 long.
        const engine::Vector3 axis = transform.Up() * (height * 0.5f - radius);
        engine::DebugDraw::Sphere(at + axis, radius, green);
        engine::DebugDraw::Sphere(at - axis, radius, green);
        // Eight lines, 45 degrees apart around the axis, join the caps.
        for (int step = 0; step < 8; ++step) {
            const engine::Quaternion around = engine::AngleAxis(45.f * static_cast<float>(step), transform.Up());
            const engine::Vector3 side = around * transform.Right() * radius;
            engine::DebugDraw::Line(at + axis + side, at - axis + side, green);
        }
    } else {
        // A mesh or a missing collider has no size to read, so the object's world scale stands in
        // for it.
        engine::DebugDraw::Box(at, transform.WorldScale() * 0.5f, green);
    }
}

// Volumes.

void CustomTriggerCollider::OnCreate() {
    // The index is static and shared by all volumes, so it is looked up by name only while it is
    // still negative.
    if (carLayer < 0)
        carLayer = engine::Layers::Index(carLayerName);
}

engine::Collider* CustomTriggerCollider::MyCollider() {
    // Looked up on first use and kept. The result is null when the object has no collider, so
    // callers check it.
    if (!myCollider)
        myCollider = GetComponent<engine::Collider>();
    return myCollider.Get();
}

void CustomTriggerCollider::RecoverData(const CustomTriggerColliderCache& record) {
    engine::Collider& collider = AddShape(Object(), record.shape, record.size.ToVector3());
    Object().SetName(std::string(KindName(record.shape)));
    // Off until ApplyAction, so a car already inside cannot raise events before the trigger is
    // initialized.
    collider.SetEnabled(false);
    collider.SetTrigger(true);
    // Set directly, which spares MyCollider the search.
    myCollider = collider;
    GetTransform().SetLocalPosition(record.position.ToVector3());
    GetTransform().SetRotation(record.rotation.ToQuaternion());
    triggerOnEnter = static_cast<TriggerActionType>(record.onEnter);
    triggerOnExit = static_cast<TriggerActionType>(record.onExit);
    enterDelay = record.enterDelay;
    exitDelay = record.exitDelay;
    Object().SetLayer(engine::Layers::Index("CollectibleFake"));
}

void CustomTriggerCollider::ApplyAction(ColliderTrigger& trigger) {
    parent = &trigger;
    CustomObject* spawner = trigger.mySpawner;
    if (spawner) {
        // Remembered so that ClearAction unsubscribes the same object that was subscribed here.
        subscribed = *spawner;
        // With None nothing listens, so entering has no effect through this trigger. Apply passes
        // true to the actions, and any other value passes false.
        if (triggerOnEnter != TriggerActionType::None) {
            TriggerEnterEventIndividual.Add(spawner, &CustomObject::TriggerActionIDs);
            enterAction = triggerOnEnter == TriggerActionType::Apply;
        }
        if (triggerOnExit != TriggerActionType::None) {
            TriggerExitEventIndividual.Add(spawner, &CustomObject::TriggerActionIDs);
            exitAction = triggerOnExit == TriggerActionType::Apply;
        }
    }
    // Enabled last, once the listeners are in place.
    if (engine::Collider* collider = MyCollider())
        collider->SetEnabled(true);
}

void CustomTriggerCollider::ClearAction() {
    // Switched off before unsubscribing, and also when no scripted object was ever subscribed.
    if (engine::Collider* collider = MyCollider())
        collider->SetEnabled(false);
    if (!subscribed)
        return;
    // The same test as in ApplyAction, so only what was added there is removed.
    if (triggerOnEnter != TriggerActionType::None)
        TriggerEnterEventIndividual.Remove(subscribed.Get(), &CustomObject::TriggerActionIDs);
    if (triggerOnExit != TriggerActionType::None)
        TriggerExitEventIndividual.Remove(subscribed.Get(), &CustomObject::TriggerActionIDs);
}

// Gives the object of the rigid body rather than that of the collider that touched, so actions
// receive the car itself. The result is empty for another layer or a collider without a body, and
// the physics callbacks then do nothing.
TargetObject CustomTriggerCollider::CarOf(engine::Collider& other) const {
    if (other.Object().Layer() != carLayer)
        return {};
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    return body ? TargetObject(body->Object()) : TargetObject();
}

void CustomTriggerCollider::OnTriggerEnter(engine::Collider& other) {
    if (const TargetObject car = CarOf(other))
        TriggerEnter(car);
}

void CustomTriggerCollider::OnTriggerExit(engine::Collider& other) {
    if (const TargetObject car = CarOf(other))
        TriggerExit(car);
}

void CustomTriggerCollider::TriggerEnter(TargetObject object) {
    // The delay is not waited for here; it travels with the event to the scripted object. Without
    // a parent there is no trigger to name, so nothing is raised.
    if (parent)
        TriggerEnterEventIndividual.Raise(*parent, enterAction, std::move(object), enterDelay);
}

void CustomTriggerCollider::TriggerExit(TargetObject object) {
    if (parent)
        TriggerExitEventIndividual.Raise(*parent, exitAction, std::move(object), exitDelay);
}

// Descriptions.

void Describe(engine::TypeBuilder<CustomTriggerShape>& type) {
    type.Name("Holdvane.CustomTriggerShape");
    type.Value("Box", CustomTriggerShape::Box)
        .Value("Sphere", CustomTriggerShape::Sphere)
        .Value("Capsule", CustomTriggerShape::Capsule)
        .Value("Mesh", CustomTriggerShape::Mesh);
}

void CustomTriggerColliderCache::Describe(engine::TypeBuilder<CustomTriggerColliderCache>& type) {
    type.Name("Holdvane.CustomTriggerColliderCache");
    type.Field("shape", &CustomTriggerColliderCache::shape);
    type.Field("position", &CustomTriggerColliderCache::position);
    type.Field("rotation", &CustomTriggerColliderCache::rotation);
    type.Field("size", &CustomTriggerColliderCache::size);
    type.Field("onEnter", &CustomTriggerColliderCache::onEnter);
    type.Field("onExit", &CustomTriggerColliderCache::onExit);
    type.Field("enterDelay", &CustomTriggerColliderCache::enterDelay);
    type.Field("exitDelay", &CustomTriggerColliderCache::exitDelay);
}

// `colliders` is not described as a field, because Serialize puts the volumes into serializedData
// as records.
void ColliderTrigger::Describe(engine::TypeBuilder<ColliderTrigger>& type) {
    type.Name("Holdvane.ColliderTrigger");
    type.Base<CustomTrigger>();
}

// The apply flags and the parent pointer are left out: ApplyAction sets them again from the
// reactions and the trigger.
void CustomTriggerCollider::Describe(engine::TypeBuilder<CustomTriggerCollider>& type) {
    type.Base<engine::Component>();
    type.Field("enterDelay", &CustomTriggerCollider::enterDelay);
    type.Field("exitDelay", &CustomTriggerCollider::exitDelay);
    type.Field("ParentID", &CustomTriggerCollider::ParentID);
    type.Field("triggerOnEnter", &CustomTriggerCollider::triggerOnEnter);
    type.Field("triggerOnExit", &CustomTriggerCollider::triggerOnExit);
}

} // namespace holdvane
