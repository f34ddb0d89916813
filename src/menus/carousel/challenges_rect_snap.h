#pragma once

#include "menus/carousel/scroll_rect_snap.h"

#include <map>

namespace engine {
class SceneObject;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

namespace VoxelLevel {
class WorldLevelPage;
}

/// The world map's pager of level groups: a snapping carousel whose pages each carry a `WorldLevelPage`. It
/// initializes when first enabled and opens on the stored last group; each time a page becomes current it tells
/// `Snapped` that page's group index, not its position.
class ChallengesRectSnap : public ScrollRectSnap {
public:
    ChallengesRectSnap() { initializeOnAwake = false; }

    void Initialize() override;
    /// Measures the pages again once they have been added, and moves to the stored last group.
    void Rebuild();
    void ManageSelection(engine::RectTransform* element, bool visible) override;
    /// Nothing before the pager has initialized.
    void SetCurrentElementAndMove(int index);
    void SetCurrentElementAndMove(engine::RectTransform& element);
    void SetCurrentElement(int index);
    using ScrollRectSnap::SetCurrentElement;
    /// A swipe over the page drags the pager by hand while set; it then does not move by itself.
    void SetDragging(bool value) { dragging = value; }
    /// The page of that rectangle; null for one that has none.
    VoxelLevel::WorldLevelPage* PageOf(const engine::RectTransform& element) const;

    /// Shared by the pages, which show the snapped group's presentation on them.
    engine::Ref<engine::SceneObject> lockedContent;
    engine::Ref<engine::SceneObject> unlockedContent;
    engine::Ref<Velmoran::UI::Label> requiredLabel;

    static void Describe(engine::TypeBuilder<ChallengesRectSnap>& type);

protected:
    void OnEnable() override;
    void UpdateSnap() override;

private:
    std::map<const engine::RectTransform*, engine::Ref<VoxelLevel::WorldLevelPage>> pages;
};

} // namespace holdvane
