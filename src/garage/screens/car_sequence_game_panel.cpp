/*
 * Keeps a row of car slots in step with the local player's cars during a match. Setup waits in two
 * stages, first for the game manager and then for its loaded level, after which the entity's cars
 * are dealt out to the slots and the first slot becomes the current one. From then on two events
 * drive the row: a newly assigned car moves the current slot, and a health change refills the
 * current slot's bar. The current slot is a plain pointer into the slots vector, so resizing that
 * vector while the panel runs would leave it dangling.
 */
#include "garage/screens/car_sequence_game_panel.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"

namespace holdvane {

namespace {

void Paint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (image)
        image->SetColor(color);
}

void Enable(const engine::Ref<engine::Image>& image, bool enabled) {
    if (image)
        image->SetEnabled(enabled);
}

} // namespace

// Puts the slot into its neutral look, neither active nor lost. A null car gives a slot without a
// car; InitSlots then calls Disable on it.
void CarSequenceGamePanel::CarSequenceGameSlot::Initialize(MultiplayerCarControllerVoxel* newCar) {
    Enable(heartIcon, false);
    ProgressBarActive(false);
    // Stored so that Activate can put this colour back on the label.
    if (slotName)
        slotNameColor = slotName->GetColor();
    car = newCar ? engine::Ref<MultiplayerCarControllerVoxel>(*newCar) : engine::Ref<MultiplayerCarControllerVoxel>{};
    Enable(skullIcon, false);
    Paint(gradient, gradientDeactivatedColor);
    Paint(corners, engine::Color::white);
    Paint(vehicleIcon, engine::Color::white);
    Enable(vehicleIcon, true);
    if (car) {
        SlotID = car->vehicleType;
        // Without a sprite for the car the icon keeps its former picture, which ShownCars reports
        // as "?".
        if (vehicleIcon)
            if (std::shared_ptr<engine::Sprite> sprite = SpriteHandler::GetSprite(SlotID))
                vehicleIcon->SetSprite(std::move(sprite));
    }
    if (slotName)
        slotName->SetEnabled(true);
}

// The bar starts full and stays so until OnCarHealthChange delivers a value for this car.
void CarSequenceGamePanel::CarSequenceGameSlot::Activate() {
    ProgressBarActive(true);
    if (progressBar)
        progressBar->SetFillAmount(1);
    Paint(gradient, activeColor);
    if (slotName)
        slotName->SetEnabled(false);
    Enable(heartIcon, true);
    Paint(corners, engine::Color::white);
    Paint(vehicleIcon, engine::Color::white);
    if (slotName)
        slotName->SetColor(slotNameColor);
}

// The look of a car that is out of play. SetCurrentSlot applies it to the slot being left; the
// name label stays hidden, as Activate left it.
void CarSequenceGamePanel::CarSequenceGameSlot::Dim() {
    ProgressBarActive(false);
    Paint(vehicleIcon, dimColor);
    Paint(corners, dimColor);
    Paint(gradient, gradientDeactivatedColor);
    Enable(skullIcon, true);
    Enable(heartIcon, false);
}

// Has to follow Initialize, which switches the icon on again.
void CarSequenceGamePanel::CarSequenceGameSlot::Disable() {
    Enable(vehicleIcon, false);
    if (slotName)
        slotName->SetColor({0.5f, 0.5f, 0.5f, 1});
}

// Switches the bar's parent object, so that the frame and the bar come and go together. A bar
// without a parent is left as it is.
void CarSequenceGamePanel::CarSequenceGameSlot::ProgressBarActive(bool value) {
    if (progressBar)
        if (const engine::Ref<engine::Transform> frame = progressBar->GetTransform().Parent())
            frame->Object().SetActive(value);
}

void CarSequenceGamePanel::CarSequenceGameSlot::Describe(engine::TypeBuilder<CarSequenceGameSlot>& type) {
    type.Name("Holdvane.CarSequenceGamePanel.CarSequenceGameSlot");
    type.Field("SlotID", &CarSequenceGameSlot::SlotID);
    type.Field("gameObject", &CarSequenceGameSlot::gameObject);
    type.Field("vehicleIcon", &CarSequenceGameSlot::vehicleIcon);
    type.Field("progressBar", &CarSequenceGameSlot::progressBar);
    type.Field("slotName", &CarSequenceGameSlot::slotName);
    type.Field("heartIcon", &CarSequenceGameSlot::heartIcon);
    type.Field("skullIcon", &CarSequenceGameSlot::skullIcon);
    type.Field("corners", &CarSequenceGameSlot::corners);
    type.Field("gradient", &CarSequenceGameSlot::gradient);
    type.Field("dimColor", &CarSequenceGameSlot::dimColor);
    type.Field("activeColor", &CarSequenceGameSlot::activeColor);
    type.Field("gradientDeactivatedColor", &CarSequenceGameSlot::gradientDeactivatedColor);
}

