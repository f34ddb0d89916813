/*
 * Moves the pieces of a divided car model apart and back together, and helps to keep such models
 * in place in the garage. Which pieces the player holds is read from the car's data entry by piece
 * index, so the order of `objects` must match the order of the saved flags. Collecting starts one
 * flight per piece and marks the entry as obtained; the flights share a counter, and the last one
 * to land triggers the vehicle's visual refresh. The realign helper works in two steps, first
 * storing model poses in marker objects and later restoring them.
 */
#include "garage/widgets/voxel_model_divider_controller.h"

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/smart_bool_array.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/widgets/garage_model_position.h"
#include "menus/widgets/auto.h"

#include <fmt/format.h>

namespace holdvane {

using engine::Ref;
using engine::Vector3;

void VoxelModelChunk::Describe(engine::TypeBuilder<VoxelModelChunk>& type) {
    type.Field("gameObject", &VoxelModelChunk::gameObject);
    type.Field("size", &VoxelModelChunk::size);
    type.Field("parent", &VoxelModelChunk::parent);
    type.Field("index", &VoxelModelChunk::index);
    type.Field("hide", &VoxelModelChunk::hide);
}

// Gives each piece its link back to this controller.
void VoxelModelDividerController::OnCreate() {
    for (VoxelModelChunk& chunk : objects)
        chunk.parent = *this;
}

// Looked up on first use and then kept. A failed lookup is not remembered, so the next call tries
// again; once an entry is found, a later change of `ID` has no effect on it.
VoxelModelDividerDataEntry* VoxelModelDividerController::DataEntry() {
    if (!dataEntry)
        if (const std::shared_ptr<VoxelModelDividerData> data = VoxelModelDividerData::Instance())
            dataEntry = data->GetCar(ID);
    return dataEntry.get();
}

// No entry, no flags or an index past the saved count all mean not obtained. The count is tested
// before the value is read, and that order must stay.
bool VoxelModelDividerController::IsObtained(int index) {
    const VoxelModelDividerDataEntry* entry = DataEntry();
    return entry && entry->obtainedChunks && index < entry->obtainedChunks->Count() &&
           entry->obtainedChunks->GetValue(index);
}

// Three held pieces out of eight give "3/8". Hidden pieces and those without an object count
// towards the total too.
std::string VoxelModelDividerController::ObtainedText() {
    int held = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
        held += IsObtained(static_cast<int>(i)) ? 1 : 0;
    return fmt::format("{}/{}", held, objects.size());
}

// Only ever switches pieces on; those it passes over keep their present state.
void VoxelModelDividerController::ActivateObjects(bool ontainedOnly) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const VoxelModelChunk& chunk = objects[i];
        if (chunk.hide || !chunk.gameObject)
            continue;
        if (!ontainedOnly || IsObtained(static_cast<int>(i)))
            chunk.gameObject->SetActive(true);
    }
}

// With `onlyInactive` the pieces already obtained stay where they are. The offset is added to the
// current position, so a second call without a Collect between scatters the pieces further.
void VoxelModelDividerController::Disperse(bool onlyInactive) {
    engine::Random& random = engine::Random::Shared();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const VoxelModelChunk& chunk = objects[i];
        if (!chunk.gameObject || (onlyInactive && IsObtained(static_cast<int>(i))))
            continue;
        engine::Transform& piece = chunk.gameObject->GetTransform();
        const float r1 = random.Value(), r2 = random.Value(), r3 = random.Value();
        // For draws from 0 to 1, x and z shift by -20 to 20, while y shifts by 8 to 48, so pieces
        // always go upwards.
        piece.SetPosition(piece.Position() + Vector3((r1 - 0.5f) * 40, (r2 + 0.7f - 0.5f) * 40, (r3 - 0.5f) * 40));
    }
}

// The loop asks IsObtained which pieces to fly, so the entry is marked only after it. Marked
// earlier, `onlyInactive` would find nothing left to fly. Each flight's target is the parent the
// piece has at this moment.
void VoxelModelDividerController::Collect(bool onlyInactive) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const VoxelModelChunk& chunk = objects[i];
        if (!chunk.gameObject || (onlyInactive && IsObtained(static_cast<int>(i))))
            continue;
        // The flights live with the model rather than on the shared scheduler, which may stand on a garage car
        // that has been put away, holding every routine on it.
        StartRoutine(ResetTransform(chunk.gameObject, chunk.gameObject->GetTransform().Parent(), resetDuration));
    }
    ActivateObjects(false);
    if (VoxelModelDividerDataEntry* entry = DataEntry())
        entry->ObtainAll(true);
}

