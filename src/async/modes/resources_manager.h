#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
}

namespace QORVX {

/// The pictures of the competitive screens: rank medals, vanity items, the two coins, the spinner's item prizes and
/// the coin piles of its coin prizes. Loaded once the competitive settings are read, and again when they are
/// reloaded; empty before, when every lookup answers none.
class ResourcesManager {
public:
    /// Texture folders; their pictures are taken in the order of their file names.
    static constexpr std::string_view medalsFolder = "Textures/QORVXResources/Medals";
    static constexpr std::string_view softCurrencyPilesFolder = "Textures/QORVXResources/SoftCurrencyPiles";

    static inline std::vector<std::shared_ptr<engine::Sprite>> medals;
    /// The avatar group's always-available item ids, in group order.
    static inline std::optional<std::vector<int>> basicAvatarIds;
    static inline std::shared_ptr<engine::Sprite> currencyPicture;
    static inline std::shared_ptr<engine::Sprite> secondaryCurrencyPicture;
    static inline std::vector<std::shared_ptr<engine::Sprite>> softCurrencyPictures;
    /// By item id; an item whose picture is missing maps to none.
    static inline std::optional<std::map<std::string, std::shared_ptr<engine::Sprite>>> itemsPictures;

    static void LoadResources();
    static void LoadMedals();
    static void LoadVanityItemsSprites();
    static void LoadCurrenciesAndChestPictures();
    static void LoadSoftCurrencyPicture();

    /// Ranks from 1 to the number of medals.
    static std::shared_ptr<engine::Sprite> GetMedal(int rank);
    static std::shared_ptr<engine::Sprite> GetItemSprite(const std::string& id);
    static bool AvatarsAvailable() { return basicAvatarIds && !basicAvatarIds->empty(); }
    /// The same id gives the same avatar on every device with the same avatar settings; no id gives a random one.
    static std::optional<int> GetDefaultAvatarIDForPlayerID(const std::optional<std::string>& id);
    /// With no id, any item of the avatar group, not only the always-available ones.
    static std::shared_ptr<engine::Sprite> GetDefaultAvatarForPlayerID(const std::optional<std::string>& id);

    /// Every texture of a folder, each as a picture of the whole texture at 100 pixels per unit.
    static std::vector<std::shared_ptr<engine::Sprite>> LoadSprites(std::string_view path);
    static std::shared_ptr<engine::Sprite> LoadSprite(std::string_view path);

    /// Forgets everything loaded.
    static void Reset();
};

} // namespace QORVX
