/*
 * Shows scene cameras inside the UI by having them draw into textures on two planes, of which one
 * is active. A request enters through `SetCamera`, is queued by `UpdateCamera` and waits its turn
 * in `WaitAndShow`, which then calls the host's show or hide. Showing a new camera swaps the
 * planes and plays the new one in over the old; hiding freezes the last picture under a cover and
 * stops the camera. Each plane is a state machine that moves through `SetState`, with `Play`
 * running the effects between two resting states. The small components at the end feed cameras to
 * the host or adjust settings.
 */
#include "presentation/cameras/camera_render_host.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "framework/effects/effect.h"
#include "garage/scene/garage_manager.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance_settings.h"
#include "ui/service/ui_service.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

using engine::Ref;
using Velmoran::Effects::Effect;

namespace {

// In the two states left out, Clear and Cover, the camera is switched off, so its texture is no
// longer refreshed.
bool Drawing(CameraPlaneState state) {
    return state == CameraPlaneState::PlaneTransition || state == CameraPlaneState::Plane ||
           state == CameraPlaneState::CoverTransition;
}

bool InTransition(CameraPlaneState state) {
    return state == CameraPlaneState::PlaneTransition || state == CameraPlaneState::CoverTransition;
}

} // namespace

// One plane.

void CameraRenderPlane::SetState(CameraPlaneState next) {
    if (next == state)
        return;
    Object().SetActive(next != CameraPlaneState::Clear);
    if (camera)
        camera->SetEnabled(Drawing(next));
    if (onStateChanged) {
        // Called through a copy, because the callback may lead to `onStateChanged` being replaced
        // or emptied while it still runs.
        const auto callback = onStateChanged;
        callback(*this);
    }
    state = next;
    // The list is emptied before its actions run, since an action may queue itself again. With a
    // show and a hide waiting on a covered plane, the show starts a new transition, and the hide,
    // finding it, goes back into `settled` for the next rest.
    if (!InTransition(next) && !settled.empty()) {
        auto waiting = std::move(settled);
        settled.clear();
        for (auto& action : waiting)
            action(next);
    }
}

// The action waits for the next change into a resting state; it does not run at once on a plane
// that already rests, so callers check the state first.
void CameraRenderPlane::WhenSettled(std::function<void(CameraPlaneState)> action) {
    settled.push_back(std::move(action));
}

void CameraRenderPlane::CreateTexture() {
    if (rt)
        return;
    // The size is taken once, from the window as it is at the first call, and kept until the plane
    // is destroyed. A ratio of 0.5 on a 1920 by 1080 window gives 960 by 540; the lower bound of 1
    // keeps a tiny window or a zero ratio from asking for an empty texture.
    const engine::Vector2 ratio = DevicePerformanceSettings::activeQualitySettings.RenderTextureRatio;
    const engine::Vector2Int screen = engine::Engine::System<engine::Window>().Size();
    const int width = std::max(1, static_cast<int>(ratio.x * static_cast<float>(screen.x)));
    const int height = std::max(1, static_cast<int>(ratio.y * static_cast<float>(screen.y)));
    rt = std::make_shared<engine::RenderTexture>(width, height, 16);
    rt->SetName("CameraRenderPlane RT");
    if (plane)
        plane->SetTexture(rt);
    if (coverImage)
        coverImage->SetTexture(rt);
}

void CameraRenderPlane::FreezeCover() {
    // The cover keeps the last picture while the camera rests.
    if (coverImage && rt)
        coverImage->SetTexture(rt->ToTexture2D());
    // Counted at the moment of the freeze: meshes that arrive later change the scene but not the
    // frozen picture.
    coverChunksWithoutMesh = camera ? Volume::ChunksWithoutMeshInView(*camera) : 0;
}

