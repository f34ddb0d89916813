/*
 * Holds the random streams in one function-local static, built on first use, and turns their raw
 * bits into floats and ranged integers through `Draw` and `IntIn`. Each draw moves its stream on,
 * so the number and order of draws decide what later callers get. `GameplaySeed` also stores the
 * seed from which `GetRandom` makes named streams, so it has to run before they are first used.
 * The chance, count and weight helpers draw from the default stream.
 */
#include "progression/loot/custom_random.h"

#include <algorithm>

namespace holdvane {

struct CustomRandom::Streams {
    std::unordered_map<std::string, engine::Random> randoms;
    engine::Random defaultStream;
    engine::Random gameplay;
    BakedRandom baked;
    std::int32_t seed = 0;
};

CustomRandom::Streams& CustomRandom::State() {
    static Streams streams = [] {
        Streams made;
        // As `BakedRandom::Init(200)`, from the stream at hand, since the class is still being set up.
        made.baked.Count = 200;
        made.baked.floats.resize(200);
        // These draws move the default stream on by 200, so the first `Float()` afterwards gives
        // its 201st value unless `Seed` has replaced the stream.
        for (float& value : made.baked.floats)
            value = static_cast<float>(Draw(made.defaultStream));
        return made;
    }();
    return streams;
}

double CustomRandom::Draw(engine::Random& random) {
    // 32 random bits over 2^32: [0, 1), the same on every machine for one seed.
    return static_cast<double>(random.NextBits()) / 4294967296.0;
}

// `max` is exclusive: for 3 to 7 the range is 4, and a draw of 0.6 gives 3 + 2 = 5. An empty range
// returns without drawing, so the stream does not move on.
int CustomRandom::IntIn(engine::Random& random, int min, int max) {
    if (max <= min)
        return min;
    // Widened to 64 bits first, since a range such as -2000000000 to 2000000000 does not fit an
    // int.
    const auto range = static_cast<std::int64_t>(max) - min;
    return static_cast<int>(min + static_cast<std::int64_t>(Draw(random) * static_cast<double>(range)));
}

float CustomRandom::Float() {
    return static_cast<float>(Draw(State().defaultStream));
}
int CustomRandom::Int() {
    return IntIn(State().defaultStream, 0, 2147483647);
}
int CustomRandom::Int(int max) {
    return IntIn(State().defaultStream, 0, max);
}
int CustomRandom::Int(int min, int max) {
    return IntIn(State().defaultStream, min, max);
}

float CustomRandom::GameplayFloat() {
    return static_cast<float>(Draw(State().gameplay));
}
int CustomRandom::GameplayInt() {
    return IntIn(State().gameplay, 0, 2147483647);
}
int CustomRandom::GameplayInt(int max) {
    return IntIn(State().gameplay, 0, max);
}
int CustomRandom::GameplayInt(int min, int max) {
    return IntIn(State().gameplay, min, max);
}
// Draws made through this reference move on the same stream as `GameplayInt` and `GameplayFloat`.
// `GameplaySeed` assigns in place, so the reference stays valid but restarts.
engine::Random& CustomRandom::GameplayStream() {
    return State().gameplay;
}

float CustomRandom::Float(const std::string& name) {
    return static_cast<float>(Draw(GetRandom(name, false)));
}
int CustomRandom::Int(const std::string& name) {
    return IntIn(GetRandom(name, false), 0, 2147483647);
}
int CustomRandom::Int(const std::string& name, int max) {
    return IntIn(GetRandom(name, false), 0, max);
}
int CustomRandom::Int(const std::string& name, int min, int max) {
    return IntIn(GetRandom(name, false), min, max);
}
float CustomRandom::FloatBaked() {
    return State().baked.Float();
}

std::uint32_t CustomRandom::NameHash(std::string_view name) {
    // FNV-1a
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast to an unsigned byte keeps the hash equal where plain char is signed and where
        // it is not.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

engine::Random& CustomRandom::GetRandom(const std::string& name, bool useNameAsSeed) {
    Streams& streams = State();
    if (const auto found = streams.randoms.find(name); found != streams.randoms.end())
        return found->second;
    // Added as unsigned, so that a large sum wraps around instead of overflowing.
    const std::uint32_t seed =
        static_cast<std::uint32_t>(streams.seed) + (useNameAsSeed ? NameHash(name) : std::uint32_t{0});
    // Later insertions leave the returned reference valid, as the map's elements do not move;
    // `ClearRandoms` and `GameplaySeed` end its life.
    return streams.randoms.emplace(name, engine::Random(seed)).first->second;
}

void CustomRandom::Seed(std::int32_t seed, const std::string& name) {
    Streams& streams = State();
    if (name.empty())
        streams.defaultStream = engine::Random(static_cast<std::uint32_t>(seed));
    else
        streams.randoms.insert_or_assign(name, engine::Random(static_cast<std::uint32_t>(seed)));
}

void CustomRandom::GameplaySeed(std::int32_t seed) {
    Streams& streams = State();
    streams.seed = seed;
    // Named streams made from the previous seed would otherwise go on with their old sequences.
    ClearRandoms();
    streams.gameplay = engine::Random(static_cast<std::uint32_t>(seed));
}

void CustomRandom::ClearRandoms() {
    State().randoms.clear();
}

bool CustomRandom::Chance(float chance) {
    return Float() <= chance;
}

// With 0.8 and a `max` of 3, draws of 0.5, 0.6 and 0.5 meet chances of 0.8, 0.64 and 0.4096: the
// first two pass, so the result is 2.
int CustomRandom::CountWithDiminishingChance(float chanceValue, int max) {
    float chance = std::clamp(chanceValue, 0.f, 1.f);
    float r = Float();
    if (max < 1 || r >= chance)
        return 0;
    int count = 0;
    do {
        ++count;
        r = Float();
        if (count >= max)
            break;
        chance *= chance;
    } while (r < chance);
    return count;
}

int CustomRandom::CountWithDiminishingChancesSpecified(std::span<const float> chances) {
    float r = Float();
    std::size_t passed = 0;
    while (passed < chances.size() && r < chances[passed]) {
        ++passed;
        r = Float();
    }
    return static_cast<int>(passed);
}

// Weights 1 and 3 give running sums 1 and 4; a draw of 0.5 makes the target 2, which picks index
// 1. An empty span also returns 0, so the caller must check for it before indexing.
int CustomRandom::IndexWithWeights(std::span<const float> weights) {
    std::vector<float> sums(weights.size());
    float total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        sums[i] = total += weights[i];
    const float target = total * Float();
    for (std::size_t i = 0; i < sums.size(); ++i)
        if (target <= sums[i])
            return static_cast<int>(i);
    return 0;
}

CustomRandom::BakedRandom& CustomRandom::Baked() {
    return State().baked;
}

void CustomRandom::BakedRandom::Init(int count) {
    Count = std::max(count, 0);
    floats.resize(static_cast<std::size_t>(Count));
    for (float& value : floats)
        value = CustomRandom::Float();
    index = 0;
}

void CustomRandom::BakedRandom::Advance() {
    // Steps before the value is read: a fresh table of three is read at 1, 2, 0, 1.
    index = index + 1 < Count ? index + 1 : 0;
}

float CustomRandom::BakedRandom::Float() {
    Advance();
    return floats.empty() ? 0.f : floats[static_cast<std::size_t>(index)];
}

int CustomRandom::BakedRandom::Index() {
    Advance();
    return index;
}

} // namespace holdvane
