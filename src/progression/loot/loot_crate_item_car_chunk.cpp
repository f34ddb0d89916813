/*
 * Implements the reward that gives one piece of a car's divided model and plays it on the stage
 * with the car itself. Calculating picks the chunk and hides its piece; PlayShow drives the car in
 * beside the card and flies the piece onto it, PlayDisplay pops the card, and PlayHide sends the
 * car off or hands it to the next item when that is a chunk of the same car. Just one item at a
 * time should hold the car and its engine sound, and whoever holds them has to park the car.
 * ClearVisual does the same clean-up when the presentation is cut short.
 */
#include "progression/loot/loot_crate_item_car_chunk.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/smart_bool_array.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "menus/widgets/auto.h"
#include "presentation/audio/core_audio_source.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_controller.h"
#include "vehicle/visuals/car_visual_parts.h"

#include <exception>
#include <utility>

namespace holdvane {

namespace {

// Null when there is no divider data or no entry for the car; callers have to check.
std::shared_ptr<VoxelModelDividerDataEntry> Entry(const std::string& carID) {
    const auto data = VoxelModelDividerData::Instance();
    return data ? data->GetCar(carID) : nullptr;
}

/// A car on the stage is shown larger than on the garage platform, so that it fills the view beside the card.
constexpr float StageCarScale = 1.6f;
constexpr float EngineFadeSeconds = 0.3f;
// Height the flying piece gains over its straight path at mid-flight.
constexpr float ChunkLift = 6.f;

// Progress for one frame: 0.02 s at speed 2.5 gives 0.05, so a step takes twenty frames. The loops
// below run until progress reaches 1, so displaySpeed has to be positive or they never end.
float StageStep(const LootCrateController& controller) {
    return LootCrateItem::TimeDelta() * controller.displaySpeed;
}

// Null without an audio service, so a kept handle has to be tested before use.
std::shared_ptr<Velmoran::Audio::ICoreAudioSource> PlayStageSound(std::string_view key) {
    return Velmoran::Core::Audio ? Velmoran::Core::Audio->Play(key) : nullptr;
}

void EnableVelocityRotation(GarageVehicle& vehicle, bool enable) {
    if (vehicle.veloRotation)
        vehicle.veloRotation->SetEnabled(enable);
}

} // namespace

bool LootCrateItemCarChunk::IsAvailable(int) {
    if (UseRandomCars())
        return CarChunkHandler::AreChunksAvailable();
    // The list order is a priority: the first car that has info and still misses chunks settles
    // the answer by whether it is lootable, and later ones are not looked at.
    for (const std::string& id : specificCars) {
        const auto entry = Entry(id);
        const VehicleInfo* info = entry ? entry->Info() : nullptr;
        if (info && entry->MissingChunksCount() > 0)
            return info->IsLootable();
    }
    return false;
}

void LootCrateItemCarChunk::CalculateReward(int, int) {
    // A chosen chunk is final, so showing and granting speak of the same piece. Without one, a
    // later call searches again even though RewardCalculated is set.
    if (selectedChunk)
        return;
    CarChunkHandler& handler = CarChunkHandler::Instance();
    if (UseRandomCars()) {
        // The curve is fetched once and kept. Without a distribution the handler gets a null
        // pointer instead of a curve.
        if (!curve && distribution)
            curve = distribution->GetAnimationCurve();
        selectedChunk = handler.GetRandomChunk(curve ? &*curve : nullptr);
    } else {
        // The assignment inside the condition is intended: the search stops at the first listed
        // car that yields a chunk.
        for (const std::string& id : specificCars)
            if ((selectedChunk = handler.GetChunk(id)))
                break;
    }
    RewardCalculated = true;
    // The garage's divided model must not show the piece before the crate has presented it.
    if (VoxelModelChunk* chunk = ChunkRecord(true)) {
        // The flag outlives this call and sits on the car's shared model, so each way out has to
        // clear it, through ReleaseChunk or ParkVehicle; otherwise the piece would stay marked as
        // hidden.
        chunk->hide = true;
        if (chunk->gameObject)
            chunk->gameObject->SetActive(false);
    }
}

// Finds the chunk's record by way of car entry, model and divider controller, and gives null as
// soon as one link is missing or the index is outside the controller's list. The pointer leads
// into that list, so callers look it up anew instead of keeping it across frames.
VoxelModelChunk* LootCrateItemCarChunk::ChunkRecord(bool makeModel) const {
    if (!selectedChunk)
        return nullptr;
    const auto entry = Entry(selectedChunk->carID);
    const engine::Ref<engine::SceneObject> model = entry ? entry->GetInstance(makeModel) : nullptr;
    const engine::Ref<VoxelModelDividerController> controller =
        model ? model->GetComponent<VoxelModelDividerController>() : nullptr;
    if (!controller || selectedChunk->index < 0 || selectedChunk->index >= static_cast<int>(controller->objects.size()))
        return nullptr;
    return &controller->objects[static_cast<std::size_t>(selectedChunk->index)];
}

void LootCrateItemCarChunk::ReleaseChunk() const {
    // Clears the flag only; it neither activates the piece nor asks for a model to be made just
    // for that.
    if (VoxelModelChunk* chunk = ChunkRecord(false))
        chunk->hide = false;
}

engine::Ref<engine::SceneObject> LootCrateItemCarChunk::GetVisualInstance() const {
    const VoxelModelChunk* chunk = ChunkRecord(false);
    return chunk ? chunk->gameObject : engine::Ref<engine::SceneObject>{};
}

engine::Ref<VoxelModelDividerController> LootCrateItemCarChunk::GetCarController() const {
    const auto entry = selectedChunk ? Entry(selectedChunk->carID) : nullptr;
    const engine::Ref<engine::SceneObject> model = entry ? entry->GetInstance(false) : nullptr;
    return model ? model->GetComponent<VoxelModelDividerController>() : engine::Ref<VoxelModelDividerController>{};
}

std::shared_ptr<RandomizedItemData> LootCrateItemCarChunk::CarModsItem() const {
    const CarSettingsState* car = selectedChunk ? CarSettingsHandler::GetState(selectedChunk->carID) : nullptr;
    return car ? car->GetCarModsItem() : nullptr;
}

bool LootCrateItemCarChunk::SameCarAs(const LootCrateItem* other) const {
    // The cast gives null both for a null pointer and for another kind of reward, so callers may
    // pass whatever neighbour the controller returned.
    const auto* chunk = dynamic_cast<const LootCrateItemCarChunk*>(other);
    return chunk && selectedChunk && chunk->selectedChunk && chunk->selectedChunk->carID == selectedChunk->carID;
}

void LootCrateItemCarChunk::StopEngine() {
    // The handle is dropped right after the fade begins, so a second call does nothing.
    if (engineLoop)
        engineLoop->FadeOut(EngineFadeSeconds);
    engineLoop.reset();
}

// Undoes what the stage did to piece and car: a flight cut off midway leaves the piece displaced
// and scaled, and DriveIn enlarged the car. The auto-clear that GrantReward switched off is
// switched on again. currentVehicle stays set, because the callers still need it to put the car
// back on its platform.
void LootCrateItemCarChunk::ParkVehicle() {
    if (VoxelModelChunk* chunk = ChunkRecord(false)) {
        chunk->hide = false;
        if (chunk->gameObject) {
            engine::Transform& piece = chunk->gameObject->GetTransform();
            piece.SetLocalPosition(engine::Vector3(0));
            piece.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
            piece.SetLocalScale(engine::Vector3(1));
        }
    }
    if (!currentVehicle)
        return;
    EnableVelocityRotation(*currentVehicle, false);
    currentVehicle->GetTransform().SetLocalScale(engine::Vector3(1));
    currentVehicle->EnableSkidSmoke(false);
    currentVehicle->EnableInstanceAutoClear();
}

void LootCrateItemCarChunk::ClearVisual() {
    // The base call finds the piece through selectedChunk and the model, so it comes before any
    // clean-up.
    LootCrateItem::ClearVisual();
    if (!selectedChunk)
        return;
    StopEngine();
    // Only a car that this chunk brought onto the stage is put back; any other stays as the garage left it.
    if (!currentVehicle) {
        ReleaseChunk();
        return;
    }
    ParkVehicle();
    // Back on the platform first, then the active state from before DriveIn, and last the
    // reference is dropped so that a second call cannot move the car again.
    currentVehicle->SetOnPlatform();
    currentVehicle->Object().SetActive(carWasEnabled);
    currentVehicle = {};
}

// The references have to outlive the routine; PlayShow guarantees that by keeping controller and
// points in its own frame while it steps this one. The vehicle may vanish between frames, and then
// body would dangle too, hence the tests after the yields.
engine::Routine LootCrateItemCarChunk::DriveIn(LootCrateController& controller, const engine::Transform& showPoint) {
    const engine::Ref<GarageVehicle> vehicle = currentVehicle;
    engine::Transform& body = vehicle->GetTransform();
    body.SetParent({});
    body.SetLocalScale(engine::Vector3(StageCarScale));
    // Read before the activation below; afterwards it would be true in each case, and a car that
    // was hidden in the garage would be left visible.
    carWasEnabled = vehicle->Object().ActiveSelf();
    vehicle->Object().SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        co_yield 0.f;
    if (!vehicle)
        co_return;
    // A car whose visual cannot be refreshed is logged and the show goes on, because an exception
    // leaving the routine would end the presentation.
    try {
        vehicle->RefreshVisual(false);
    } catch (const std::exception& error) {
        engine::LogError("LOOT UI ERROR: failed to display chunk {} for car {}: {}", selectedChunk->index,
                         selectedChunk->carID, error.what());
    }
    EnableVelocityRotation(*vehicle, true);
    // The car comes from the left and behind, turning towards the camera as it pulls up beside the card.
    // Wheels just above the stage's floor, which is level with the stage's own origin.
    const engine::Ref<engine::Transform> stage = showPoint.Parent();
    const float ground = (stage ? stage->Position().y : 0.f) + 0.1f;
    // The start lies 13 to the left of the target and 5 behind it. Both heights are overwritten
    // with the ground level, so the car neither climbs nor sinks on the way.
    engine::Vector3 target = showPoint.Position() + engine::Vector3(3, 0, 7);
    target.y = ground;
    engine::Vector3 start = target + 13.f * engine::Axis::left + 5.f * engine::Axis::back;
    start.y = ground;
    constexpr float startYaw = 160.f, turn = 40.f;
    // The jump to the start pose gets a frame of its own, so the smoke is switched on only once
    // the car is there.
    body.SetPose(start, engine::FromEuler(0, startYaw, 0));
    co_yield 0.f;
    if (!vehicle)
        co_return;
    vehicle->EnableSkidSmoke(true);
    PlayStageSound("chest_car_drivein");
    // Fades a loop that is still running before its handle is overwritten; without the handle it
    // could no longer be stopped from here.
    StopEngine();
    engineLoop = PlayStageSound("chest_car_engineloop");
    for (float p = 0; p < 1;) {
        p += StageStep(controller);
        // BackOut rises above 1 before it settles, so the car rolls a little past the target and
        // its yaw past 200 degrees, then both come back. LerpUnclamped is needed for that, and
        // capping p makes the curve end at exactly 1.
        const float eased = AutoEase::BackOut(std::min(p, 1.f));
        if (!vehicle)
            co_return;
        body.SetPose(engine::LerpUnclamped(start, target, eased), engine::FromEuler(0, startYaw + turn * eased, 0));
        co_yield 0.f;
    }
    body.SetPose(target, engine::FromEuler(0, startYaw + turn, 0));
}

engine::Routine LootCrateItemCarChunk::FlyChunkIn(LootCrateController& controller,
                                                  const engine::Transform& startPoint) {
    VoxelModelChunk* record = ChunkRecord(false);
    // A copy of the reference is kept for the whole flight, since the record pointer is not to be
    // used after a yield.
    const engine::Ref<engine::SceneObject> piece = record ? record->gameObject : engine::Ref<engine::SceneObject>{};
    if (!piece)
        co_return;
    engine::Transform& transform = piece->GetTransform();
    // Placed in world space above the crate's opening, then read back as a local position. The
    // flight therefore runs in the model's own space and ends at the local origin, the piece's
    // place on the car, wherever the car stands.
    transform.SetPosition(startPoint.Position() + engine::Vector3(0, 2, 0));
    piece->SetActive(true);
    const engine::Vector3 from = transform.LocalPosition();
    const engine::Quaternion fromRotation = startPoint.Rotation();
    const engine::Quaternion rest(1, 0, 0, 0);
    PlayStageSound("chest_car_part");
    for (float p = 0; p < 1;) {
        p += StageStep(controller);
        if (!piece)
            co_return;
        const float t = std::min(p, 1.f);
        // An arc up and down: at t 0.25 the lift is about 0.71, or 4.2 units, at 0.5 it is the
        // full 6, and at 1 it is back to 0. Both halves meet at 1, so there is no jump in the
        // middle.
        const float lift = t < 0.5f ? AutoEase::SineOut(2 * t) : AutoEase::SineIn(2 * (1 - t));
        transform.SetLocalPosition(engine::LerpUnclamped(from, engine::Vector3(0), AutoEase::SineIn(t)) +
                                   engine::Vector3(0, ChunkLift * lift, 0));
        transform.SetLocalRotation(engine::Lerp(fromRotation, rest, AutoEase::SineIn(t)));
        // Grows from a fifth of its size to full size: 0.6 at half way.
        transform.SetLocalScale(engine::Vector3(0.2f + 0.8f * t));
        co_yield 0.f;
    }
    transform.SetLocalPosition(engine::Vector3(0));
    transform.SetLocalRotation(rest);
    transform.SetLocalScale(engine::Vector3(1));
}

// Needs currentVehicle to be set, which PlayHide checks. BackIn first goes below 0, so the car
// backs up slightly before it shoots 35 units forward, and a clamped lerp would lose that.
engine::Routine LootCrateItemCarChunk::DriveAway(LootCrateController& controller) {
    const engine::Ref<GarageVehicle> vehicle = currentVehicle;
    engine::Transform& body = vehicle->GetTransform();
    const engine::Vector3 start = body.Position();
    const engine::Vector3 end = start + 35.f * body.Forward();
    PlayStageSound("chest_car_driveaway");
    StopEngine();
    for (float p = 0; p < 1;) {
        p += StageStep(controller);
        if (!vehicle)
            co_return;
        body.SetPosition(engine::LerpUnclamped(start, end, AutoEase::BackIn(std::min(p, 1.f))));
        co_yield 0.f;
    }
    body.SetPosition(end);
}

engine::Routine LootCrateItemCarChunk::PlayShow(std::shared_ptr<LootCrateController> controller,
                                                LootCrateDisplayPoints points, engine::Ref<engine::SceneObject> card) {
    if (!selectedChunk)
        co_return;
    // About one second of capped frame time, not scaled by displaySpeed; frames longer than 0.033
    // s stretch it.
    for (float waited = 0; waited < 1; waited += TimeDelta())
        co_yield 0.f;
    // The piece must not be seen on the car before FlyChunkIn activates it.
    if (const engine::Ref<engine::SceneObject> piece = GetVisualInstance())
        piece->SetActive(false);

    std::shared_ptr<LootCrateItem> previous;
    const bool sameCar = controller->TryGetPreviousItem(previous) && SameCarAs(previous.get());
    // Already set when the previous chunk's PlayHide handed its car over; otherwise the garage's
    // car is borrowed.
    if (!currentVehicle)
        currentVehicle = GarageVehiclesList::GetGarageVehicle(selectedChunk->carID);
    if (!currentVehicle && sameCar)
        engine::LogError("Current vehicle was null");
    // The card that the car's chunks share now counts this one too.
    if (const engine::Ref<LootCrateCard3D> face = card ? card->GetComponent<LootCrateCard3D>() : nullptr;
        face && sameCar)
        face->ShowCard(DisplayReward(), {}, GetVisual2DInstance());
    // The card arrives while the car pulls up; a car still on the stage for the chunk before waits for this one.
    engine::Routine cardIn = LootCrateItem::PlayShow(controller, points, card);
    engine::Routine carIn =
        currentVehicle && !sameCar && points.showPoint ? DriveIn(*controller, *points.showPoint) : engine::Routine{};
    // Steps both routines once per frame until the slower one ends. A finished or empty one is not
    // stepped again, and the yield is skipped when both are done, so no idle frame is added.
    for (bool cardMoving = true, carMoving = static_cast<bool>(carIn); cardMoving || carMoving;) {
        cardMoving = cardMoving && cardIn.Step();
        carMoving = carMoving && carIn.Step();
        if (cardMoving || carMoving)
            co_yield 0.f;
    }
    if (!currentVehicle || !points.startPoint)
        co_return;
    // Runs after the car has stopped, so the piece lands on a standing model.
    engine::Routine flight = FlyChunkIn(*controller, *points.startPoint);
    while (flight.Step())
        co_yield 0.f;
}

engine::Routine LootCrateItemCarChunk::PlayDisplay(std::shared_ptr<LootCrateController> controller,
                                                   LootCrateDisplayPoints points,
                                                   engine::Ref<engine::SceneObject> card) {
    // With no chunk left to give there is nothing to pop for, and the step ends at once.
    if (!selectedChunk)
        co_return;
    engine::Routine pop = LootCrateItem::PlayDisplay(std::move(controller), std::move(points), std::move(card));
    // A nested routine does not advance by itself: each of its frames is passed on to the stage by
    // hand.
    while (pop.Step())
        co_yield 0.f;
}

engine::Routine LootCrateItemCarChunk::PlayHide(std::shared_ptr<LootCrateController> controller,
                                                LootCrateDisplayPoints points, engine::Ref<engine::SceneObject> card) {
    std::shared_ptr<LootCrateItem> next;
    // Only the direct neighbour is asked, so the car stays on stage just for chunks that follow
    // each other in the list.
    const bool carStays = controller->TryGetNextItem(next) && SameCarAs(next.get());
    engine::Routine cardOut = LootCrateItem::PlayHide(controller, std::move(points), std::move(card));
    engine::Routine carOut = currentVehicle && !carStays ? DriveAway(*controller) : engine::Routine{};
    for (bool cardMoving = true, carMoving = static_cast<bool>(carOut); cardMoving || carMoving;) {
        cardMoving = cardMoving && cardOut.Step();
        carMoving = carMoving && carOut.Step();
        if (cardMoving || carMoving)
            co_yield 0.f;
    }
    if (carStays) {
        // The next chunk of this car takes the car over, with its engine running; it parks the car when done.
        auto& following = static_cast<LootCrateItemCarChunk&>(*next);
        // Exchanging empties this item's reference, so a later ClearVisual here cannot park a car
        // that now belongs to the next chunk.
        following.currentVehicle = std::exchange(currentVehicle, {});
        // The next item does not run DriveIn for the same car, so it would not learn the original
        // state by itself.
        following.carWasEnabled = carWasEnabled;
        following.engineLoop = std::exchange(engineLoop, nullptr);
        ReleaseChunk();
        co_return;
    }
    // Presented: the garage shows the piece with the others the player holds.
    ParkVehicle();
    if (currentVehicle) {
        currentVehicle->SetOnPlatform();
        currentVehicle->Object().SetActive(carWasEnabled);
    }
    currentVehicle = {};
    ReleaseChunk();
    co_yield 0.f;
}

void LootCrateItemCarChunk::GrantReward() {
    if (RewardGranted)
        return;
    RewardGranted = true;
    // Selects a chunk now if none was chosen, as when the player skips ahead; when none can be
    // found, nothing is paid.
    CalculateReward(0, 1);
    if (!selectedChunk)
        return;
    // The crate shows the chunk on the car's display, which must keep its divided model meanwhile.
    if (const engine::Ref<GarageVehicle> display = GarageVehiclesList::GetGarageVehicle(selectedChunk->carID))
        display->DisableInstanceAutoClear();
    if (const auto entry = Entry(selectedChunk->carID))
        entry->ChunkObtained(selectedChunk->index);
}

int LootCrateItemCarChunk::GetTypeSortingPriority() const {
    constexpr int unsorted = 99999;
    if (!selectedChunk)
        return unsorted;
    const auto entry = Entry(selectedChunk->carID);
    const VehicleInfo* info = entry ? entry->Info() : nullptr;
    // Groups by car, then by piece: unlock order 3 and index 12 give 312. Sorting by this puts the
    // chunks of one car side by side, as the handover in PlayHide needs, provided indices stay
    // below 100. Rewards without a chunk or car info get the large fallback value.
    return info ? selectedChunk->index + 100 * info->unlockOrder : unsorted;
}

// Although const, this also updates the latest card, so the calls in PlayShow refresh its progress
// as well as its text. An empty text means there is no entry or the car is complete.
std::string LootCrateItemCarChunk::DisplayReward() const {
    const auto entry = selectedChunk ? Entry(selectedChunk->carID) : nullptr;
    if (!entry)
        return {};
    // The card on show is the one this car's chunks share; a roll that is never shown has none and changes nothing.
    const engine::Ref<LootCrateCard3D> card = LootCrateCard3D::Latest();
    if (entry->MissingChunksCount() == 0) {
        if (card)
            card->CarUnlockedContent();
        return {};
    }
    // With 20 chunks and 5 missing the text is "15" and the progress 0.75; the cast to float
    // avoids an integer division that would give 0.
    const int collected = entry->chunksCount - entry->MissingChunksCount();
    if (card) {
        card->SetProgress(entry->chunksCount > 0 ? static_cast<float>(collected) / entry->chunksCount : 0.f);
        card->CarLockedContent();
    }
    return std::to_string(collected);
}

std::shared_ptr<engine::Sprite> LootCrateItemCarChunk::GetVisual2DInstance() const {
    return selectedChunk ? SpriteHandler::GetSprite(selectedChunk->carID) : nullptr;
}

void LootCrateItemCarChunk::ResetTransient() {
    LootCrateItem::ResetTransient();
    // Has to run before the reset below, since the record is found through selectedChunk.
    ReleaseChunk();
    selectedChunk.reset();
    curve.reset();
    // Vehicle and sound were shared by the copy and still belong to the source, so they are only
    // forgotten: parking or fading them here would disturb a running presentation.
    currentVehicle = {};
    carWasEnabled = false;
    engineLoop.reset();
}

// Only the choice of cars is registered; the chosen chunk, the borrowed car and the sound belong
// to one rolled copy.
void LootCrateItemCarChunk::Describe(engine::TypeBuilder<LootCrateItemCarChunk>& type) {
    type.Base<LootCrateItem>();
    type.Field("distribution", &LootCrateItemCarChunk::distribution);
    type.Field("specificCars", &LootCrateItemCarChunk::specificCars);
}

} // namespace holdvane
