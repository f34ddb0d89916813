#pragma once

#include "engine/math/random.h"

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace holdvane {

/// The game's random numbers, in streams kept apart: the default one for what may differ between devices (crate
/// rolls, prize picks), the gameplay one that every peer of a match seeds alike, and named ones derived from the
/// gameplay seed, one per purpose, so that each object draws its own repeatable sequence. Main thread only.
class CustomRandom {
public:
    /// A table of floats drawn once at start, for cheap cosmetic draws; it repeats after its last value.
    class BakedRandom {
    public:
        void Init(int count);
        float Float();
        /// The next position, advanced as `Float` does.
        int Index();

        std::vector<float> floats;
        int Count = 0;

    private:
        void Advance();
        int index = 0;
    };

    // The default stream. Floats in [0, 1), integers in [min, max) (`min` for an empty range).
    static float Float();
    static int Int();
    static int Int(int max);
    static int Int(int min, int max);

    // The gameplay stream.
    static float GameplayFloat();
    static int GameplayInt();
    static int GameplayInt(int max);
    static int GameplayInt(int min, int max);
    /// For whoever needs the gameplay stream as a generator, such as value randomizers.
    static engine::Random& GameplayStream();

    // The named streams, made on first use from the gameplay seed alone.
    static float Float(const std::string& name);
    static int Int(const std::string& name);
    static int Int(const std::string& name, int max);
    static int Int(const std::string& name, int min, int max);
    static float FloatBaked();

    /// The stream of that name; a new one is seeded with the gameplay seed, plus the name's hash with
    /// `useNameAsSeed`. Only the first call for a name decides its seed.
    static engine::Random& GetRandom(const std::string& name, bool useNameAsSeed);
    /// Replaces the default stream (empty name) or the named one by a generator of that seed.
    static void Seed(std::int32_t seed, const std::string& name = {});
    /// Starts a match's gameplay stream and forgets the named streams.
    static void GameplaySeed(std::int32_t seed);
    static void ClearRandoms();

    /// True when a draw is at most `chance`.
    static bool Chance(float chance);
    /// 0 to `max`: one unit with chance c (clamped to 0 to 1), each further one with the square of the chance before.
    static int CountWithDiminishingChance(float chanceValue, int max);
    /// How many of the entries pass in a row, each the chance of one more.
    static int CountWithDiminishingChancesSpecified(std::span<const float> chances);
    /// An index picked in proportion to its weight; 0 when there is nothing to pick.
    static int IndexWithWeights(std::span<const float> weights);

    static BakedRandom& Baked();
    /// A fixed 32-bit hash of the name's bytes, the same on every machine.
    static std::uint32_t NameHash(std::string_view name);

private:
    struct Streams;
    static Streams& State();
    static double Draw(engine::Random& random);
    static int IntIn(engine::Random& random, int min, int max);
};

} // namespace holdvane
