#pragma once

#include "engine/core/ref.h"
#include "engine/reflect/type_builder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Random;
class SceneObject;
} // namespace engine

namespace Velmoran {
struct ValueRandomizer;
}

namespace holdvane {

class SpawnManager;

/// One choice of a draw: a template of the spawn action by name, or "None" for an empty draw.
struct SpawnSequenceSubEntry {
    std::string name;
    float chance = 0;
    engine::Ref<SpawnManager> sm; ///< bound by the spawn action; not stored

    static void Describe(engine::TypeBuilder<SpawnSequenceSubEntry>& type);
};

/// The choices used for `calls` draws before the next entry takes over.
struct SpawnSequenceEntry {
    std::optional<std::vector<SpawnSequenceSubEntry>> subentries;
    std::int32_t calls = 1;
    std::shared_ptr<Velmoran::ValueRandomizer> callsRandomizer;

    std::int32_t GetCalls(engine::Random& random) const;
    /// The sub-entry that `r` picks by running sum of chances (the last one past the sum); null without any.
    const SpawnSequenceSubEntry* Pick(float r) const;
    /// An object from the pool of the sub-entry that `r` picks; null for an empty draw.
    engine::Ref<engine::SceneObject> GetSpawn(float r) const;

    static void Describe(engine::TypeBuilder<SpawnSequenceEntry>& type);
};

/// Which template each draw of a spawn action takes, and how many draws count.
class SpawnSequence {
public:
    virtual ~SpawnSequence() = default;

    /// The draws of one apply: entries in turn, one stream number per draw, until `limit` draws count. Draws are
    /// taken one at a time with `Next`, so that the consumer decides where each goes before the next is made.
    class Draws {
    public:
        Draws(const SpawnSequence* sequence, int limit, bool countEmpty, const std::string& rnd);
        /// False when the sequence has ended; otherwise `object` is the draw (null for an empty one).
        bool Next(engine::Ref<engine::SceneObject>& object);

    private:
        const SpawnSequence* sequence;
        engine::Random* stream = nullptr;
        int limit;
        bool countEmpty;
        int counted = 0;
        std::size_t entry = 0;
        int entryCalls = 0;
        int made = 0;
        bool pending = false;
        bool lastHadObject = false;
    };
    Draws SpawnSequenceIterator(int limit, bool countEmpty, const std::string& rnd) const {
        return Draws(this, limit, countEmpty, rnd);
    }

    /// Every sub-entry of every entry, in order.
    std::vector<SpawnSequenceSubEntry*> IterateSubentries();
    /// Each entry's chances scaled to add up to 1; all zero become equal shares.
    void NormalizeSpawnChances();

    std::optional<std::vector<SpawnSequenceEntry>> sequenceEntries;

    static void Describe(engine::TypeBuilder<SpawnSequence>& type);
};

/// A sequence used instead of the default one while the gameplay tier lies in [minTier, maxTier].
class AlternativeSpawnSequence : public SpawnSequence {
public:
    std::int32_t minTier = 0;
    std::int32_t maxTier = 0;

    static void Describe(engine::TypeBuilder<AlternativeSpawnSequence>& type);
};

} // namespace holdvane
