#pragma once

#include "engine/math/curve.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/loot_crate_item.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace holdvane {

class GarageVehicle;
class RandomizedItemData;
class VoxelModelDividerController;
struct VoxelModelChunk;

/// A crate reward of one chunk of a car not owned yet. The chunk is drawn when the crate is rolled, which takes it
/// off the obtainable list, and recorded when the reward is granted; the last chunk of a car unlocks it. A rolled
/// item without a chunk (none was left) grants nothing, and the roll leaves it out of the crate.
///
/// On the opening stage the car drives in beside the card, its chunk flies from the crate into its place, and the car
/// drives off again; chunks of one car that follow each other share one visit.
class LootCrateItemCarChunk : public LootCrateItem {
public:
    LootCrateItemCarChunk() = default;
    std::shared_ptr<LootCrateItem> Clone() const override { return CloneAs<LootCrateItemCarChunk>(); }

    /// Draws the chunk once; tier and multiplier play no part.
    void CalculateReward(int tier, int multiplier) override;
    /// Once: sets the chunk's flag, which unlocks the car with its last chunk.
    void GrantReward() override;
    /// With specific cars, the first of them that still misses chunks decides by whether it can be won; otherwise
    /// whether any chunk is left.
    bool IsAvailable(int tier) override;
    /// After currencies, generated items and store items.
    int GetMainSortingPriority() const override { return mainSortingOffset + 4000; }
    /// The chunks of one car together, in chunk order.
    int GetTypeSortingPriority() const override;
    /// Read after the grant: "" once the car is complete, else the number of its collected chunks.
    std::string DisplayReward() const override;
    std::string ID() const override { return "CarChunk"; }
    /// The car's icon, named by its id.
    std::shared_ptr<engine::Sprite> GetVisual2DInstance() const override;

    bool UseRandomCars() const { return specificCars.empty(); }
    /// The divided model that the drawn chunk belongs to; null without a draw or a model.
    engine::Ref<VoxelModelDividerController> GetCarController() const;
    const std::optional<ObtainableChunkInfo>& SelectedChunk() const { return selectedChunk; }

    /// Biases the draw along the obtainable list (cars by unlock order, chunks by number); none draws evenly.
    std::shared_ptr<Velmoran::AnimationCurveData> distribution;
    /// When not empty, only these cars, tried in order.
    std::vector<std::string> specificCars;

    static void Describe(engine::TypeBuilder<LootCrateItemCarChunk>& type);

    /// The drawn chunk's object in the car's divided model; null without one.
    engine::Ref<engine::SceneObject> GetVisualInstance() const override;
    /// Puts the stage back: the chunk shows on the garage's model again, and a car that came onto the stage goes
    /// back onto its platform, hidden.
    void ClearVisual() override;
    /// After a second, the car drives in (unless the reward before was a chunk of the same car, which left it
    /// there) while the card arrives, and the chunk flies from the crate into its place on the car.
    engine::Routine PlayShow(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                             engine::Ref<engine::SceneObject> card) override;
    /// The card pops and the chunk is granted; nothing without a chunk.
    engine::Routine PlayDisplay(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                engine::Ref<engine::SceneObject> card) override;
    /// The card leaves and the car drives away, unless the next reward is a chunk of the same car; then the drawn
    /// piece may show on the garage's model.
    engine::Routine PlayHide(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                             engine::Ref<engine::SceneObject> card) override;

    /// The modifier slots that the chunk's car wears, whose tier its card shows; null without a draw or a car.
    std::shared_ptr<RandomizedItemData> CarModsItem() const;
    /// The car on the stage for this chunk; null while it is not there.
    engine::Ref<GarageVehicle> CurrentVehicle() const { return currentVehicle; }

protected:
    void ResetTransient() override;

private:
    /// The drawn piece's record in the car's divided model, which `makeModel` makes when there is none yet; null
    /// without a draw, a model or that piece.
    VoxelModelChunk* ChunkRecord(bool makeModel) const;
    void ReleaseChunk() const;
    bool SameCarAs(const LootCrateItem* other) const;
    engine::Routine DriveIn(LootCrateController& controller, const engine::Transform& showPoint);
    engine::Routine FlyChunkIn(LootCrateController& controller, const engine::Transform& startPoint);
    engine::Routine DriveAway(LootCrateController& controller);
    /// Leaves the car as the garage expects it: unscaled, without smoke, and showing the chunks it holds.
    void ParkVehicle();
    void StopEngine();

    std::optional<ObtainableChunkInfo> selectedChunk;              ///< transient
    std::optional<engine::Curve> curve;                            ///< built from `distribution` on first use
    engine::Ref<GarageVehicle> currentVehicle;                     ///< transient
    bool carWasEnabled = false;                                    ///< transient
    std::shared_ptr<Velmoran::Audio::ICoreAudioSource> engineLoop; ///< transient
};

} // namespace holdvane