// The references are taken by value and tested again on each pass, because the piece, its parent
// or the controller may disappear while the routine is suspended. A flight whose piece is lost
// still reports its end, as otherwise the counter would never reach zero. A duration of 0 skips
// the loop, and so the division, and puts the piece straight in place.
engine::Routine VoxelModelDividerController::ResetTransform(Ref<engine::SceneObject> _object,
                                                            Ref<engine::Transform> _parent, float duration) {
    const auto easer = AutoEase::FromType(EaseType::SineInOut);
    float progress = 0;
    ++animCnt;
    const Ref<VoxelModelDividerController> self = *this;
    const Vector3 from = _object ? _object->GetTransform().Position() : Vector3(0);
    const engine::Quaternion fromRotation = _object ? _object->GetTransform().Rotation() : engine::Quaternion();
    while (progress < duration && _object && _parent) {
        progress += engine::Time::Delta();
        const float t = easer(progress / duration);
        // The parent's pose is read anew on each step, so the flight follows a model that moves
        // meanwhile.
        _object->GetTransform().SetPose(engine::LerpUnclamped(from, _parent->Position(), t),
                                        engine::Lerp(fromRotation, _parent->Rotation(), t));
        co_yield 0.f;
    }
    // The last step can carry progress / duration past 1, for example 0.98 + 0.03 over a duration
    // of 1, so the exact final pose is set here.
    if (_object && _parent) {
        engine::Transform& piece = _object->GetTransform();
        piece.SetPose(_parent->Position(), _parent->Rotation());
        piece.SetParent(_parent, engine::Keep::WorldPose);
    }
    if (self)
        self->FlightEnded();
}

// With three flights the first two landings leave 2 and 1 and return; the third reaches 0 and goes
// on. The refresh then also needs every saved flag to be set, so a model still lacking pieces does
// not trigger it.
void VoxelModelDividerController::FlightEnded() {
    if (--animCnt > 0)
        return;
    const VoxelModelDividerDataEntry* entry = DataEntry();
    const bool complete = entry && entry->obtainedChunks && entry->obtainedChunks->AreAllTrue();
    if (complete && garageVehicleInstance)
        garageVehicleInstance->AnimatedRefreshVisualFinish();
}

void VoxelModelDividerController::Describe(engine::TypeBuilder<VoxelModelDividerController>& type) {
    type.Base<engine::Component>();
    type.Field("objects", &VoxelModelDividerController::objects);
    type.Field("ID", &VoxelModelDividerController::ID);
    type.Field("resetDuration", &VoxelModelDividerController::resetDuration);
    type.Command("FlightsRunning", &VoxelModelDividerController::FlightsRunning);
    type.Command("ObtainedText", &VoxelModelDividerController::ObtainedText);
}

// A kinematic body is no longer moved by forces or gravity, so a piece stops falling once it
// enters the trigger. Colliders without a body are ignored.
void GarageChunkDisabler::OnTriggerEnter(engine::Collider& other) {
    if (const Ref<engine::Rigidbody> body = other.AttachedRigidbody())
        body->SetKinematic(true);
}

void GarageChunkDisabler::Describe(engine::TypeBuilder<GarageChunkDisabler>& type) {
    type.Base<engine::Component>();
}

void GarageRealignHelper::AddDividedModelsToScene() {
    const std::shared_ptr<VoxelModelDividerData> data = VoxelModelDividerData::Instance();
    if (!data)
        return;
    // Cars that are switched off are included.
    for (const Ref<GarageVehicle>& car : GetComponentsInChildren<GarageVehicle>(engine::Inactive::Include))
        if (car)
            data->GetCar(car->vehicleType);
}

// The marker is created beside the model, under the same parent, which is where Reallign searches.
// Run it while the models stand correctly, since it records whatever pose they have.
void GarageRealignHelper::AddPositionCache() {
    for (const Ref<VoxelModelDividerController>& divided :
         GetComponentsInChildren<VoxelModelDividerController>(engine::Inactive::Include)) {
        engine::Transform& model = divided->GetTransform();
        engine::SceneObject& cache = engine::SceneObject::Create("PositionCache", model.Parent());
        cache.GetTransform().SetPose(model.Position(), model.Rotation());
        cache.AddComponent<GarageModelPosition>();
    }
}

// Local poses can be copied directly because marker and model share a parent. The first marker
// among the siblings wins; a model without a parent or a marker stays as it is.
void GarageRealignHelper::Reallign() {
    for (const Ref<VoxelModelDividerController>& divided :
         GetComponentsInChildren<VoxelModelDividerController>(engine::Inactive::Include)) {
        engine::Transform& model = divided->GetTransform();
        const Ref<engine::Transform> parent = model.Parent();
        if (!parent)
            continue;
        for (int i = 0; i < parent->ChildCount(); ++i)
            if (const Ref<GarageModelPosition> marker = parent->Child(i).Object().GetComponent<GarageModelPosition>()) {
                model.SetLocalPosition(marker->GetTransform().LocalPosition());
                model.SetLocalRotation(marker->GetTransform().LocalRotation());
                break;
            }
    }
}

void GarageRealignHelper::Describe(engine::TypeBuilder<GarageRealignHelper>& type) {
    type.Base<engine::Component>();
    type.Command("Reallign", &GarageRealignHelper::Reallign);
    type.Command("AddPositionCache", &GarageRealignHelper::AddPositionCache);
}

} // namespace holdvane