// Tells how incomplete the picture on view is, not the scene behind it: under a cover that is the
// count saved by `FreezeCover`, otherwise a live one.
int CameraRenderPlane::ChunksWithoutMeshShown() const {
    switch (state) {
    case CameraPlaneState::Clear: return 0;
    case CameraPlaneState::Cover:
    case CameraPlaneState::CoverTransition: return coverChunksWithoutMesh;
    default: return camera ? Volume::ChunksWithoutMeshInView(*camera) : 0;
    }
}

// The former camera is not released here. The host calls this after `SwapPlanes`, whose `Clear`
// has already detached it.
void CameraRenderPlane::SetCamera(Ref<engine::Camera> newCamera, PlaneCallback stateChanged) {
    CreateTexture();
    if (newCamera)
        for (const auto& mod : newCamera->Object().GetComponents<CameraSettingsMod>())
            mod->ApplySettings();
    onStateChanged = std::move(stateChanged);
    camera = std::move(newCamera);
    if (camera) {
        // The target is set before the camera may be enabled, so it does not draw a frame to the
        // screen. On a freshly cleared plane the second line leaves it off, and the transition to
        // come switches it on.
        camera->targetTexture = rt;
        camera->SetEnabled(Drawing(state));
    }
}

void CameraRenderPlane::Reset(const Effects& effects) {
    for (const auto& effect : effects) {
        if (!effect)
            continue;
        effect->SetProgress(0);
        effect->Object().SetActive(false);
    }
}

// Runs all effects together and reaches the end state when the last has finished. `forward` picks
// both the direction and which of the two end states applies.
void CameraRenderPlane::Play(const Effects& effects, std::function<void()> onComplete, bool forward, bool instant,
                             CameraPlaneState during, CameraPlaneState forwardEnd, CameraPlaneState backEnd) {
    SetState(during);
    const CameraPlaneState end = forward ? forwardEnd : backEnd;
    // Each run takes a new number and `Clear` also raises it, which is how late finishes of an
    // abandoned run are told apart.
    const int thisRun = ++run;
    // Empty entries must not be counted, for they never report a finish: a list of three with one
    // empty waits for two.
    std::size_t live = 0;
    for (const auto& effect : effects)
        live += effect ? 1 : 0;
    // Without live effects no finish would ever come, so the run ends within this call, as an
    // instant one does. The effects are put straight at their last frame without being played.
    if (live == 0 || instant) {
        for (const auto& effect : effects) {
            if (!effect)
                continue;
            effect->Object().SetActive(true);
            effect->SetProgress(forward ? 1.f : 0.f);
        }
        if (onComplete)
            onComplete();
        SetState(end);
        return;
    }
    // The count is shared because `complete` is copied into each effect's event; separate counts
    // would stop at 1 and two effects would never complete.
    auto finished = std::make_shared<std::size_t>(0);
    auto complete = [this, thisRun, finished, live, end, onComplete = std::move(onComplete)] {
        // A newer run owns the plane now; this one's stragglers count for nothing.
        if (thisRun != run || ++*finished != live)
            return;
        // Called while the state is still the transition. A show or hide with a callback made from
        // inside it is therefore queued, and `SetState` below starts it.
        if (onComplete)
            onComplete();
        SetState(end);
    };
    for (const auto& effect : effects) {
        if (!effect)
            continue;
        // Handlers left from an earlier run go first, so that one finish is not counted twice. The
        // new handler is added before the effect starts, which also catches a finish raised at
        // once.
        effect->PlayFinished.RemoveAll(this);
        effect->PlayReverseFinished.RemoveAll(this);
        effect->Object().SetActive(true);
        if (forward) {
            effect->PlayFinished.Add(this, complete);
            effect->Play();
        } else {
            effect->PlayReverseFinished.Add(this, complete);
            effect->PlayReverse();
        }
    }
}

void CameraRenderPlane::PlayPlane(std::function<void()> onComplete, bool forward, bool instant) {
    Play(planeEffects, std::move(onComplete), forward, instant, CameraPlaneState::PlaneTransition,
         CameraPlaneState::Plane, CameraPlaneState::Clear);
}

