#pragma once

#include "match/level_element.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Where a participant's cars appear in an arena: its pose is the spawn pose, and its number picks it. A level places
/// it with the parameters "index" (required) and "intros" (camera intro names joined with ";"). It is known to the
/// match's registry while it exists.
class MultiplayerSpawnPointVoxel : public LevelElement {
public:
    /// Chooses one of the point's camera intros (the configured defaults when it names none) for the local player's
    /// start here. Online matches have no intro.
    void TrySetupIntro();

    /// The point's number; points are handed out in its order.
    int index = 0;
    /// Names of camera intros to play when the local player starts here; may be empty, and may hold empty names,
    /// which play none.
    std::vector<std::string> intros;

    /// The pieces of an "intros" text: every ";" splits, so empty pieces are kept.
    static std::vector<std::string> SplitIntros(const std::string& text);

    static void Describe(engine::TypeBuilder<MultiplayerSpawnPointVoxel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;
};

} // namespace holdvane
