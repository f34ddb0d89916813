#pragma once

#include "engine/core/ref.h"
#include "engine/math/date_time.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class TimedBooster;
class TimerTracker;

/// A badge that shows while one of the loot module's timed boosters runs, with the time it has left, so that the
/// player sees the doubled income or the instant crates they have. Hidden while the booster does not run.
class Booster : public engine::Component {
public:
    enum class BoosterType { Coin, Gem, Crate };

    /// "02:03:04" under a day, "1D 02:03:04" from a day on.
    static std::string TimeText(engine::TimeSpan left);

    engine::Ref<Velmoran::UI::Label> label;
    BoosterType boosterType = BoosterType::Coin;

    static void Describe(engine::TypeBuilder<Booster>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Shows the badge and follows the booster's countdown while it runs.
    void Check();
    void Follow(std::shared_ptr<TimerTracker> next);
    void Show(engine::TimeSpan left);

    /// The module's booster of that type as it stands now.
    std::shared_ptr<TimedBooster> CurrentBooster() const;

    std::shared_ptr<TimerTracker> timer;
};

void Describe(engine::TypeBuilder<Booster::BoosterType>& type);

} // namespace holdvane