void CameraRenderPlane::PlayCover(std::function<void()> onComplete, bool forward, bool instant) {
    // Only covering needs a fresh picture. It is taken while the camera is still in the Plane
    // state; uncovering plays the same effects backwards over the picture already there.
    if (forward) {
        Reset(coverEffects);
        FreezeCover();
    }
    Play(coverEffects, std::move(onComplete), forward, instant, CameraPlaneState::CoverTransition,
         CameraPlaneState::Cover, CameraPlaneState::Plane);
}

void CameraRenderPlane::Clear() {
    // Comes first, while the camera and callback are still set: the camera is switched off and its
    // owner hears of the change.
    SetState(CameraPlaneState::Clear);
    // Needed for a plane that is Clear already, where `SetState` returns early, as it may be just
    // after its template was instantiated.
    Object().SetActive(false);
    onStateChanged = {};
    if (camera) {
        // Without a target the camera draws to the screen when someone enables it again.
        camera->targetTexture = nullptr;
        camera = {};
    }
    // Effects still playing must not bring the cleared plane into their end state.
    ++run;
    Reset(coverEffects);
    Reset(planeEffects);
    // Puts the live texture back in place of the frozen copy, ready for the next camera.
    if (coverImage && rt)
        coverImage->SetTexture(rt);
}

// Picks the move by the current state: a clear plane plays in, a covered one is uncovered, a shown
// one is done already. The host waits out transitions before it calls this.
void CameraRenderPlane::ShowCamera(std::function<void()> onComplete, bool instant) {
    switch (state) {
    case CameraPlaneState::Clear: PlayPlane(std::move(onComplete), true, instant); return;
    case CameraPlaneState::Cover: PlayCover(std::move(onComplete), false, instant); return;
    case CameraPlaneState::Plane:
        if (onComplete)
            onComplete();
        return;
    case CameraPlaneState::PlaneTransition:
    case CameraPlaneState::CoverTransition:
        // The retry looks at the state afresh, so after PlaneTransition has ended in Plane it
        // simply completes. The lambda is mutable so that it can hand its own `onComplete` on by
        // move.
        if (onComplete)
            WhenSettled([this, instant, onComplete = std::move(onComplete)](CameraPlaneState) mutable {
                ShowCamera(std::move(onComplete), instant);
            });
        return;
    }
}

// The counterpart of `ShowCamera`: hiding ends in Cover, with the plane still active and the
// picture kept, and not in Clear.
void CameraRenderPlane::HideCamera(std::function<void()> onComplete, bool instant) {
    switch (state) {
    case CameraPlaneState::Plane: PlayCover(std::move(onComplete), true, instant); return;
    case CameraPlaneState::Clear:
    case CameraPlaneState::Cover:
        // Nothing is shown: the hide is done already.
        if (onComplete)
            onComplete();
        return;
    case CameraPlaneState::PlaneTransition:
    case CameraPlaneState::CoverTransition:
        if (onComplete)
            WhenSettled([this, instant, onComplete = std::move(onComplete)](CameraPlaneState) mutable {
                HideCamera(std::move(onComplete), instant);
            });
        return;
    }
}

void CameraRenderPlane::OnDestroy() {
    for (const auto& list : {planeEffects, coverEffects})
        for (const auto& effect : list)
            if (effect) {
                effect->PlayFinished.RemoveAll(this);
                effect->PlayReverseFinished.RemoveAll(this);
            }
    if (plane)
        plane->SetTexture(nullptr);
    if (coverImage)
        coverImage->SetTexture(nullptr);
    // Only a target that is still this plane's texture is taken away; a camera given another
    // target since keeps it. Both images and the camera let go before the texture is released.
    if (camera && camera->targetTexture == rt)
        camera->targetTexture = nullptr;
    if (rt)
        rt->Release();
    rt.reset();
}

