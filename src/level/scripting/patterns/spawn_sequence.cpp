/*
 * Decides which object each draw of a spawn sequence yields. Draws steps through the entries in a
 * circle, staying on each for its number of calls, and takes one number from a named random stream
 * per draw. That number selects a sub-entry by chance, whose manager supplies the object. Draws
 * keeps a plain pointer to the sequence, so the sequence must outlive it and its entries must not
 * be changed meanwhile.
 */
#include "level/scripting/patterns/spawn_sequence.h"

#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/value_randomizer.h"
#include "level/spawn_manager.h"
#include "progression/loot/custom_random.h"

namespace holdvane {

// Asked anew whenever an entry takes over, so a randomized entry can last a different number of
// draws each time round.
std::int32_t SpawnSequenceEntry::GetCalls(engine::Random& random) const {
    return callsRandomizer ? callsRandomizer->RandomizeValue(calls, &random) : calls;
}

const SpawnSequenceSubEntry* SpawnSequenceEntry::Pick(float r) const {
    if (!subentries || subentries->empty())
        return nullptr;
    if (subentries->size() == 1)
        return &subentries->front();
    // With chances 0.2, 0.3 and 0.5, r = 0.4 passes the first sum and picks the second. A value
    // equal to a sum goes to the earlier choice.
    float sum = 0;
    for (const SpawnSequenceSubEntry& sub : *subentries) {
        sum += sub.chance;
        if (r <= sum)
            return &sub;
    }
    return &subentries->back();
}

engine::Ref<engine::SceneObject> SpawnSequenceEntry::GetSpawn(float r) const {
    const SpawnSequenceSubEntry* picked = Pick(r);
    if (!picked || !picked->sm)
        return nullptr;
    return picked->sm->GetSpawn();
}

SpawnSequence::Draws::Draws(const SpawnSequence* sequence, int limit, bool countEmpty, const std::string& rnd)
    : sequence(sequence), limit(limit), countEmpty(countEmpty) {
    if (!sequence->sequenceEntries || sequence->sequenceEntries->empty())
        return;
    // Stays null for an empty sequence, which is how Next knows to end at once.
    stream = &CustomRandom::GetRandom(rnd, true);
    entryCalls = (*sequence->sequenceEntries)[0].GetCalls(*stream);
}

bool SpawnSequence::Draws::Next(engine::Ref<engine::SceneObject>& object) {
    object = nullptr;
    if (!stream)
        return false;
    const auto& entries = *sequence->sequenceEntries;
    if (pending) {
        // The previous draw is settled only now: it counts, and its entry may hand over.
        pending = false;
        if (countEmpty || lastHadObject)
            ++counted;
        // Empty draws use up an entry's calls even when they do not count towards the limit. Calls
        // of 2 and 1 visit entries 0, 0, 1, 0, 0, 1. An entry with zero calls still gets one draw.
        if (++made >= entryCalls) {
            made = 0;
            entry = (entry + 1) % entries.size();
            entryCalls = entries[entry].GetCalls(*stream);
        }
    }
    if (counted >= limit)
        return false;
    // Taken even if the entry has a single choice, so the number of choices does not shift later
    // draws of the stream.
    const float r = stream->Value();
    object = entries[entry].GetSpawn(r);
    lastHadObject = static_cast<bool>(object);
    pending = true;
    return true;
}

// The pointers lead into the entries' own vectors and go stale when those are resized or replaced.
std::vector<SpawnSequenceSubEntry*> SpawnSequence::IterateSubentries() {
    std::vector<SpawnSequenceSubEntry*> all;
    if (!sequenceEntries)
        return all;
    for (SpawnSequenceEntry& entry : *sequenceEntries)
        if (entry.subentries)
            for (SpawnSequenceSubEntry& sub : *entry.subentries)
                all.push_back(&sub);
    return all;
}

void SpawnSequence::NormalizeSpawnChances() {
    if (!sequenceEntries)
        return;
    for (SpawnSequenceEntry& entry : *sequenceEntries) {
        if (!entry.subentries || entry.subentries->empty())
            continue;
        float sum = 0;
        for (const SpawnSequenceSubEntry& sub : *entry.subentries)
            sum += sub.chance;
        // Chances 2, 1 and 1 become 0.5, 0.25 and 0.25. Rounding may leave the total just under 1,
        // which Pick covers by falling back to the last choice.
        for (SpawnSequenceSubEntry& sub : *entry.subentries)
            sub.chance = sum != 0 ? sub.chance / sum : 1.f / static_cast<float>(entry.subentries->size());
    }
}

void SpawnSequenceSubEntry::Describe(engine::TypeBuilder<SpawnSequenceSubEntry>& type) {
    type.Name("Holdvane.SpawnSequenceSubEntry");
    type.Field("name", &SpawnSequenceSubEntry::name);
    type.Field("chance", &SpawnSequenceSubEntry::chance);
}

void SpawnSequenceEntry::Describe(engine::TypeBuilder<SpawnSequenceEntry>& type) {
    type.Name("Holdvane.SpawnSequenceEntry");
    type.Field("subentries", &SpawnSequenceEntry::subentries);
    type.Field("calls", &SpawnSequenceEntry::calls);
    type.Field("callsRandomizer", &SpawnSequenceEntry::callsRandomizer);
}

void SpawnSequence::Describe(engine::TypeBuilder<SpawnSequence>& type) {
    type.Name("Holdvane.SpawnSequence");
    type.Field("sequenceEntries", &SpawnSequence::sequenceEntries);
}

void AlternativeSpawnSequence::Describe(engine::TypeBuilder<AlternativeSpawnSequence>& type) {
    type.Name("Holdvane.AlternativeSpawnSequence");
    type.Base<SpawnSequence>();
    type.Field("minTier", &AlternativeSpawnSequence::minTier);
    type.Field("maxTier", &AlternativeSpawnSequence::maxTier);
}

} // namespace holdvane
