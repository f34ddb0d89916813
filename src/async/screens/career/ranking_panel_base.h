#pragma once

#include "async/client/data_records.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "ui/lists/scrollable_list.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace QORVX {

/// A ranking row as a list entry.
struct RankingEntry : Velmoran::UI::ListEntry {
    explicit RankingEntry(Ranking row, bool gap = false) : ranking(std::move(row)), gapBefore(gap) {}
    Ranking ranking;
    /// Places are left out between this row and the one above it, as a list of the top and the player's
    /// neighbourhood leaves them.
    bool gapBefore = false;

    static Velmoran::UI::ListEntryPtr Make(Ranking row);
    /// The rows in order, each marked where its place does not follow the row above.
    static std::vector<Velmoran::UI::ListEntryPtr> Entries(const std::vector<Ranking>& rows);
    /// Whether an entry follows a gap in the places.
    static bool GapBefore(const Velmoran::UI::ListEntryPtr& entry);
    /// The row of an entry; none for an empty entry or one that is no ranking (a page's placeholder).
    static const Ranking* From(const Velmoran::UI::ListEntryPtr& entry);
};

/// The base of every ranking row: it shows the row's avatar, and leaves the texts to its subclasses. The avatar is
/// the player's own picture on his row, a social-network picture (a spinning placeholder while it loads), the
/// avatar the player chose among the vanity avatars, or a default avatar for the player's id.
///
/// A list reuses a row for any entry, so every display sets again everything the row shows.
class RankingPanelBase : public Velmoran::UI::IScrollableElement {
public:
    /// Shows a ranking entry, or hides the row for none.
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    /// The same for a row given directly; none hides it.
    void DisplayRanking(const std::optional<Ranking>& ranking);

    /// The avatar that a player without a picture shows: the vanity avatar he chose, else the default avatar for his
    /// id; null when neither exists.
    static std::shared_ptr<engine::Sprite> AvatarOf(const std::optional<std::string>& id,
                                                    const std::optional<UserData>& userData);
    /// The default avatar for a player id, or `defaultSprite` when there is none.
    virtual void SetDefaultPicture(const std::optional<std::string>& id);
    /// The vanity avatar the row's player chose; the default picture when the avatars group is missing, empty or
    /// lacks that avatar.
    virtual void SetPicture(const Ranking& ranking);
    /// The texts of a row.
    virtual void DisplayRankingTexts(const Ranking& ranking) = 0;
    /// The places the player gained since the last look; nothing in the base.
    virtual void ShowJump(int jump);

    void SetPicture(std::shared_ptr<engine::Sprite> sprite);
    void StartRotation();
    void StopRotation();
    /// A picture arrived for `link`, or null when it could not be fetched (the avatar then); shown only when the row
    /// still shows the row it was asked for.
    void OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture);

    /// A row is shown and it is the player's.
    bool isUserRanking() const;

    engine::Ref<engine::Image> playerAvatar;
    std::optional<Ranking> displayedRanking;
    bool isRotating = false;
    bool rotateDefaultSprite = true; ///< spin the placeholder while a picture loads
    std::shared_ptr<engine::Sprite> rotatedSprite;
    std::shared_ptr<engine::Sprite> defaultSprite;
    float rotationSpeed = 720; ///< degrees per second of the placeholder

    static void Describe(engine::TypeBuilder<RankingPanelBase>& type);

protected:
    void OnDisable() override;
    /// Asks the picture cache for `awaitedPicture`; without one, shows the avatar.
    void RequestPicture();
    /// The row's player's chosen or default avatar, still, for a player whose picture is missing or failed to load.
    void ShowAvatar();
    /// The social picture's address being waited for, for the link comparison.
    std::optional<std::string> awaitedPicture;

private:
    engine::Routine Rotation();
};

} // namespace QORVX