void CameraRenderPlane::Describe(engine::TypeBuilder<CameraRenderPlane>& type) {
    type.Base<engine::Component>();
    type.Field("planeEffects", &CameraRenderPlane::planeEffects);
    type.Field("coverEffects", &CameraRenderPlane::coverEffects);
    type.Field("plane", &CameraRenderPlane::plane);
    type.Field("coverImage", &CameraRenderPlane::coverImage);
}

// The host.

CameraRenderHost* CameraRenderHost::Find() {
    // Null when there is no UI service or it has no such window. `SetCamera` then drops the
    // request, and its `onComplete` is not called.
    auto* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<CameraRenderHost>() : nullptr;
}

void CameraRenderHost::SetCamera(Ref<engine::Camera> camera, bool show, std::function<void()> onComplete,
                                 PlaneCallback onStateChanged, bool instant) {
    if (auto* host = Find())
        host->UpdateCamera(std::move(camera), show, std::move(onComplete), std::move(onStateChanged), instant);
}

void CameraRenderHost::UpdateCamera(Ref<engine::Camera> camera, bool show, std::function<void()> onComplete,
                                    PlaneCallback onStateChanged, bool instant) {
    // A request whose scheduler has gone, as the shared one goes with the menu's scene, will never end: it holds up
    // no later one.
    engine::Routine previous = waitAndShowScheduler ? waitAndShowInstance : engine::Routine();
    // On the shared scheduler, so that a request made while the host is hidden still runs.
    auto& scheduler = Velmoran::TimingUpdate::Instance();
    // Remembered along with the routine, so that the next request can tell whether this one can
    // still finish.
    waitAndShowScheduler = Ref<engine::Component>(&scheduler);
    // Each request is handed the one before it, which makes a chain: three requests in one frame
    // run one after another, not together.
    waitAndShowInstance = scheduler.RunCoroutineOnInstance(WaitAndShow(Ref<CameraRenderHost>(this), std::move(previous),
                                                                       std::move(camera), show, std::move(onComplete),
                                                                       std::move(onStateChanged), instant));
}

// Holds the host by reference and not by `this`, because the routine runs on another component and
// may outlive the host. Each wait checks `self` again after resuming.
engine::Routine CameraRenderHost::WaitAndShow(Ref<CameraRenderHost> self, engine::Routine previous,
                                              Ref<engine::Camera> camera, bool show, std::function<void()> onComplete,
                                              PlaneCallback onStateChanged, bool instant) {
    // Requests go in the order they were made.
    while (self && previous && !previous.IsFinished())
        co_await engine::NextFrame();
    // The order of requests is not enough: an earlier request's routine ends as soon as its
    // effects have started, while the plane is still moving.
    while (self && self->GetActivePlane() && InTransition(self->GetActivePlane()->State()))
        co_await engine::NextFrame();
    // A covered camera stops drawing and leaves its last picture under the cover, so the cover waits until the picture
    // holds every voxel in view: the scene behind the menu may still be meshing on the workers when the cover is asked
    // for, and a mesh that arrived after the cover would never be seen.
    const float giveUp = engine::Time::UnscaledNow() + coverWaitLimit;
    // Applies only to hiding the camera that is in full view; other hides pass straight on. The
    // time limit keeps a chunk that never gets its mesh from blocking this request and those
    // queued behind it, and unscaled time lets the limit run out while the game is paused.
    while (!show && self && camera && self->GetActivePlane() && self->GetActivePlane()->Camera() == camera &&
           self->GetActivePlane()->State() == CameraPlaneState::Plane && Volume::ChunksWithoutMeshInView(*camera) > 0 &&
           engine::Time::UnscaledNow() < giveUp)
        co_await engine::NextFrame();
    if (!self)
        co_return;
    if (show)
        self->ShowCamera(std::move(camera), std::move(onComplete), std::move(onStateChanged), instant);
    else
        self->HideCamera(std::move(camera), std::move(onComplete), instant);
}

