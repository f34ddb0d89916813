/*
 * Wraps ranking rows as list entries and shows one entry at a time in a reusable row. DisplayValue
 * unwraps the entry and DisplayRanking picks the avatar source, then hands the texts to the
 * subclass. A social picture arrives later through OnPictureLoaded, so awaitedPicture ties the
 * answer to the row now on show. The placeholder's spin has to be stopped, and its angle reset,
 * before another picture takes its place.
 */
#include "async/screens/career/ranking_panel_base.h"

#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/modes/vanity_item.h"
#include "async/modes/vanity_items_manager.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace QORVX {

Velmoran::UI::ListEntryPtr RankingEntry::Make(Ranking row) {
    return std::make_shared<const RankingEntry>(std::move(row));
}

std::vector<Velmoran::UI::ListEntryPtr> RankingEntry::Entries(const std::vector<Ranking>& rows) {
    std::vector<Velmoran::UI::ListEntryPtr> entries;
    entries.reserve(rows.size());
    // Ranks 1, 2, 3, 57, 58 mark just the fourth row, as 57 > 3 + 1. Shared ranks such as 3, 3
    // make no gap, and the first row has nothing above it to compare with.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rank 0 is a row that the server did not place; it leaves no gap.
        const bool gap = i > 0 && rows[i - 1].rank > 0 && rows[i].rank > rows[i - 1].rank + 1;
        entries.push_back(std::make_shared<const RankingEntry>(rows[i], gap));
    }
    return entries;
}

bool RankingEntry::GapBefore(const Velmoran::UI::ListEntryPtr& entry) {
    const auto* ranking = dynamic_cast<const RankingEntry*>(entry.get());
    return ranking && ranking->gapBefore;
}

// The pointer leads into the entry itself, so it must not outlive the entry; DisplayValue copies
// the row for that reason.
const Ranking* RankingEntry::From(const Velmoran::UI::ListEntryPtr& entry) {
    const auto* ranking = dynamic_cast<const RankingEntry*>(entry.get());
    return ranking ? &ranking->ranking : nullptr;
}

void RankingPanelBase::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    const Ranking* row = RankingEntry::From(value);
    // A page's placeholder is shown as an empty row, so the list keeps its rhythm while the page loads.
    DisplayRanking(row ? std::optional<Ranking>(*row) : value ? std::optional<Ranking>(Ranking{}) : std::nullopt);
}

void RankingPanelBase::DisplayRanking(const std::optional<Ranking>& ranking) {
    if (!ranking) {
        displayedRanking.reset();
        awaitedPicture.reset();
        Object().SetActive(false);
        return;
    }
    // Activation comes before the picture is chosen, because StartRotation launches its routine
    // only on an object that is active in the hierarchy.
    Object().SetActive(true);
    displayedRanking = ranking;
    // Forgetting the old link makes a late answer for the previous row fall through in
    // OnPictureLoaded. Stopping the old spin clears isRotating, without which StartRotation below
    // would return early.
    awaitedPicture.reset();
    StopRotation();
    const Ranking& row = *displayedRanking;
    if (!row.id) {
        // A row whose page is still on its way: the spinning placeholder rather than some random avatar.
        SetPicture(rotatedSprite);
        if (rotateDefaultSprite)
            StartRotation();
    } else if (row.isUser()) {
        if (auto picture = PlayerProfile::playerPicture())
            SetPicture(std::move(picture));
        else
            SetDefaultPicture(row.id);
    } else if (row.isFacebook() && !Betting::Config().dontUseFacebookAvatars) {
        SetPicture(rotatedSprite);
        if (rotateDefaultSprite)
            StartRotation();
        // The link is stored before the request, since RequestPicture reads it and OnPictureLoaded
        // compares against it. An answer that came at once would still find the placeholder in
        // place and replace it.
        awaitedPicture = row.pictureLink();
        RequestPicture();
    } else if (row.userData && row.userData->avatarId >= 0) {
        SetPicture(row);
    } else {
        SetDefaultPicture(row.id);
    }
    DisplayRankingTexts(row);
}

void RankingPanelBase::SetDefaultPicture(const std::optional<std::string>& id) {
    if (!playerAvatar)
        return;
    auto sprite = ResourcesManager::GetDefaultAvatarForPlayerID(id);
    playerAvatar->SetSprite(sprite ? std::move(sprite) : defaultSprite);
}

namespace {
/// The vanity avatar that the player chose, or null.
std::shared_ptr<engine::Sprite> ChosenAvatar(const std::optional<UserData>& userData) {
    if (!userData)
        return nullptr;
    // An unknown avatar and an item without a sprite both end as null, so callers need a single
    // fallback.
    const auto item = VanityItemsManager::GetAvatarVanityItem(userData->avatarId);
    return item ? item->itemSprite : nullptr;
}
} // namespace

