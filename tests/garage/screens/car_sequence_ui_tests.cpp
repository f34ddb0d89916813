/*
 * Checks that editing the car sequence through the strip gives the expected order in the slots, in
 * the live sequence and in the saved property. A test first unlocks the cars it needs, then lays
 * out a known sequence with one current slot, and only then edits it. Edits go through the strip
 * or directly through a slot, and the results are read back from the saved data, the live objects,
 * or both.
 */
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_test.h"
#include "garage/screens/car_sequence_ui.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace holdvane {
namespace {

using Cars = std::vector<std::string>;

/// The garage's strip of four slots over the player's battle sequence of four positions.
class CarSequenceUITest : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        engine::SceneObject& strip = engine::SceneObject::Create("Strip");
        editor = &strip.AddComponent<CarSequenceUI>();
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& slot = engine::SceneObject::Create("Slot");
            slot.GetTransform().SetParent(strip.GetTransform());
            // Slots are pushed in index order, so editor->slots[i] is the slot whose index is i;
            // the tests rely on this.
            editor->slots.push_back(slot.AddComponent<CarSequenceSlot>([i](CarSequenceSlot& s) { s.index = i; }));
        }
        RunFrames(2);
    }

    // StarterCoupe has no store item in the fixture's configuration, so unlocking Roadster's
    // vehicle01 and Prototype's vehicle02 is enough to own all three.
    void OwnAll() {
        Store().UnlockStoreItem("vehicle01");
        Store().UnlockStoreItem("vehicle02");
        RunFrames(2);
    }
    /// Lays the sequence out as given and shows it, with `current` as the current slot.
    void Lay(const Cars& cars, int current) {
        CarSettingsHandler::CarSequences().front()->Cars = cars;
        editor->RefreshUI();
        // Writes the types straight into the slots, so they match the layout before one is made
        // current. The list must not be longer than the strip.
        for (std::size_t i = 0; i < cars.size(); ++i)
            editor->slots[i]->vehicleType = cars[i];
        editor->slots[static_cast<std::size_t>(current)]->SetToCar();
    }
    // Reads the saved property rather than the live sequence, so an edit that was never stored
    // shows up as a difference. The key ends in the sequence ID from the fixture's configuration.
    static Cars Stored() {
        return Velmoran::Core::Data
            ->GetProperty<std::shared_ptr<CarSequence>>("CarSequence_BattleSequence", std::make_shared<CarSequence>())
            ->Value()
            ->Cars;
    }
    static Cars Shown(const CarSequenceUI& strip) {
        Cars cars;
        for (const auto& slot : strip.slots)
            cars.push_back(slot->vehicleType);
        return cars;
    }

    CarSequenceUI* editor = nullptr;
};

TEST_F(CarSequenceUITest, SelectingACarAlreadyInTheSequenceMovesItAndEachCarStaysOnce) {
    const std::string A = "StarterCoupe", B = "Roadster", C = "Prototype";
    struct Case {
        Cars before;
        int current;
        std::string selected;
        Cars after;
    };
    const Case cases[] = {
        // The car changes places with the current slot's car.
        {{A, B, C, ""}, 0, C, {C, B, A, ""}},
        // Into an empty current slot the car moves, and the sequence closes up behind it.
        {{A, B, "", ""}, 2, A, {B, A, "", ""}},
        // The last car of the sequence moves as well: it never stands twice, nor leaves the sequence.
        {{A, "", "", ""}, 2, A, {A, "", "", ""}},
        {{A, "", "", ""}, 3, A, {A, "", "", ""}},
    };
    OwnAll();
    for (const Case& c : cases) {
        Lay(c.before, c.current);
        // In the second case A leaves slot 0 for slot 2, giving "", B, A, "", which closes up to
        // B, A, "", "".
        editor->Swap(c.selected);
        EXPECT_EQ(Shown(*editor), c.after) << c.selected << " into slot " << c.current;
        EXPECT_EQ(CarSettingsHandler::CarSequences().front()->Cars, c.after);
        EXPECT_EQ(Stored(), c.after);
        // The current slot stays put even when closing up moves the car out of it: in the second
        // case A ends in slot 1 while slot 2 remains current.
        EXPECT_EQ(CarSequenceUI::Current(), editor->slots[static_cast<std::size_t>(c.current)].Get());
    }
}

TEST_F(CarSequenceUITest, RemovingClosesTheSequenceUpAndKeepsItsLastCar) {
    OwnAll();
    Lay({"StarterCoupe", "Roadster", "Prototype", ""}, 0);
    editor->RemoveFromSequence("Roadster");
    EXPECT_EQ(Stored(), (Cars{"StarterCoupe", "Prototype", "", ""}));
    EXPECT_EQ(CarSettingsHandler::CurrentCar()->ID(), "StarterCoupe");

    // With a single car left, removal is refused and the sequence stays as it was.
    Lay({"Prototype", "", "", ""}, 0);
    editor->RemoveFromSequence("Prototype");
    EXPECT_EQ(Stored(), (Cars{"Prototype", "", "", ""}));
}

TEST_F(CarSequenceUITest, ACarThePlayerDoesNotOwnNeverEntersASlot) {
    Store().UnlockStoreItem("vehicle02");
    RunFrames(2);
    Lay({"StarterCoupe", "", "", ""}, 1);
    editor->slots[1]->Replace("Roadster", true);
    // Replacing a slot does not close the sequence up: Prototype stays in slot 3 behind two empty
    // ones.
    editor->slots[3]->Replace("Prototype", true);
    EXPECT_EQ(Stored(), (Cars{"StarterCoupe", "", "", "Prototype"}));
    EXPECT_TRUE(editor->slots[1]->Empty());
}

TEST_F(CarSequenceUITest, TheEditedSequenceSurvivesARestart) {
    OwnAll();
    Lay({"StarterCoupe", "Roadster", "", ""}, 0);
    editor->Swap("Roadster");
    Restart();
    // Repeats the initialization step of the fixture's set-up before the sequences are read again.
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_EQ(CarSettingsHandler::CarSequences().front()->Cars, (Cars{"Roadster", "StarterCoupe", "", ""}));
}

} // namespace
} // namespace holdvane
