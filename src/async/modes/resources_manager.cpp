/*
 * Fills the static picture stores from texture folders and the betting settings, then answers
 * lookups by rank, item id or player id. Loading also writes into the settings: vanity items
 * receive their sprite and group id, and coin rewards receive a pile sprite. The lookup by player
 * id joins both sides, picking an avatar id from the list gathered here and then finding the
 * sprite on the settings' own item.
 */
#include "async/modes/resources_manager.h"

#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_item.h"
#include "engine/canvas/sprite.h"
#include "engine/math/random.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

#include <algorithm>

namespace QORVX {

namespace resources {

/// The competitive pictures are drawn at 100 px per canvas unit.
constexpr float PicturePixelsPerUnit = 100;

/// The avatar group and the further groups; what a list of groups leaves out counts as no group.
template <class Visit>
void ForEachGroup(const QORVXConfig& config, Visit visit) {
    if (config.avatarsGroup)
        visit(*config.avatarsGroup);
    if (config.additionalVanityItemsGroups)
        for (const auto& group : *config.additionalVanityItemsGroups)
            if (group)
                visit(*group);
}

/// Coin prizes take the piles in order, and the last pile once they run out.
void GivePiles(const std::optional<std::vector<std::shared_ptr<DailySpinReward>>>& rewards,
               const std::vector<std::shared_ptr<engine::Sprite>>& piles) {
    if (!rewards)
        return;
    // Moves only on coin prizes, so other rewards in between use up no pile: with 3 piles, five
    // coin prizes get indexes 0, 1, 2, 2, 2. The piles must not be empty, as size() - 1 would wrap
    // around; LoadSoftCurrencyPicture checks that before calling.
    std::size_t next = 0;
    for (const auto& reward : *rewards)
        if (reward && reward->rewardType == DailySpinRewardType::SoftCurrency)
            reward->rewardSprite = piles[std::min(next++, piles.size() - 1)];
}

} // namespace resources

using namespace resources;

// The steps don't depend on one another, but all except the medals read Betting::Config(), so the
// settings have to be in place first.
void ResourcesManager::LoadResources() {
    LoadMedals();
    LoadVanityItemsSprites();
    LoadCurrenciesAndChestPictures();
    LoadSoftCurrencyPicture();
}

void ResourcesManager::LoadMedals() {
    medals = LoadSprites(medalsFolder);
}

void ResourcesManager::LoadVanityItemsSprites() {
    const QORVXConfig& config = Betting::Config();
    if (!config.avatarsGroup)
        return;
    // Starts a fresh list, so a reload doesn't append the same ids twice.
    basicAvatarIds.emplace();
    ForEachGroup(config, [&](VanityItemsGroup& group) {
        for (const auto& item : group.items) {
            if (!item)
                continue;
            item->itemSprite = engine::Resources::Load<engine::Sprite>(group.picturesPath + item->pictureName);
            item->groupId = group.groupId;
            // Compared by address, so items of the further groups stay out of the default avatars
            // even if a group id is repeated.
            if (&group == config.avatarsGroup.get() && item->isAlwaysAvailable)
                basicAvatarIds->push_back(item->id);
        }
    });
}

void ResourcesManager::LoadCurrenciesAndChestPictures() {
    const QORVXConfig& config = Betting::Config();
    if (const auto& path = config.bettingCurrencyPicturePath; path && !path->empty())
        currencyPicture = LoadSprite(*path);
    if (const auto& path = config.bettingSecondaryCurrencyPicturePath; path && !path->empty())
        secondaryCurrencyPicture = LoadSprite(*path);
    itemsPictures.emplace();
    const std::string folder = config.itemsPicturesPath.value_or("");
    for (const auto* rewards : {&config.dailySpinRewards, &config.premiumSpinRewards}) {
        if (!*rewards)
            continue;
        // An item in both spin lists is loaded once; a null picture also leaves an entry and isn't
        // tried again.
        for (const auto& reward : **rewards)
            if (reward && reward->rewardType == DailySpinRewardType::Item && !itemsPictures->contains(reward->itemId))
                (*itemsPictures)[reward->itemId] = LoadSprite(folder + reward->itemId);
    }
}

void ResourcesManager::LoadSoftCurrencyPicture() {
    softCurrencyPictures = LoadSprites(softCurrencyPilesFolder);
    const QORVXConfig& config = Betting::Config();
    if (!config.dailySpinRewards || softCurrencyPictures.empty())
        return;
    GivePiles(config.dailySpinRewards, softCurrencyPictures);
    GivePiles(config.premiumSpinRewards, softCurrencyPictures);
}

std::shared_ptr<engine::Sprite> ResourcesManager::GetMedal(int rank) {
    // With 3 medals, ranks 1 to 3 read indexes 0 to 2, while 0 and 4 give null.
    if (rank < 1 || rank > static_cast<int>(medals.size()))
        return nullptr;
    return medals[static_cast<std::size_t>(rank - 1)];
}

std::shared_ptr<engine::Sprite> ResourcesManager::GetItemSprite(const std::string& id) {
    if (!itemsPictures)
        return nullptr;
    const auto found = itemsPictures->find(id);
    return found == itemsPictures->end() ? nullptr : found->second;
}

std::optional<int> ResourcesManager::GetDefaultAvatarIDForPlayerID(const std::optional<std::string>& id) {
    // Also keeps count above zero for the modulo at the end.
    if (!AvatarsAvailable())
        return std::nullopt;
    const auto count = static_cast<int>(basicAvatarIds->size());
    if (!id)
        return (*basicAvatarIds)[static_cast<std::size_t>(engine::Random::Shared().Range(0, count))];
    // The sum of the id's UTF-16 units, which every client computes alike.
    std::uint64_t sum = 0;
    // Walks the id as UTF-8: the lead byte gives the sequence length and the top bits, and each
    // following byte adds six more. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9. The inner
    // bound stops a sequence cut off by the end of the string from reading past it.
    for (std::size_t at = 0; at < id->size();) {
        const auto lead = static_cast<unsigned char>((*id)[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int i = 1; i < length && at + static_cast<std::size_t>(i) < id->size(); ++i)
            point = (point << 6) | (static_cast<unsigned char>((*id)[at + static_cast<std::size_t>(i)]) & 0x3F);
        at += static_cast<std::size_t>(length);
        // A point above 0xFFFF counts as its two surrogates: 0x1F600 adds 0xD83D + 0xDE00.
        sum += point >= 0x10000 ? 0xD800 + ((point - 0x10000) >> 10) + 0xDC00 + ((point - 0x10000) & 0x3FF) : point;
    }
    // "AB" sums to 65 + 66 = 131, which with 4 ids picks index 3. Adding, removing or reordering
    // always-available avatars can therefore change the avatar a player gets.
    return (*basicAvatarIds)[static_cast<std::size_t>(sum % static_cast<std::uint64_t>(count))];
}

std::shared_ptr<engine::Sprite> ResourcesManager::GetDefaultAvatarForPlayerID(const std::optional<std::string>& id) {
    const auto& group = Betting::Config().avatarsGroup;
    // Draws from the group directly, so this works even when basicAvatarIds is empty; a null slot
    // gives null.
    if (!id) {
        if (!group || group->items.empty())
            return nullptr;
        const auto count = static_cast<int>(group->items.size());
        const auto& item = group->items[static_cast<std::size_t>(engine::Random::Shared().Range(0, count))];
        return item ? item->itemSprite : nullptr;
    }
    const auto avatar = GetDefaultAvatarIDForPlayerID(id);
    if (!avatar || !group)
        return nullptr;
    for (const auto& item : group->items)
        if (item && item->id == *avatar)
            return item->itemSprite;
    return nullptr;
}

std::vector<std::shared_ptr<engine::Sprite>> ResourcesManager::LoadSprites(std::string_view path) {
    std::vector<std::shared_ptr<engine::Sprite>> pictures;
    for (auto& texture : engine::Resources::LoadAll<engine::Texture2D>(path))
        pictures.push_back(engine::Sprite::WholeTexture(std::move(texture), resources::PicturePixelsPerUnit));
    return pictures;
}

std::shared_ptr<engine::Sprite> ResourcesManager::LoadSprite(std::string_view path) {
    return engine::Sprite::WholeTexture(engine::Resources::Load<engine::Texture2D>(path),
                                        resources::PicturePixelsPerUnit);
}

// Clears only the stores held here; sprites already written to vanity items and rewards stay
// referenced by the settings.
void ResourcesManager::Reset() {
    medals.clear();
    basicAvatarIds.reset();
    currencyPicture.reset();
    secondaryCurrencyPicture.reset();
    softCurrencyPictures.clear();
    itemsPictures.reset();
}

} // namespace QORVX
