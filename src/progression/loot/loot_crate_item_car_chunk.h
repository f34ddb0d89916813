#pragma once

#include "engine/math/curve.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/loot_crate_item.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

struct VoxelModelChunk;

/// A crate reward of one chunk of a car not owned yet. The chunk is drawn when the crate is rolled, which takes it
/// off the obtainable list, and recorded when the reward is granted; the last chunk of a car unlocks it. A rolled
/// item without a chunk (none was left) grants nothing, and the roll leaves it out of the crate.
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
    const std::optional<ObtainableChunkInfo>& SelectedChunk() const { return selectedChunk; }

    /// Biases the draw along the obtainable list (cars by unlock order, chunks by number); none draws evenly.
    std::shared_ptr<Velmoran::AnimationCurveData> distribution;
    /// When not empty, only these cars, tried in order.
    std::vector<std::string> specificCars;

    static void Describe(engine::TypeBuilder<LootCrateItemCarChunk>& type);

    /// Shows the piece's garage model again: the drawn piece is kept hidden from the roll until this.
    void ClearVisual() override;
    /// The card leaves, then the drawn piece may show on the garage's model.
    engine::Routine PlayHide(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                             engine::Ref<engine::SceneObject> card) override;

protected:
    void ResetTransient() override;

private:
    /// The drawn piece's record in the car's divided model, which `makeModel` makes when there is none yet; null
    /// without a draw, a model or that piece.
    VoxelModelChunk* ChunkRecord(bool makeModel) const;
    void ReleaseChunk() const;

    std::optional<ObtainableChunkInfo> selectedChunk; ///< transient
    std::optional<engine::Curve> curve;               ///< built from `distribution` on first use
};

} // namespace holdvane
