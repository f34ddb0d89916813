/*
 * Keeps each object's pose relative to its parent and works out the world pose from it on demand.
 * Setters for world values convert them to local ones, and every change goes through MarkStale,
 * which marks the transform and those below it; Refresh later rebuilds the cached matrix and
 * rotation from the parent's. SetParent and SetSiblingIndex rearrange the lists of children and
 * roots and then notify components. Values that are not finite are refused before they can spread
 * down the tree.
 */
#include "engine/scene/transform.h"

#include "engine/core/main_thread.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// One counter shared by all transforms, raised at each refresh, so a changed version tells that a
// cached pose was rebuilt.
std::uint32_t poseVersions = 0;

bool IsFinite(const Vector3& vector) {
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

bool IsFinite(const Quaternion& rotation) {
    // A quaternion of almost no length is refused as well, since normalizing it would divide by
    // about zero.
    return std::isfinite(rotation.w) && std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
           std::isfinite(rotation.z) && glm::dot(rotation, rotation) > 1e-12f;
}

// Gives 0 for 0, so a flattened axis stays flat instead of bringing in infinity or NaN.
float Reciprocal(float value) {
    return value == 0 ? 0 : 1 / value;
}

// Everything below has a new ancestor too, so the whole branch is told. References are checked
// because a callback may destroy a child before its turn.
void NotifyParentChanged(SceneObject& object) {
    object.Notify(Audience::Enabled, [](Component& component) { component.OnParentChanged(); });
    for (const Ref<Transform>& child : object.GetTransform().Children())
        if (child)
            NotifyParentChanged(child->Object());
}

void NotifyChildrenChanged(Transform* transform) {
    if (transform)
        transform->Object().Notify(Audience::Enabled, [](Component& component) { component.OnChildrenChanged(); });
}

} // namespace

void Transform::SetLocalPosition(const Vector3& position) {
    if (!Accepts(IsFinite(position), "position"))
        return;
    localPosition = position;
    MarkStale();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    if (!Accepts(IsFinite(rotation), "rotation"))
        return;
    localRotation = glm::normalize(rotation);
    MarkStale();
}

void Transform::SetLocalScale(const Vector3& scale) {
    if (!Accepts(IsFinite(scale), "scale"))
        return;
    localScale = scale;
    MarkStale();
}

void Transform::SetPosition(const Vector3& position) {
    if (!Accepts(IsFinite(position), "position"))
        return;
    // The converted value is checked again by SetLocalPosition, as a finite world position can
    // still become too large in the parent's space.
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternion& rotation) {
    if (!Accepts(IsFinite(rotation), "rotation"))
        return;
    // Removes the parent's rotation from the left: world = parent * local, so local =
    // inverse(parent) * world.
    SetLocalRotation(parent ? Inverse(parent->Rotation()) * glm::normalize(rotation) : rotation);
}

