#pragma once

#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <cstdint>
#include <string>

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

/// Lists coins, stars and a crate over the dimmed background, and grants them when the player collects.
class RewardPopup : public Velmoran::UI::ModalWindow, public Velmoran::UI::IBackRequestHandler {
public:
    /// Fills the rows, shows the window and plays its effect.
    void Show(std::int32_t coinCount, std::int32_t gemCount, std::string crateId);
    using ModalWindow::Show;
    /// Shows only the rows that grant something; an empty crate id hides the crate row.
    void SetRewards(std::int32_t coinCount, std::int32_t gemCount, std::string crateId);
    /// The collect button: grants what is listed, once per showing, and closes with the effect played back.
    void HidePopup();
    /// The back key collects too, so that nothing listed is lost.
    void ProcessBackRequest() override { HidePopup(); }
    /// A random handful of coins and stars, for trying the popup out.
    void DebugShow();

    bool Granted() const { return granted; }

    engine::Ref<Velmoran::Effects::Effect> showEffect;
    engine::Ref<engine::SceneObject> coinPrize, gemPrize, cratePrize;
    engine::Ref<Velmoran::UI::Label> coinLabel, gemLabel;
    engine::Ref<engine::Image> chestIcon;
    std::string crateID;
    std::int32_t coins = 0;
    std::int32_t gems = 0;

    static void Describe(engine::TypeBuilder<RewardPopup>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnWillHide() override;

private:
    void Grant();

    bool granted = false;
    bool closing = false;
};

} // namespace holdvane
