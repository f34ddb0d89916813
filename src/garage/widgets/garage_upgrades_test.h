#pragma once

#include "engine/scene/component.h"

#include <string>

namespace holdvane {

/// A developer's panel over a match: the upgrade level of the car being driven, of all its levels, with "-" and "+"
/// that step the level and start the level again with it. Match scenes carry it switched off; the testers' console
/// switches it on.
class GarageUpgradesTest : public engine::Component {
public:
    /// "StarterCoupe: 1/3": the car of the match, its upgrade level and the most it has.
    static std::string LevelText();
    /// One level down or up for the match's car, and the level restarts with it; nothing happens, and false comes
    /// back, outside the start lights and play, or when the car has no level that way.
    static bool Downgrade();
    static bool Upgrade();

    static void Describe(engine::TypeBuilder<GarageUpgradesTest>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static bool Step(bool up);
    void Draw();
};

} // namespace holdvane