void Transform::SetPose(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::WorldScale() const {
    // Multiplies the scales axis by axis and leaves rotations out, so it does not describe the
    // skew that a turned child gets under an unevenly scaled parent.
    return parent ? parent->WorldScale() * localScale : localScale;
}

void Transform::Translate(const Vector3& offset, Space space) {
    SetPosition(Position() + (space == Space::Local ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion turn = FromEuler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Local)
        SetLocalRotation(localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    const Quaternion turn = AngleAxis(degrees, axis);
    if (space == Space::Local)
        SetLocalRotation(localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion turn = AngleAxis(degrees, axis);
    // Both arguments are worked out from the old pose before SetPose changes anything. The offset
    // from the point is turned and added back, so the distance to it stays the same.
    SetPose(point + turn * (Position() - point), turn * Rotation());
}

void Transform::LookAt(const Vector3& point, const Vector3& up) {
    SetRotation(LookRotation(point - Position(), up));
}

Matrix4 Transform::WorldToLocal() const {
    // Built from the inverted parts rather than by inverting the matrix, so that a scale of 0 gives 0, not NaN.
    const Vector3 inverseScale(Reciprocal(localScale.x), Reciprocal(localScale.y), Reciprocal(localScale.z));
    // Read from right to left: undo the position, then the rotation, then the scale. The parent's
    // inverse is applied before that. With a parent at x = 10 and a local x of 2 and scale of 2,
    // world x = 16 becomes 6, then 4, then 2.
    const Matrix4 local = glm::scale(Matrix4(1), inverseScale) * glm::mat4_cast(Inverse(localRotation)) *
                          glm::translate(Matrix4(1), -localPosition);
    return parent ? local * parent->WorldToLocal() : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return MultiplyPoint(WorldToLocal(), world);
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return MultiplyVector(WorldToLocal(), world);
}

Transform& Transform::Root() {
    Transform* root = this;
    while (root->parent)
        root = root->parent;
    return *root;
}

void Transform::SetParent(Ref<Transform> newParent, Keep keep) {
    MainThread::Assert();
    // As in SceneObject::Create, only a reference that was never set means no parent.
    Transform* above = newParent.Life().IsSet() ? &*newParent : nullptr;
    SceneObject& object = Object();
    if (above == parent || object.destroying)
        return;
    // Prevents a cycle, which would make the walks up the parents endless. IsChildOf counts the
    // transform itself, so it cannot become its own parent either.
    if (above && above->IsChildOf(*this)) {
        LogError("{} cannot go below {}, which is below it", object.Path(), above->Object().Path());
        return;
    }

    // The world pose is read while the old parent is still in place; afterwards it could not be
    // recovered.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = WorldScale();
    Transform* const former = parent;
    World& world = World::Get();
    world.Unroot(*this);
    // Without a new parent the object stays in its present scene. Scene and parent must both be
    // set before Siblings() is asked, since it chooses the list by them.
    world.SetScene(object, above ? *above->Object().scene : *object.scene);
    parent = above;
    Siblings().push_back(this);
    if (keep == Keep::WorldPose) {
        const Vector3 parentScale = parent ? parent->WorldScale() : Vector3(1);
        localPosition = parent ? parent->InverseTransformPoint(position) : position;
        localRotation = glm::normalize(parent ? Inverse(parent->Rotation()) * rotation : rotation);
        // For example, a world scale of 6 under a parent scale of 2 gives a local 3. An axis on
        // which the parent's scale is 0 becomes 0.
        localScale = scale * Vector3(Reciprocal(parentScale.x), Reciprocal(parentScale.y), Reciprocal(parentScale.z));
    }
    MarkStale();

    // The callbacks below may destroy the object, so its life is checked before its state is used
    // again.
    const Ref<SceneObject> alive = object;
    NotifyParentChanged(object);
    NotifyChildrenChanged(former);
    NotifyChildrenChanged(parent);
    if (!alive)
        return;
    // Worked out after the notices, which may have changed it. Moving from an active parent to an
    // inactive one disables the object although its own switch stays on, and the other way round.
    const bool shouldRun = object.activeSelf && !object.IsTemplate() && !object.destroying &&
                           (!parent || parent->Object().activeInHierarchy);
    if (shouldRun && !object.activeInHierarchy)
        world.Activate(object);
    else if (!shouldRun && object.activeInHierarchy)
        world.Deactivate(object);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at; at = at->parent)
        if (at == &ancestor)
            return true;
    return false;
}

Ref<Transform> Transform::Find(std::string_view path) {
    Transform* at = this;
    // An empty path gives this transform. "../Body" climbs to the parent and takes its child
    // "Body"; climbing above a root finds nothing. Empty parts and "." are passed over.
    while (at && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            at = at->parent;
            continue;
        }
        // Takes the first child of that name and does not go back: if two are called "A" and just
        // the second has a "B", "A/B" finds nothing. Inactive children count, those being
        // destroyed do not.
        const auto found = std::find_if(at->children.begin(), at->children.end(), [&](const Transform* child) {
            return child->Object().Name() == part && !child->Object().destroying;
        });
        at = found == at->children.end() ? nullptr : *found;
    }
    return at;
}

int Transform::SiblingIndex() const {
    const std::vector<Transform*>& siblings = Siblings();
    // Gives the length of the list when the transform is not in it, which SetSiblingIndex checks
    // for.
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings = Siblings();
    const int last = static_cast<int>(siblings.size()) - 1;
    // An index outside the list goes to the nearest end.
    const int wanted = std::clamp(index, 0, std::max(last, 0));
    const int present = SiblingIndex();
    if (wanted == present || present > last)
        return;
    siblings.erase(siblings.begin() + present);
    // The index is the place after the move. In A, B, C, D, moving A to 2 first leaves B, C, D and
    // then gives B, C, A, D.
    siblings.insert(siblings.begin() + wanted, this);
    NotifyChildrenChanged(parent);
}

void Transform::Refresh() const {
    const Matrix4 local = ComposeMatrix(localPosition, localRotation, localScale);
    localToWorld = parent ? parent->LocalToWorld() * local : local;
    // Normalized again so that rounding errors do not grow with the depth of the tree.
    worldRotation = parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
    poseVersion = ++poseVersions;
    stale = false;
}

void Transform::MarkStale() {
    // Stopping here relies on everything below a stale transform being stale as well. It holds
    // because Refresh goes through the parent's pose, and it spares repeated walks when a pose is
    // set many times between reads.
    if (stale)
        return;
    stale = true;
    for (Transform* child : children)
        child->MarkStale();
}

bool Transform::Accepts(bool isFinite, std::string_view what) const {
    if (!isFinite)
        LogError("refused a {} of {} that is not finite", what, Object().Path());
    return isFinite;
}

// The list this transform stands in: its parent's children, or the scene's roots. It is the real
// list, so changes to it reorder the tree.
std::vector<Transform*>& Transform::Siblings() const {
    return parent ? parent->children : Object().scene->roots;
}

} // namespace engine
