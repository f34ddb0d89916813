/*
 * Keeps a spawn point registered from OnCreate to OnDestroy, moves its index and intro names to
 * and from the element's parameter map, and picks one camera intro when multiplayer is off. The
 * names are stored as one text joined by semicolons, so saving and loading rely on JoinIntros and
 * SplitIntros undoing each other.
 */
#include "level/multiplayer_spawn_point_voxel.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/visuals/gameplay_visual_settings.h"

namespace holdvane {

namespace {

const engine::Boxed& IndexKey() {
    static const engine::Boxed key = engine::Boxed::Of(std::string("index"));
    return key;
}

const engine::Boxed& IntrosKey() {
    static const engine::Boxed key = engine::Boxed::Of(std::string("intros"));
    return key;
}

std::string JoinIntros(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += ';';
        joined += names[i];
    }
    return joined;
}

} // namespace

// Gives at least one piece and keeps empty ones: "a;;b" gives "a", "" and "b", and an empty text
// gives one empty name. A name that contains a semicolon would come back as two.
std::vector<std::string> MultiplayerSpawnPointVoxel::SplitIntros(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void MultiplayerSpawnPointVoxel::OnCreate() {
    MultiplayerInitVoxel::RegisterSpawnPoint(*this);
}

void MultiplayerSpawnPointVoxel::OnDestroy() {
    MultiplayerInitVoxel::UnregisterSpawnPoint(*this);
}

void MultiplayerSpawnPointVoxel::ElementParametersSaving() {
    ParameterMap& parameters = *elementParameters;
    parameters[IndexKey()] = engine::Boxed::Of(index);
    // An empty list writes no key. Written as empty text, it would load as one empty name, which
    // TrySetupIntro takes as no intro instead of using the defaults.
    if (!intros.empty())
        parameters[IntrosKey()] = engine::Boxed::Of(JoinIntros(intros));
}

void MultiplayerSpawnPointVoxel::ElementParametersLoaded() {
    const ParameterMap& parameters = *elementParameters;
    const auto number = parameters.find(IndexKey());
    // A missing index is logged, while missing intros further down pass quietly, since saving
    // leaves them out when there are none.
    if (number == parameters.end() || !number->second.As<int>())
        engine::LogError("Spawn point '{}' has no whole-number \"index\"; it keeps {}", Object().Name(), index);
    else
        index = *number->second.As<int>();
    if (const auto names = parameters.find(IntrosKey()); names != parameters.end()) {
        if (const auto* text = names->second.As<std::string>())
            intros = SplitIntros(*text);
        else
            engine::LogError("Spawn point '{}': \"intros\" is no text", Object().Name());
    }
}

void MultiplayerSpawnPointVoxel::TrySetupIntro() {
    // Cleared first, so that each early return below leaves no default intro from before.
    TimelineDirectorController::SetDefaultLevelIntro({});
    if (MultiplayerInitVoxel::UseMultiplayer())
        return;
    const auto& config = GameplayVisualSettings::ConfigNode();
    if (intros.empty() && config)
        intros = config->defaultIntros;
    if (intros.empty())
        return;
    const std::string& name = intros[engine::Random::Shared().Range(0, static_cast<int>(intros.size()))];
    // An empty name is a valid draw that means no intro, so the text "a;" offers a choice between
    // "a" and nothing.
    if (name.empty() || !config)
        return;
    engine::LogError("Intro selected: {}", name);
    const auto intro = config->cameraIntros.GetInstance(name, false);
    if (!intro)
        return;
    // An intro without its director is left where it was made.
    const auto director = intro->GetComponent<TimelineDirectorController>();
    if (!director)
        return;
    intro->GetTransform().SetParent(GetTransform());
    // Set after parenting because local values are relative to the parent. The director is handed
    // over only once the intro is in place.
    intro->GetTransform().SetLocalPosition({});
    intro->GetTransform().SetLocalRotation({});
    TimelineDirectorController::SetDefaultLevelIntro(director);
}

void MultiplayerSpawnPointVoxel::Describe(engine::TypeBuilder<MultiplayerSpawnPointVoxel>& type) {
    type.Base<LevelElement>();
    type.Field("index", &MultiplayerSpawnPointVoxel::index);
    type.Field("intros", &MultiplayerSpawnPointVoxel::intros);
    type.Command("TrySetupIntro", &MultiplayerSpawnPointVoxel::TrySetupIntro);
}

} // namespace holdvane