void CameraRenderHost::ShowCamera(Ref<engine::Camera> camera, std::function<void()> onComplete,
                                  PlaneCallback onStateChanged, bool instant) {
    auto active = GetActivePlane();
    if (!active)
        return;
    // A camera already on the active plane keeps that plane, so a cover over it is just lifted.
    // The new `onStateChanged` is not used here; the one given at `SetCamera` stays.
    if (active->Camera() == camera) {
        active->ShowCamera(std::move(onComplete), instant);
        return;
    }
    SwapPlanes();
    active = GetActivePlane();
    active->SetCamera(std::move(camera), std::move(onStateChanged));
    const Ref<CameraRenderHost> self(this);
    active->ShowCamera(
        [self, onComplete = std::move(onComplete)] {
            // The old plane stays visible beneath until the new one has fully played in; clearing
            // it earlier would leave a gap behind the effect.
            if (self && self->GetInactivePlane())
                self->GetInactivePlane()->Clear();
            if (onComplete)
                onComplete();
        },
        instant);
}

void CameraRenderHost::HideCamera(Ref<engine::Camera> camera, std::function<void()> onComplete, bool instant) {
    const auto active = GetActivePlane();
    // A late hide for a camera that has been replaced must not cover its successor. If camera B is
    // shown and A's hide comes afterwards, it completes at once and B stays.
    if (active && camera && active->Camera() == camera) {
        active->HideCamera(std::move(onComplete), instant);
        return;
    }
    if (onComplete)
        onComplete();
}

CameraPlaneState CameraRenderHost::ShownState() const {
    const auto active = GetActivePlane();
    return active ? active->State() : CameraPlaneState::Clear;
}

int CameraRenderHost::ShownChunksWithoutMesh() const {
    const auto active = GetActivePlane();
    return active ? active->ChunksWithoutMeshShown() : 0;
}

void CameraRenderHost::SwapPlanes() {
    activePlane = !activePlane;
    if (const auto active = GetActivePlane()) {
        // Frees the plane from the camera it last showed before it is reused. As last sibling it
        // then lies over the outgoing plane.
        active->Clear();
        active->GetTransform().SetAsLastSibling();
    }
}

void CameraRenderHost::Initialize() {
    HudWindow::Initialize();
    if (!planeTemplate)
        return;
    // The name is compared by pointer, which works because the loop draws its values from the same
    // two constants.
    for (const char* name : {planeAName, planeBName}) {
        engine::SceneObject& made = engine::Instantiate(*planeTemplate, {.parent = GetTransform()});
        made.SetName(name);
        (name == planeAName ? planeA : planeB) = made.GetComponent<CameraRenderPlane>();
    }
    // Both planes start inactive, without a camera and with their effects at zero.
    for (const auto& p : {planeA, planeB})
        if (p)
            p->Clear();
}

void CameraRenderHost::OnEnabled() {
    HudWindow::OnEnabled();
    // Under every other window.
    GetTransform().SetAsFirstSibling();
}

Ref<engine::Camera> CameraRenderHost::GarageCamera() {
    const auto garage = GarageManager::Instance();
    if (!garage || !garage->garageCamera)
        return {};
    // Inactive cameras are included, so a camera that is switched off still counts as found;
    // `ShowGarage` checks separately whether it is active.
    return garage->garageCamera->GetComponentInChildren<engine::Camera>(engine::Inactive::Include);
}

void CameraRenderHost::OnWillShow() {
    HudWindow::OnWillShow();
    Velmoran::TimingUpdate::RunCoroutine(ShowGarage(Ref<CameraRenderHost>(this)));
}

void CameraRenderHost::OnWillHide() {
    HudWindow::OnWillHide();
    // Hidden, the host lets its cameras go: they draw to the screen again or go with their scenes.
    for (const auto& plane : {planeA, planeB})
        if (plane)
            plane->Clear();
}

