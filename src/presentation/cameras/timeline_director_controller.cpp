/*
 * Starts an object's timelines together, files them under an id in a class-wide table and raises
 * the finish events when the last one under that id stops. Intros and the mega-slam scene both go
 * through Play; OnPlayerStopped takes stopped players out of the table and decides when an id is
 * done. PlayCutscene sets the shared scene state before it starts the clip, and OnCutsceneFinished
 * undoes the slow motion, bars and camera once the clip's players have stopped. OnDestroy clears
 * the shared state that still points at the object.
 */
#include "presentation/cameras/timeline_director_controller.h"

#include "app/persistence/object_references.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "hud/panels/kill_multiplier.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/audio/vibrations.h"
#include "presentation/cameras/time_scale_update.h"
#include "presentation/cameras/timeline_camera_controller.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/live/features.h"

namespace holdvane {

using engine::Ref;
using engine::TimelineDirector;

void TimelineDirectorController::Play(bool isIntro, std::optional<UpdateMode> updateMode) {
    // Anything but an intro gets the empty id, which means no entry in the table, no Stopped
    // handler and so no finish event.
    Play(isIntro ? std::string(IntroID) : std::string(), updateMode);
}

// Ids must arrive as std::string: a bare string literal converts to bool first and would pick the
// other overload.
void TimelineDirectorController::Play(const std::string& id, std::optional<UpdateMode> updateMode) {
    for (const auto& player : playables) {
        if (!player)
            continue;
        if (!id.empty()) {
            // Tracked and subscribed before Play, so that a stop raised during the start already
            // finds its entry.
            trackedPlayables[id].push_back(player);
            player->Stopped.RemoveAll(this);
            player->Stopped.Add(this, [this, id](TimelineDirector& stopped) { OnPlayerStopped(stopped, id); });
        }
        // Without a mode the player keeps the one it was set up with.
        if (updateMode)
            player->updateMode = *updateMode;
        player->SetTime(0);
        player->SetEnabled(true);
        player->Play();
    }
}

void TimelineDirectorController::OnPlayerStopped(TimelineDirector& player, const std::string& id) {
    player.Stopped.RemoveAll(this);
    player.SetEnabled(false);
    auto* list = trackedPlayables.TryGet(id);
    if (!list)
        return;
    // Dead references go out together with the stopped player, so that a destroyed timeline does
    // not hold the id open. With two players under "intro", the first stop leaves one entry and
    // raises nothing; the second empties the list and raises both events. The list is shared by
    // controllers using the same id, so PlaybackFinished comes from the one whose player stopped
    // last.
    std::erase_if(*list, [&](const Ref<TimelineDirector>& entry) { return !entry || entry.Get() == &player; });
    if (!list->empty())
        return;
    PlaybackFinished.Raise();
    if (id == IntroID)
        IntroFinished.Raise();
}

const std::vector<Ref<TimelineDirector>>* TimelineDirectorController::Tracked(std::string_view id) {
    return trackedPlayables.TryGet(id);
}

bool TimelineDirectorController::IsIntroPlaying() {
    const auto* intros = Tracked(IntroID);
    // The entry stays in the table with an empty list after its players stop, so finding the id is
    // not enough.
    return intros && !intros->empty();
}

void TimelineDirectorController::SetDefaultLevelIntro(Ref<TimelineDirectorController> intro) {
    defaultLevelIntro = std::move(intro);
    if (defaultLevelIntro)
        engine::LogError("SetDefaultLevelIntro: {}", defaultLevelIntro->Object().Name());
}

bool TimelineDirectorController::TryPlayLevelDefaultIntro() {
    // False covers both an intro that is already running and a level without a default one.
    if (IsIntroPlaying() || !defaultLevelIntro)
        return false;
    defaultLevelIntro->Play(false);
    return true;
}

bool TimelineDirectorController::CutsceneActiveTimer() {
    // A scene started at 20 s keeps this true until just before 23.5 s, even if its clip ends
    // sooner. The start value of -1000 puts the window far in the past, so the first slam of a
    // match is not held back.
    return engine::Time::Now() < lastCutscene + cutsceneWindow;
}

void TimelineDirectorController::JumpToEnd(std::vector<Ref<TimelineDirector>>& players) {
    for (const auto& player : players)
        if (player)
            player->SetTime(player->Duration());
    players.clear();
}

void TimelineDirectorController::SkipIntros() {
    if (auto* intros = trackedPlayables.TryGet(IntroID))
        JumpToEnd(*intros);
}

void TimelineDirectorController::SkipAll() {
    for (auto& [id, players] : trackedPlayables)
        JumpToEnd(players);
    trackedPlayables.clear();
}

void TimelineDirectorController::ResetStatics() {
    trackedPlayables.clear();
    defaultLevelIntro = {};
    CutsceneTarget = {};
    CutsceneActive = false;
    runningCutscene = {};
    lastCutscene = -1000;
}

void TimelineDirectorController::PlayCutscene(Ref<engine::Transform> target) {
    if (!MultiplayerInitVoxel::PlayerIsAlone() || CutsceneActiveTimer() ||
        !VirtualCameraActivator::GetSlamCamProperty())
        return;
    const auto& config = GameplayVisualSettings::ConfigNode();
    const auto intro = config ? config->cameraIntros.GetInstance(CutsceneIntroName, false) : Ref<engine::SceneObject>{};
    const auto controller =
        intro ? intro->GetComponent<TimelineDirectorController>() : Ref<TimelineDirectorController>{};
    if (!controller)
        return;
    CutsceneTarget = target;
    if (target) {
        intro->GetTransform().SetLocalPosition(target->Position());
        intro->GetTransform().SetLocalRotation(target->Rotation());
    }
    CutsceneActive = true;
    runningCutscene = controller;
    lastCutscene = engine::Time::Now();
    // The instance may have played before; removing its old handler first keeps one finish from
    // being handled twice.
    controller->PlaybackFinished.RemoveAll(controller.Get());
    controller->PlaybackFinished.Add(controller.Get(), &TimelineDirectorController::OnCutsceneFinished);
    // Unscaled time is what keeps the clip at normal speed: at a time scale of 0.01, a clip of 3 s
    // in scaled time would take 300 s.
    controller->Play(std::string(CutsceneID), UpdateMode::UnscaledGameTime);

    Vibrations::MegaSlam();
    if (!Features::State(Features::MinimalUIID))
        if (const auto banner = MegaSlamInfo::Instance())
            banner->Show();
    if (const auto effects = PowerUpImageEffectManager::Instance())
        effects->StartTransition(controller->BarsEffect, true, false);
    if (const auto slow = controller->GetComponent<TimeScaleUpdate>()) {
        slow->affectMusic = true;
        slow->target = slowTimeScale;
        slow->speed = slowBlend;
        slow->SetActive(true);
    }
    if (const auto audio = Velmoran::Core::GetService<Velmoran::IAudioService>())
        audio->Play("SlowTime");
}

void TimelineDirectorController::OnCutsceneFinished() {
    CutsceneActive = false;
    runningCutscene = {};
    PlaybackFinished.Clear();
    if (const auto effects = PowerUpImageEffectManager::Existing())
        effects->StartTransition(BarsEffect, false, false);
    // The scale goes back to 1 just for a match in play; in another state, such as a pause, it is
    // left as it is.
    if (const auto match = GameManager::Instance(); match && match->State() == GameState::Playing)
        engine::Time::SetScale(1);
    if (const auto camera = GetComponent<TimelineCameraController>())
        camera->SetCameraTypeWithHudEnabled(static_cast<int>(VirtualCameraActivator::CameraType::Cabin));
    if (const auto slow = GetComponent<TimeScaleUpdate>())
        slow->SetActive(false);
}

void TimelineDirectorController::OnStart() {
    if (const auto match = GameManager::Instance())
        match->GamePaused.Add(this, &TimelineDirectorController::OnGamePaused);
}

void TimelineDirectorController::OnDestroy() {
    if (const auto match = GameManager::Instance())
        match->GamePaused.RemoveAll(this);
    // The Stopped handlers capture this object, so they must go before it does.
    for (const auto& player : playables)
        if (player)
            player->Stopped.RemoveAll(this);
    if (defaultLevelIntro.Get() == this)
        defaultLevelIntro = {};
    // A slam scene whose object goes before its end (the match left under it) is over: resets and the car's
    // alignment that wait for it go on.
    if (runningCutscene.Get() == this) {
        CutsceneActive = false;
        runningCutscene = {};
    }
}

void TimelineDirectorController::OnGamePaused(bool paused) {
    // The clip runs in unscaled time, which a time scale of zero does not stop, so a pause has to
    // hold its players directly.
    if (!CutsceneActive)
        return;
    for (const auto& player : playables) {
        if (!player)
            continue;
        if (paused)
            player->Pause();
        else
            player->Resume();
    }
}

void TimelineDirectorController::Describe(engine::TypeBuilder<TimelineDirectorController>& type) {
    type.Base<engine::Component>();
    type.Field("playables", &TimelineDirectorController::playables);
    type.Command("ClearCutsceneFlag", &TimelineDirectorController::ClearCutsceneFlag);
}

} // namespace holdvane
