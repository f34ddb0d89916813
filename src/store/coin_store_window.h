#pragma once

#include "app/persistence/sprite_handler.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane::SlidingWindows {
class SlidingWindow;
}

namespace holdvane {

struct ActiveSpecialOffer;

/// One thing on the coin store's shelf, with its picture.
struct CoinStoreEntry {
    std::string itemID;
    SpriteReference icon;
    static void Describe(engine::TypeBuilder<CoinStoreEntry>& type);
};

/// One thing the coin store sells: a pack for real money, or an item for coins or stars. Its price always shows
/// with the currency: the platform's price text for money, the currency's icon beside an amount otherwise.
class CoinStoreRow : public engine::Component {
public:
    /// Fills the row for that store item; without a picture of its own it shows the currency that it grants.
    void SetItem(const std::string& id, std::shared_ptr<engine::Sprite> picture = nullptr);
    /// Buys one: for money through the platform's store, else for the item's currency. A refused purchase changes
    /// nothing.
    void Buy();
    void Refresh();

    std::string itemID;
    engine::Ref<engine::Image> icon;
    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<Velmoran::UI::Label> amountLabel;
    engine::Ref<Velmoran::UI::Label> priceLabel;
    engine::Ref<engine::Image> currencyIcon;
    /// Played when the balance does not pay the price.
    std::string failSound = "notEnough";
    std::string successSound = "purchase";

    /// The currency of the price; empty for real money.
    const std::string& PriceCurrency() const { return priceCurrency; }
    std::int64_t Price() const { return price; }

    static void Describe(engine::TypeBuilder<CoinStoreRow>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnCurrencyChanged(const std::string& currencyID, std::int64_t count);

    std::string priceCurrency;
    std::int64_t price = 0;
    /// What the item grants, when that is a number.
    std::optional<double> grantAmount;
};

/// The coin store: packs of coins and stars for money, and power-ups and boosters for coins and stars. While a
/// special offer runs, its panel leads the store.
class CoinStoreWindow : public Velmoran::UI::ModalWindow {
public:
    /// Puts the visible content back under the window's own content parent and looks at the special offer.
    void ReparentContent();
    /// Shows the running offer's panel when one runs; hides it otherwise.
    void CheckSpecialOffer(const std::shared_ptr<ActiveSpecialOffer>& offer = nullptr);
    void FocusOnRow(int) {}
    /// Makes the rows of the items sold, when they are not made yet, and brings each row's price up to date: the
    /// menu's store page shows them before the window itself has ever been opened.
    void PrepareRows();

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::Transform> contentParent;
    engine::Ref<CoinStoreRow> rowTemplate;
    engine::Ref<engine::Transform> rowsParent;
    engine::Ref<engine::SceneObject> offerPanel;
    engine::Ref<Velmoran::UI::Label> offerTitle;
    /// The close button's bar: it belongs to the window, and a page that borrows the content has its own way out.
    engine::Ref<engine::SceneObject> closeBar;
    /// The line under the shelf that says what a purchase did: bought, or why not.
    engine::Ref<Velmoran::UI::Label> notice;
    float noticeTime = 2.5f; ///< s of real time that a word stands
    /// The words, as text keys: "{0}" takes the item's name.
    std::string boughtKey = "store_bought";
    std::string notEnoughCoinsKey = "store_not_enough_coins";
    std::string notEnoughStarsKey = "store_not_enough_stars";
    std::string failedKey = "store_purchase_failed";
    /// The store items sold, in order.
    std::vector<CoinStoreEntry> items;

    /// Puts the text of a localization key on the notice line, the item's name in its "{0}", in the positive colour
    /// or the negative one, for `noticeTime`.
    void ShowNotice(const std::string& key, const std::string& itemName, bool good);
    void ClearNotice();
    /// Says why a purchase for that item's currency was refused.
    void ShowRefused(const std::string& itemID);
    /// The notice line's text while it shows; empty when it does not.
    std::string Notice() const;

    const std::vector<engine::Ref<CoinStoreRow>>& Rows() const { return rows; }

    static void Describe(engine::TypeBuilder<CoinStoreWindow>& type);

protected:
    void OnWillShow() override;
    void OnHidden() override;
    void OnFrame() override;

private:
    void BuildRows();
    void OnPurchased(const std::string& itemID);
    void OnPurchaseFailed(const std::string& itemID);
    /// The item's name in the player's language; its id when it has none.
    std::string ItemName(const std::string& itemID) const;

    float noticeLeft = 0;

    std::vector<engine::Ref<CoinStoreRow>> rows;
};

/// The menu's coin store page: it shows the coin store's content inside itself from its start, at every entry into
/// the menu and whenever the store window itself is hidden, and hands the content back when it goes.
class CoinStoreWindowSlidingButton : public engine::Component {
public:
    void ReparentStoreWindowContent();

    engine::Ref<SlidingWindows::SlidingWindow> slidingWindow;
    engine::Ref<CoinStoreWindow> window;

    static void Describe(engine::TypeBuilder<CoinStoreWindowSlidingButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