std::shared_ptr<engine::Sprite> RankingPanelBase::AvatarOf(const std::optional<std::string>& id,
                                                           const std::optional<UserData>& userData) {
    if (auto chosen = ChosenAvatar(userData))
        return chosen;
    return ResourcesManager::GetDefaultAvatarForPlayerID(id);
}

void RankingPanelBase::SetPicture(const Ranking& ranking) {
    // An avatar the group does not hold (a newer game's, or a bad row) is shown as the group's first one.
    if (auto sprite = ChosenAvatar(ranking.userData)) {
        SetPicture(std::move(sprite));
        return;
    }
    // Null items are skipped: for a group of null, A, B and an unknown avatar id, A is shown.
    // AvatarOf differs here, as it goes straight to the default avatar for the id.
    if (const auto& group = Betting::Config().avatarsGroup)
        for (const auto& item : group->items)
            if (item) {
                SetPicture(item->itemSprite);
                return;
            }
    // Without a group, or with an empty one, there is no avatar to show but the player's default.
    SetDefaultPicture(ranking.id);
}

void RankingPanelBase::ShowJump(int /*jump*/) {}

void RankingPanelBase::SetPicture(std::shared_ptr<engine::Sprite> sprite) {
    if (playerAvatar)
        playerAvatar->SetSprite(std::move(sprite));
}

void RankingPanelBase::StartRotation() {
    // A second routine would turn the same sprite twice per frame, at double speed.
    if (isRotating)
        return;
    isRotating = true;
    if (Object().ActiveInHierarchy())
        StartRoutine(Rotation());
}

void RankingPanelBase::StopRotation() {
    // The sprite stops at whatever angle it had reached, so it is set upright here or the next
    // picture would appear tilted.
    if (playerAvatar)
        playerAvatar->GetTransform().SetLocalRotation(engine::Quaternion{});
    StopRoutine("Rotation");
    isRotating = false;
}

void RankingPanelBase::RequestPicture() {
    if (!awaitedPicture) {
        // Nothing to load: the player's avatar rather than a placeholder that spins for ever.
        ShowAvatar();
        return;
    }
    // The answer may come after the panel is gone, so the callback holds a Ref and tests it
    // instead of using a bare this.
    engine::Ref<RankingPanelBase> self(this);
    PicturesCache::GetPictureOrNone(*awaitedPicture,
                                    [self](const std::string& link, std::shared_ptr<engine::Sprite> sprite) {
                                        if (self)
                                            self->OnPictureLoaded(link, std::move(sprite));
                                    });
}

// Say the row waits for link a and is then reused for link b: the answer for a does not match and
// is dropped, while the one for b is shown. Clearing awaitedPicture on a match also makes a
// repeated answer do nothing.
void RankingPanelBase::OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture) {
    // The row may wait for someone else's picture by now, and spins on for it.
    if (!displayedRanking || !awaitedPicture || *awaitedPicture != link)
        return;
    awaitedPicture.reset();
    if (!picture) {
        ShowAvatar();
        return;
    }
    if (rotateDefaultSprite)
        StopRotation();
    SetPicture(std::move(picture));
}

void RankingPanelBase::ShowAvatar() {
    StopRotation();
    if (!displayedRanking)
        return;
    auto avatar = AvatarOf(displayedRanking->id, displayedRanking->userData);
    // The shared defaultSprite is the last resort, when the player has neither a chosen avatar nor
    // a default one for the id.
    SetPicture(avatar ? std::move(avatar) : defaultSprite);
}

bool RankingPanelBase::isUserRanking() const {
    return displayedRanking && displayedRanking->isUser();
}

void RankingPanelBase::OnDisable() {
    // Leaving isRotating set would keep a later StartRotation from launching the routine again.
    StopRotation();
}

engine::Routine RankingPanelBase::Rotation() {
    while (true) {
        // Scaling by the frame time keeps the speed independent of the frame rate: 720 degrees per
        // second is 12 degrees in a frame of 1/60 s. The loop has no end of its own and runs until
        // StopRotation.
        if (playerAvatar)
            playerAvatar->GetTransform().Rotate(engine::Vector3{0, 0, 1}, -rotationSpeed * engine::Time::Delta());
        co_await engine::NextFrame();
    }
}

void RankingPanelBase::Describe(engine::TypeBuilder<RankingPanelBase>& type) {
    type.Name("QORVX.RankingPanelBase");
    type.Base<Velmoran::UI::IScrollableElement>();
    // Just the settings are described; displayedRanking, isRotating and awaitedPicture are state
    // of the moment and stay out.
    type.Field("playerAvatar", &RankingPanelBase::playerAvatar)
        .Field("rotateDefaultSprite", &RankingPanelBase::rotateDefaultSprite)
        .Field("rotatedSprite", &RankingPanelBase::rotatedSprite)
        .Field("defaultSprite", &RankingPanelBase::defaultSprite)
        .Field("rotationSpeed", &RankingPanelBase::rotationSpeed);
}

} // namespace QORVX