engine::Routine CameraRenderHost::ShowGarage(Ref<CameraRenderHost> self) {
    // The garage scene may still be starting when the menu shows the host.
    for (int frame = 0; frame < garageWaitFrames && self && !GarageCamera(); ++frame)
        co_await engine::NextFrame();
    // The garage plays in and is covered at once, for the menu over it; unless a page that shows a scene of its own,
    // as the world map does, has switched the garage's camera off meanwhile.
    if (const auto camera = GarageCamera(); camera && self && camera->Object().ActiveInHierarchy()) {
        // Both requests are made in one frame and rely on the queue: the cover waits until the
        // show's transition is over and the view has its meshes, or the wait limit has passed.
        self->UpdateCamera(camera, true);
        self->UpdateCamera(camera, false);
    }
}

void CameraRenderHost::Describe(engine::TypeBuilder<CameraRenderHost>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("planeTemplate", &CameraRenderHost::planeTemplate);
    type.Command("ShownState", &CameraRenderHost::ShownState);
    type.Command("ShownChunksWithoutMesh", &CameraRenderHost::ShownChunksWithoutMesh);
}

// Small parts.

void CameraRenderClient::OnEnable() {
    // A camera set in the scene wins over the one on the same object.
    if (!camera)
        camera = GetComponent<engine::Camera>();
    if (camera)
        CameraRenderHost::SetCamera(camera, true);
}

void CameraRenderClient::OnDisable() {
    // The hide covers the camera's last picture and does not clear the plane, so the view stays up
    // until another camera is shown or the host hides.
    if (camera)
        CameraRenderHost::SetCamera(camera, false);
}

void CameraRenderClient::Describe(engine::TypeBuilder<CameraRenderClient>& type) {
    type.Base<engine::Component>();
    type.Field("camera", &CameraRenderClient::camera);
}

void CameraSettingsMod::Describe(engine::TypeBuilder<CameraSettingsMod>& type) {
    type.Base<engine::Component>();
}

void CameraShadowSettingsMod::ApplySettings() {
    // Changes the quality level in use, not the camera: the values outlast it until something else
    // sets them. A `ShadowDistance` of 40 gives hard shadows up to 40, and 0 or less turns them
    // off.
    engine::QualityLevel& quality = engine::QualitySettings::Current();
    quality.shadows = ShadowDistance > 0 ? engine::ShadowQuality::HardOnly : engine::ShadowQuality::Disable;
    quality.shadowDistance = static_cast<float>(ShadowDistance);
    quality.shadowResolution = ShadowResolution;
}

void CameraShadowSettingsMod::Describe(engine::TypeBuilder<CameraShadowSettingsMod>& type) {
    type.Base<CameraSettingsMod>();
    type.Field("ShadowDistance", &CameraShadowSettingsMod::ShadowDistance);
    type.Field("ShadowResolution", &CameraShadowSettingsMod::ShadowResolution);
}

void FlipVerticallyOnDevices::OnEnable() {
    const bool desktop = DeviceInfo::IsEditor || DeviceInfo::IsStandalone;
    // Replaces the whole local scale, so a size set on this object in the scene is lost; it
    // belongs on a parent.
    GetTransform().SetLocalScale({1, desktop ? -1.f : 1.f, 1});
}

void FlipVerticallyOnDevices::Describe(engine::TypeBuilder<FlipVerticallyOnDevices>& type) {
    type.Base<engine::Component>();
}

void Describe(engine::TypeBuilder<CameraPlaneState>& type) {
    type.Value("Clear", CameraPlaneState::Clear);
    type.Value("PlaneTransition", CameraPlaneState::PlaneTransition);
    type.Value("Plane", CameraPlaneState::Plane);
    type.Value("CoverTransition", CameraPlaneState::CoverTransition);
    type.Value("Cover", CameraPlaneState::Cover);
}

} // namespace holdvane
