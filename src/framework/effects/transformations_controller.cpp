/*
 * Holds one object's resting pose and writes that pose plus the reported offsets to its transform.
 * Effectors store offsets by id in keyed lists and raise a dirty flag; the late-frame step first
 * looks for an outside move, then rebuilds each dirty part from rest, so offsets do not pile up
 * over frames. Initialize comes first, as it caches the rest and finds out whether anchored
 * positions apply.
 */
#include "framework/effects/transformations_controller.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cmath>

namespace Velmoran::Effects::Internal {

void TransformationsController::Describe(engine::TypeBuilder<TransformationsController>& type) {
    type.Base<engine::Component>();
}

// `keys` and `values` run in parallel, one index for both. Overwriting in place keeps an id's
// slot, and with it its turn in the combining order.
template <class T>
void TransformationsController::Keyed<T>::Put(int id, const T& value) {
    auto found = std::find(keys.begin(), keys.end(), id);
    if (found != keys.end()) {
        values[static_cast<std::size_t>(found - keys.begin())] = value;
        return;
    }
    keys.push_back(id);
    values.push_back(value);
}

template <class T>
void TransformationsController::Keyed<T>::Remove(int id) {
    auto found = std::find(keys.begin(), keys.end(), id);
    if (found == keys.end())
        return;
    // `values` goes first, because its index comes from `found`, which erasing from `keys`
    // invalidates.
    values.erase(values.begin() + (found - keys.begin()));
    keys.erase(found);
}

template <class T>
bool TransformationsController::Keyed<T>::Has(int id) const {
    return std::find(keys.begin(), keys.end(), id) != keys.end();
}

void TransformationsController::Initialize() {
    RectTransform = GetComponent<engine::RectTransform>();
    IsRectTransform = static_cast<bool>(RectTransform);
    FullRecache();
}

int TransformationsController::Register(int currentId) {
    if (positionDelta.Has(currentId)) {
        Log::Error("The transform effect is already registered. This may be a bug");
        return currentId;
    }
    return ++nextId;
}

void TransformationsController::Unregister(int id) {
    positionDelta.Remove(id);
    relativeScale.Remove(id);
    rotationDelta.Remove(id);
}

void TransformationsController::UpdatePosition(int id, const engine::Vector3& offset) {
    positionDelta.Put(id, offset);
    positionDirty = true;
}

void TransformationsController::UpdateRotation(int id, const engine::Quaternion& rotation) {
    rotationDelta.Put(id, rotation);
    rotationDirty = true;
}

void TransformationsController::UpdateRelativeScale(int id, const engine::Vector3& factor) {
    relativeScale.Put(id, factor);
    scaleDirty = true;
}

void TransformationsController::SetAbsoluteScale(int id, const engine::Vector3& scale) {
    absoluteScaleId = id;
    absoluteScale = scale;
    scaleDirty = true;
}

engine::Vector3 TransformationsController::LocalPosition() const {
    const engine::Vector3& local = GetTransform().LocalPosition();
    if (!RectTransform)
        return local;
    engine::Vector2 anchored = RectTransform->AnchoredPosition();
    return {anchored.x, anchored.y, local.z};
}

void TransformationsController::SetLocalPosition(const engine::Vector3& position) {
    if (!RectTransform) {
        GetTransform().SetLocalPosition(position);
        return;
    }
    RectTransform->SetAnchoredPosition({position.x, position.y});
    // Read after the anchored write, so that the write below replaces only z.
    engine::Vector3 local = GetTransform().LocalPosition();
    local.z = position.z;
    GetTransform().SetLocalPosition(local);
}

void TransformationsController::RecachePosition() {
    DefaultLocalPosition = LocalPosition();
    lastAssignedPosition = DefaultLocalPosition;
    DefaultPosition = GetTransform().Position();
}

void TransformationsController::FullRecache() {
    RecachePosition();
    DefaultRotation = GetTransform().LocalRotation();
    DefaultScale = GetTransform().LocalScale();
}

void TransformationsController::Reparent(engine::Ref<engine::Transform> newParent) {
    // Position and rotation return to rest before the parent changes, so that FullRecache does not
    // take their offsets into the new rest.
    SetLocalPosition(DefaultLocalPosition);
    GetTransform().SetLocalRotation(DefaultRotation);
    GetTransform().SetParent(std::move(newParent));
    FullRecache();
    ApplyTransform();
    // Raised after ApplyTransform, so that the next call adds the stored offsets back even if no
    // effector reports again.
    positionDirty = true;
    rotationDirty = true;
}

void TransformationsController::ApplyTransform() {
    if (positionDirty) {
        positionDirty = false;
        // The sum starts from rest, not from the current position: rest x 10 with offsets 2 and -1
        // gives 11 however often this runs.
        deltaPosition = DefaultLocalPosition;
        for (const engine::Vector3& offset : positionDelta.values)
            deltaPosition = deltaPosition + offset;
        SetLocalPosition(deltaPosition);
        // Read back from the transform, so that the outside-move check compares with what it
        // really holds.
        lastAssignedPosition = LocalPosition();
    }
    if (scaleDirty) {
        scaleDirty = false;
        // The absolute scale replaces only the base. Example: base x 2 with factors 1.5 and 0.5
        // gives 1.5.
        deltaScale = absoluteScaleId >= 0 ? absoluteScale : DefaultScale;
        for (const engine::Vector3& factor : relativeScale.values)
            deltaScale = {deltaScale.x * factor.x, deltaScale.y * factor.y, deltaScale.z * factor.z};
        GetTransform().SetLocalScale(deltaScale);
    }
    if (rotationDirty) {
        rotationDirty = false;
        deltaRotation = engine::Quaternion();
        for (const engine::Quaternion& rotation : rotationDelta.values)
            deltaRotation = deltaRotation * rotation;
        // Quaternion products depend on order, so the combined offset has to stay to the right of
        // the resting rotation.
        GetTransform().SetLocalRotation(DefaultRotation * deltaRotation);
    }
}

bool TransformationsController::IsNear(const engine::Vector3& a, const engine::Vector3& b, float distance) {
    return std::abs(a.x - b.x) < distance && std::abs(a.y - b.y) < distance && std::abs(a.z - b.z) < distance;
}

void TransformationsController::OnLateFrame() {
    // This comes before ApplyTransform, which could overwrite the outside move. Example: x was
    // last written as 12 and is now 20; the gap of 8 exceeds 0.05, so 20 becomes the rest and a
    // later offset of 2 gives 22.
    if (!IsNear(LocalPosition(), lastAssignedPosition, externalMoveDistance))
        RecachePosition();
    ApplyTransform();
}

} // namespace Velmoran::Effects::Internal
