#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarSequence;
class CarSequenceSlot;
struct VehicleInfo;

/// The garage's editor of the player's car sequences: a strip of slots, one per position, of which one is current.
/// The sequence it shows stays readable after the garage has gone, so that a match knows which car the player lined
/// up last. Every car stands in the sequence at most once, and the sequence is kept closed up toward its first slot.
class CarSequenceUI : public engine::Component {
public:
    static engine::Ref<CarSequenceUI> Instance() { return instance; }
    /// The current slot; before one was chosen (or after it went), the editor's first slot. Null without an editor.
    static CarSequenceSlot* Current();
    static void SetCurrent(CarSequenceSlot* slot);
    /// The sequence being edited; before the editor opened one, the player's first sequence.
    static std::shared_ptr<CarSequence> CurrentSequence();
    static void SetCurrentSequence(std::shared_ptr<CarSequence> sequence) { currentSequence = std::move(sequence); }
    static void OnCurrentChanged();
    static bool Contains(const std::string& carType);

    /// Shows the player's sequence of that id; an unknown id is kept and changes no slot.
    void ApplySlot(const std::string& sequenceID);
    void RefreshUI();
    /// Slot i shows position i of the sequence.
    void AddToSlot(int index);
    void TutorialAddCarToSlot(const std::string& vehicle) { (void)vehicle, AddToSlot(2); }
    /// An active slot holds the car.
    bool SlotContains(const std::string& carType) const;
    /// The car changes places with the current slot's car. When the current slot is empty the car moves into it.
    void Swap(const std::string& vehicleType);
    /// Closes the sequence up toward the first slot, keeping the order; does not save.
    void Sort();
    /// Takes the car out of the sequence; the last car stays.
    void RemoveFromSequence(const std::string& vehicleType);
    void DeselectSlot();
    void Save();
    void OnGarageExit() {}

    const std::vector<engine::Ref<CarSequenceSlot>>& Slots() const { return slots; }

    static inline engine::Event<CarSequenceSlot*> CurrentChanged;

    std::vector<engine::Ref<CarSequenceSlot>> slots;
    engine::Ref<Velmoran::UI::Label> slotNameLabel;
    engine::Ref<engine::Image> slotVehicleIcon, slotWheelsIcon, slotWheelHubsImage;
    std::vector<engine::Ref<engine::SceneObject>> sideSlots;
    engine::Ref<Velmoran::Effects::Effect> slideEffect;
    /// Which of the player's sequences opens first.
    int sequenceIndex = 0;

    static void Describe(engine::TypeBuilder<CarSequenceUI>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ShowCurrent(CarSequenceSlot* slot);
    CarSequenceSlot* FindSlotHolding(const std::string& vehicleType) const;

    std::vector<std::shared_ptr<CarSequence>> carSequences;
    std::string currentSequenceID;
    bool initialized = false;

    static inline engine::Ref<CarSequenceUI> instance;
    static inline engine::Ref<CarSequenceSlot> current;
    static inline std::shared_ptr<CarSequence> currentSequence;
};

/// One position of the edited sequence. Its `index` must equal its place in the editor's `slots`.
class CarSequenceSlot : public engine::Component {
public:
    bool Empty() const { return vehicleType.empty(); }
    /// Makes this the current slot, brings the upgrade screen back to the car view and selects the slot's car.
    void SetToCar();
    /// Puts the garage's shown car here, when this slot is current.
    void ChangeCar();
    /// Writes the car into this position; an empty id removes. A car the player does not own never enters.
    void Replace(const std::string& car, bool save);
    /// The remove command: nothing while the car is the last one of the sequence.
    void Remove();
    /// Empties the position, whatever else the sequence holds: the editor's own moves, which keep every car.
    void Clear();
    void SetSlotIcon(const std::string& oldID, const std::string& newID);
    void CheckIfPresent(const std::string& car);
    void ButtonInteractable(bool value);

    std::string vehicleType;
    engine::Ref<engine::Image> vehicleIcon;
    engine::Ref<engine::Image> overlay;
    int index = 0;
    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<engine::Button> button;

    static void Describe(engine::TypeBuilder<CarSequenceSlot>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    friend class CarSequenceUI;
    CarSequenceUI* Editor();
    void ShowCar(const std::string& car);

    engine::Ref<CarSequenceUI> carSequenceUI;
};

/// An old display of a line-up's car icons that the garage no longer uses; enabled, it says so in the log.
class CarSequenceDisplay : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> carIcons;

    static void Describe(engine::TypeBuilder<CarSequenceDisplay>& type);

private:
    void OnEnable() override;
};

/// Marks the button that leads to the line-up; it has no behaviour of its own.
class CarSequencesButton : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CarSequencesButton>& type);
};

} // namespace holdvane
