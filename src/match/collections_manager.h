#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <map>
#include <string>
#include <string_view>

namespace holdvane {

/// One player's counters of a match, by collection key ("StuntsLanded", "DamageTaken").
class CarCollection {
public:
    /// 0 for a key never counted.
    float Get(std::string_view key) const;
    void Add(std::string_view key, float amount);

private:
    std::map<std::string, float, std::less<>> values;
};

/// The match's counters of every player; each score is one. Counting happens only while the match is played,
/// unless forced.
class CollectionsManager : public engine::Component {
public:
    /// The match's manager; null outside a match.
    static engine::Ref<CollectionsManager> Instance();

    /// Adds `amount` to the player's counter `type`. With `broadcast` the other peers count it too.
    void NewCollect(int playerID, const engine::Vector3& position, std::string_view type, float amount, bool broadcast,
                    bool force);
    /// The player's record, made on first use.
    CarCollection& GetCarCollection(int playerID);

    /// Player id, key and the amount added.
    engine::Event<int, const std::string&, float> Collected;

    static void Describe(engine::TypeBuilder<CollectionsManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::map<int, CarCollection> collections;
    static inline engine::Ref<CollectionsManager> instance;
};

} // namespace holdvane
