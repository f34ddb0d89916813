#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "ui/core/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

struct ChallengeEventRewards;

/// Announces a placement in the daily challenge's world or country ranking: the tier's medal, the place, and the
/// crate and currencies it pays, which closing the popup gives, once for each showing.
class DailyChallengePopup : public Velmoran::UI::ModalWindow {
public:
    static constexpr int TierCount = 5;

    using Velmoran::UI::ModalWindow::Show;
    /// A tier outside 0 to 4 shows the first tier's medal, with an error line, but pays the tier asked for.
    void Show(bool isWorld, int prizeTier, int placement);
    /// Closes the popup and gives what the last `Show` set.
    void HidePopup();
    /// Shows made-up values, for trying the popup out.
    void DebugShow();

    /// What closing the popup gives, as the last `Show` set it.
    const std::string& CrateID() const { return crateID; }
    std::int32_t Coins() const { return coins; }
    std::int32_t Gems() const { return gems; }

    engine::Ref<engine::Image> tier;
    /// The medal of the tier, from `pistones`.
    engine::Ref<engine::Image> pistone;
    engine::Ref<engine::SceneObject> coinPrize, gemPrize, cratePrize;
    engine::Ref<Velmoran::UI::Label> coinLabel, gemLabel, crateLabel, rewardTextLabel;
    engine::Ref<engine::SceneObject> worldIcon, countryIcon;
    engine::Ref<engine::Image> chestIcon;
    /// Sprite ids of the default atlas, one per tier.
    std::vector<std::string> pistones;
    /// The colour of each tier's plate.
    std::vector<engine::Color> lightColors;
    std::vector<engine::Color> darkColors;
    /// Plays as the popup shows; played backwards when it is closed, and its end hides the popup.
    engine::Ref<Velmoran::Effects::Effect> showEffect;
    /// The palette of the screens whose colours the popup takes, by their ids; with none named the popup keeps the
    /// colours it was authored with.
    std::string popUpPalette;
    std::string promotionColorID, demotionColorID;
    engine::Color promotionColor = engine::Color::white;
    engine::Color demotionColor = engine::Color::white;
    std::string rewardTextLocale = "popup_dailyWin2";

    static void Describe(engine::TypeBuilder<DailyChallengePopup>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnWillHide() override;

private:
    void SetPrizes(const ChallengeEventRewards& table, int prizeTier);

    std::string crateID;
    std::int32_t coins = 0;
    std::int32_t gems = 0;
    /// Set by `Show`, spent by the first `HidePopup` after it: a second press while the popup closes gives nothing.
    bool prizePending = false;
};

} // namespace holdvane
