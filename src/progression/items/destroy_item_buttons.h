#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Button;
class Image;
class Sprite;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Label;
class Window;
} // namespace Velmoran::UI

namespace holdvane {

class CarSettingsState;
class Enchantment;
class HubsRectSnap;
class RandomizedItemData;
class WheelsScrollRectSnap;

/// What the scrap buttons share: the confirmation popup with its skip toggle, the refund that a scrapped item
/// pays in a store currency, and the small panel that shows each refund in turn.
class ItemScrapButton : public engine::Component {
public:
    /// The crate configuration whose currency entries pay the refunds.
    static constexpr std::string_view ScrapRewardCrate = "ItemScrapReward";

    /// Whether the popup is asked for and whether a scrap waits for its answer; each kind of button keeps its own
    /// pair for the run of the app.
    struct Confirmation {
        bool firstTime = true;
        bool showAgain = true;
    };

    /// The refund of an item of `tier`: one currency entry of the scrap crate, yield × tier × (tier + 1), added to
    /// the store and shown. Nothing is paid without a currency entry. Gives the amount that arrives, which a running
    /// booster of the currency doubles.
    int CollectRefund(int tier);
    void ShowBig(std::shared_ptr<engine::Sprite> spr, int amount);
    void Effect_PlayFinished();

    void OnClick();
    void PopupOK();
    virtual void PopupCancel();
    void Cancel() { cancel = true; }
    void ShowPopup();
    void HidePopup();
    void DontShowAgain();

    static std::shared_ptr<RandomizedItemData> GetRandomizedItem(const std::string& id);

    /// The controls of a popup that is a window of its own answer the button that showed it.
    static void AnswerOK();
    static void AnswerCancel();
    static void AnswerDontShowAgain();
    /// The back key: cancels the question that a scrap button is asking; false when none is asked.
    static bool CancelOpenQuestion();

    std::string randomizedItemUniqueID;
    engine::Ref<engine::Image> currencyIcon;
    engine::Ref<Velmoran::UI::Label> currenctyLabel;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<Velmoran::UI::Window> popupWindow;
    /// The popup's window key, when it is not given itself; its tick is then the image "Window/DontAsk/Box/Check".
    std::string popupKey;
    engine::Ref<engine::Image> okSprite;
    int waitForFrames = 60;

    std::deque<std::pair<std::shared_ptr<engine::Sprite>, int>> showQueue;
    bool isVisible = false;
    bool cancel = false;

    static void Describe(engine::TypeBuilder<ItemScrapButton>& type);

protected:
    virtual Confirmation& Confirm() = 0;
    /// After the player has confirmed, or at once while the popup is skipped.
    virtual engine::Routine Scrap() = 0;
    /// Asks with the popup unless it is skipped, and sets `confirmed` when the scrap goes on. Any close of the popup
    /// other than its OK counts as a cancel.
    engine::Routine Confirmed(std::shared_ptr<bool> confirmed);
    void SetUpRefundPanel();
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine DestroyItem();
    void OnPopupHidden();

    bool waiting = false;
    engine::Ref<Velmoran::UI::Window> subscribedPopup;
    static inline engine::Ref<ItemScrapButton> asking;
};

/// The modifiers window's scrap button: scraps the picked modifier item for a refund. It and the use button are
/// usable only while an entry is picked.
class DestroyModifierButton : public ItemScrapButton {
public:
    void PopupCancel() override;
    void EnchantmentManager_SelectedEnchantmentChanged(Enchantment* enchantment);

    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::Button> scrapButton;

    static inline Confirmation confirmation;

    static void Describe(engine::TypeBuilder<DestroyModifierButton>& type);

protected:
    Confirmation& Confirm() override { return confirmation; }
    engine::Routine Scrap() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void RemoveItemFromDataBase(const std::shared_ptr<RandomizedItemData>& item);
};

/// The wheel and hub views' scrap button: scraps the previewed spare wheels or hubs for a refund. It hides for an
/// item that a car wears, and the item leaves its carousel at once and the inventory a moment later.
class DestroyRandomizedItemButton : public ItemScrapButton {
public:
    void Show(const std::shared_ptr<RandomizedItemData>& item);
    void Hide(const std::shared_ptr<RandomizedItemData>& item);
    void CarUpgradeUIChanged(int view);
    void WheelsHandler_GarageWheelsChanged(const std::string& id, CarSettingsState* state);
    void WheelsHandler_GarageWHeelHubsChanged(const std::string& id, CarSettingsState* state);
    /// Drops the item's cell from the carousel of the current view; false outside the wheel and hub views.
    bool RemoveFromScrollRect();

    engine::Ref<WheelsScrollRectSnap> wheelsRectSnap;
    engine::Ref<HubsRectSnap> hubsRectSnap;
    engine::Ref<engine::Button> button;

    static inline Confirmation confirmation;

    static void Describe(engine::TypeBuilder<DestroyRandomizedItemButton>& type);

protected:
    Confirmation& Confirm() override { return confirmation; }
    engine::Routine Scrap() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine RemoveItemFromDataBase(std::shared_ptr<RandomizedItemData> item);
};

} // namespace holdvane