// Null ends the current slot without starting another. currentCar then keeps its last value, but
// the null curSlot makes OnCarHealthChange ignore further events.
void CarSequenceGamePanel::SetCurrentSlot(CarSequenceGameSlot* slot) {
    if (curSlot)
        curSlot->Dim();
    curSlot = slot;
    if (!slot)
        return;
    slot->Activate();
    currentCar = slot->car;
}

// The first slot with that type wins. The pointer stays valid as long as the slots vector is not
// resized.
CarSequenceGamePanel::CarSequenceGameSlot* CarSequenceGamePanel::GetSlot(const std::string& vehicleType) {
    for (CarSequenceGameSlot& slot : slots)
        if (slot.SlotID == vehicleType)
            return &slot;
    Velmoran::Log::Error("Did not find slot with ID: " + vehicleType);
    return nullptr;
}

void CarSequenceGamePanel::OnStart() {
    PrepareInit();
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &CarSequenceGamePanel::OnNewCarAssigned);
}

// The events live outside the panel, so its handlers must go with it or a later raise would call
// into a destroyed object.
void CarSequenceGamePanel::OnDestroy() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
    GameManager::InstanceInit.RemoveAll(this);
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
}

// May run more than once: removing the handler before adding it keeps Init from being called twice
// for one level load. Without a game manager yet, it waits for InstanceInit and comes back through
// OnManagerCreated.
void CarSequenceGamePanel::PrepareInit() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->LevelLoaded.Add(this, &CarSequenceGamePanel::Init);
        // A panel made after the level loaded fills itself at once.
        if (manager->IsLevelLoaded())
            Init();
        return;
    }
    GameManager::InstanceInit.Add(this, &CarSequenceGamePanel::OnManagerCreated);
}

void CarSequenceGamePanel::OnManagerCreated(GameManager&) {
    // Unsubscribes before the retry; the other way round, a subscription that PrepareInit had just
    // renewed would be lost.
    GameManager::InstanceInit.RemoveAll(this);
    PrepareInit();
}

// Runs again on a later level load, so it fetches the local entity anew and renews the health
// subscription instead of adding a second one.
void CarSequenceGamePanel::Init() {
    curSlot = nullptr;
    entity = MultiplayerInitVoxel::GetLocalEntity();
    if (CarDamageManager::Exists()) {
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
        CarDamageManager::Instance()->CarHealthChange.Add(this, &CarSequenceGamePanel::OnCarHealthChange);
    }
    InitSlots();
}

// Deals the cars out in the order in which the entity lists them. With three slots and two cars,
// slots 0 and 1 get cars and slot 2 is initialized with null and disabled; cars beyond the last
// slot are not shown.
void CarSequenceGamePanel::InitSlots() {
    std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
    if (entity)
        for (const auto& [id, car] : entity->GetAllCars())
            cars.push_back(car);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (k < cars.size()) {
            slots[k].Initialize(cars[k].Get());
        } else {
            slots[k].Initialize(nullptr);
            slots[k].Disable();
        }
    }
    // Cleared first, or SetCurrentSlot would dim a slot that was just set up and give it a skull.
    curSlot = nullptr;
    SetCurrentSlot(slots.empty() ? nullptr : &slots.front());
}

// Three slots, the second with a missing sprite and the third without a car, give the first car's
// type followed by ", ?, -".
std::string CarSequenceGamePanel::ShownCars() const {
    std::string shown;
    for (const CarSequenceGameSlot& slot : slots) {
        if (!shown.empty())
            shown += ", ";
        if (!slot.car)
            shown += "-";
        else if (!slot.vehicleIcon || !slot.vehicleIcon->Enabled() || !slot.vehicleIcon->Sprite() ||
                 slot.vehicleIcon->Sprite() != SpriteHandler::GetSprite(slot.car->vehicleType))
            shown += "?";
        else
            shown += slot.car->vehicleType;
    }
    return shown;
}

void CarSequenceGamePanel::OnNewCarAssigned(PlayerEntity& assigned, engine::Ref<MultiplayerCarControllerVoxel>,
                                            engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // Compares addresses, so that cars assigned to other players' entities do not move this row.
    if (!entity || &assigned != entity.get() || !newCar)
        return;
    if (CarSequenceGameSlot* slot = GetSlot(newCar->vehicleType))
        SetCurrentSlot(slot);
}

void CarSequenceGamePanel::OnCarHealthChange(int id, float value) {
    // The event reports cars by id; those other than the current one are passed over.
    if (currentCar && curSlot && id == currentCar->myID && curSlot->progressBar)
        curSlot->progressBar->SetFillAmount(value);
}

void CarSequenceGamePanel::Describe(engine::TypeBuilder<CarSequenceGamePanel>& type) {
    type.Base<engine::Component>();
    type.Field("slots", &CarSequenceGamePanel::slots);
    type.Command("ShownCars", &CarSequenceGamePanel::ShownCars);
}

} // namespace holdvane
