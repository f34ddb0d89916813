/*
 * Opens the level-group pager on the stored group and reports the group of the page that becomes
 * current. Enabling starts a one-time setup, which lets the base class collect the pages and then
 * maps each rectangle to its page component. Until that setup has run, the selecting and per-frame
 * overrides do nothing, so the base class cannot be started early through them. Selection changes
 * made by the base arrive in ManageSelection, which replaces the base handling instead of adding
 * to it.
 */
#include "menus/carousel/challenges_rect_snap.h"

#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/controls/label.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/menu/world_map_widgets.h"
#include "worldmap/progress/world_handler.h"

namespace holdvane {

void ChallengesRectSnap::OnEnable() {
    ScrollRectSnap::OnEnable();
    Initialize();
}

void ChallengesRectSnap::Initialize() {
    if (initialized)
        return;
    // The base sets `initialized`; without that the move at the end of this method would be
    // dropped by the override below.
    ScrollRectSnap::Initialize();
    if (customInteria)
        return;
    pages.clear();
    for (const auto& element : elements)
        if (element)
            if (const auto page = element->GetComponent<VoxelLevel::WorldLevelPage>())
                pages[element.Get()] = page;
    // A stored group that no page has stands for the first one.
    int index = VoxelLevel::WorldHandler::GetLastGroup();
    if (index < 0 || index >= static_cast<int>(elements.size()))
        index = 0;
    SetCurrentElementAndMove(index);
}

void ChallengesRectSnap::Rebuild() {
    if (engine::RectTransform* content = Content())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    // Clearing the flag makes Initialize collect the pages anew, after the layout pass above has
    // given them their positions. Before the first setup there is no content and that pass is
    // skipped.
    initialized = false;
    Initialize();
}

void ChallengesRectSnap::UpdateSnap() {
    if (initialized)
        ScrollRectSnap::UpdateSnap();
}

void ChallengesRectSnap::SetCurrentElementAndMove(int index) {
    if (initialized)
        ScrollRectSnap::SetCurrentElementAndMove(index);
}

void ChallengesRectSnap::SetCurrentElementAndMove(engine::RectTransform& element) {
    if (initialized)
        ScrollRectSnap::SetCurrentElementAndMove(element);
}

void ChallengesRectSnap::SetCurrentElement(int index) {
    if (initialized)
        ScrollRectSnap::SetCurrentElement(index);
}

VoxelLevel::WorldLevelPage* ChallengesRectSnap::PageOf(const engine::RectTransform& element) const {
    const auto found = pages.find(&element);
    if (found != pages.end() && found->second)
        return found->second.Get();
    return element.GetComponent<VoxelLevel::WorldLevelPage>().Get();
}

void ChallengesRectSnap::ManageSelection(engine::RectTransform* element, bool visible) {
    // The base calls this for the page left and then for the page entered; the first call ends
    // here, so Snapped is raised only for the page entered.
    if (!element || !visible)
        return;
    VoxelLevel::WorldLevelPage* page = PageOf(*element);
    if (!page)
        return;
    Snapped.Raise(page->Index);
    // With the 3D map the unlock waits for the map car to stop on the group.
    if (!VoxelLevel::World::Instance)
        if (const auto group = page->LevelGroup())
            VoxelLevel::WorldFrame::CheckUnlockLevelGroup(*group);
}

void ChallengesRectSnap::Describe(engine::TypeBuilder<ChallengesRectSnap>& type) {
    type.Name("Holdvane.UI.ChallengesRectSnap");
    type.Base<ScrollRectSnap>();
    type.Field("lockedContent", &ChallengesRectSnap::lockedContent)
        .Field("unlockedContent", &ChallengesRectSnap::unlockedContent)
        .Field("requiredLabel", &ChallengesRectSnap::requiredLabel);
    type.Command("SetCurrentElementAndMove",
                 static_cast<void (ChallengesRectSnap::*)(int)>(&ChallengesRectSnap::SetCurrentElementAndMove));
}

} // namespace holdvane
