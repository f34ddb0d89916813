/*
 * Downloads asset bundles behind a modal window, shows a shared activity indicator and offers a
 * support mail for a corrupted save. For a download, OnShown starts one routine that requests and
 * awaits the bundles, which in turn starts FollowProgress to update the label and watch for a
 * stall. The two share request, currentBundle and isLoading. Success ends in Hide, after which
 * OnHidden calls downloadCompleted; Close and Fail clear that callback first, so it runs only for
 * a finished download.
 */
#include "menus/modals/downloading_modal.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/browser.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/services/assets_service.h"
#include "menus/main/menu_window.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <exception>
#include <limits>

namespace holdvane {

using Velmoran::Core;

namespace {

// Null when there is no assets service or it is of another type; Request reports both as a
// failure.
std::shared_ptr<Velmoran::Assets::AssetsService> Assets() {
    return std::dynamic_pointer_cast<Velmoran::Assets::AssetsService>(Core::Assets);
}

} // namespace

// Downloads.

void DownloadingModal::OnWillShow() {
    ModalWindow::OnWillShow();
    // Drops the request of an earlier show, so its progress is not taken for that of the new
    // download.
    request = nullptr;
    if (progressLabel)
        progressLabel->SetParameter(0, "0");
}

void DownloadingModal::OnShown() {
    ModalWindow::OnShown();
    if (progressLabel)
        progressLabel->SetParameter(0, "0");
    if (downloadMultiple)
        StartRoutine(DownloadMultiple());
    else
        StartRoutine(DownloadSingle());
}

void DownloadingModal::OnHidden() {
    ModalWindow::OnHidden();
    if (downloadCompleted) {
        // A copy is called, so the callback may replace or clear downloadCompleted while it runs.
        const std::function<void()> completed = downloadCompleted;
        completed();
    }
}

// The callback is cleared before Hide, since OnHidden would call it. The stopped routines can no
// longer reset isLoading, so that is done here. The request itself is not cancelled, only no
// longer followed.
void DownloadingModal::Close() {
    downloadCompleted = nullptr;
    StopAllRoutines();
    isLoading = false;
    Hide();
}

// Called from the very routines that Close stops, so each caller returns right after it.
void DownloadingModal::Fail() {
    downloadCompleted = nullptr;
    Close();
    if (Core::UI)
        Core::UI->ShowWindow(DefinedWindows::downloadFail);
}

bool DownloadingModal::Request() {
    // Cleared first, so that a failed request cannot leave the previous bundle's finished one to
    // be awaited. A missing service, an exception and a null result all come back as false.
    request = nullptr;
    const auto assets = Assets();
    if (!assets)
        return false;
    try {
        request = assets->LoadBundle(bundleToLoad);
    } catch (const std::exception& error) {
        Velmoran::Log::Warning(fmt::format("{} could not be requested: {}", bundleToLoad, error.what()));
    }
    return request != nullptr;
}

void DownloadingModal::LogResult(bool found, double startTime) const {
    Velmoran::Log::Info(fmt::format("{}{} loaded successfully in {} seconds", bundleToLoad, found ? " was" : " was not",
                                    engine::Time::PreciseUnscaledNow() - startTime));
}

// Lets go of the bundle but keeps the request, whose Progress FollowProgress may still read.
void DownloadingModal::Unload() {
    if (request)
        request->Bundle.reset();
}

engine::Routine DownloadingModal::DownloadSingle() {
    currentBundle = 0;
    // Has to be true before FollowProgress starts, because its loop ends as soon as it reads
    // false.
    isLoading = true;
    const double start = engine::Time::PreciseUnscaledNow();
    // The stall clock starts with the download, so that one that has not moved yet is not taken for stuck.
    lastChangeTime = start;
    StartRoutine(FollowProgress());
    if (!Request()) {
        LogResult(false, start);
        Fail();
        co_return;
    }
    while (request && !request->IsDone)
        co_await engine::NextFrame();
    const bool found = request && request->IsSuccessful;
    LogResult(found, start);
    Unload();
    isLoading = false;
    if (!found) {
        Fail();
        co_return;
    }
    Hide();
}

// Loads the bundles strictly one after another, and the first failure abandons the rest. An empty
// list skips the loop and hides at once, which counts as completed.
engine::Routine DownloadingModal::DownloadMultiple() {
    isLoading = true;
    currentBundle = 0;
    lastChangeTime = engine::Time::PreciseUnscaledNow();
    StartRoutine(FollowProgress());
    for (std::size_t i = 0; i < bundlesToLoad.size(); ++i) {
        currentBundle = static_cast<int>(i);
        // Request and LogResult read bundleToLoad, so each name is copied there; after the run it
        // holds the last one.
        bundleToLoad = bundlesToLoad[i];
        const double start = engine::Time::PreciseUnscaledNow();
        if (!Request()) {
            LogResult(false, start);
            Fail();
            co_return;
        }
        while (request && !request->IsDone)
            co_await engine::NextFrame();
        const bool found = request && request->IsSuccessful;
        LogResult(found, start);
        Unload();
        if (!found) {
            Fail();
            co_return;
        }
    }
    isLoading = false;
    Hide();
}

void DownloadingModal::ShowProgress() {
    if (progressLabel)
        progressLabel->SetParameter(0, fmt::format("{:.0f}", progress));
}

engine::Routine DownloadingModal::FollowProgress() {
    progress = 0;
    ShowProgress();
    // Each bundle gets an equal part of 100. With four bundles the share is 25, so the third one
    // (currentBundle 2) at Progress 0.4 gives 25 * 2 + 25 * 40 / 100 = 60.
    const float share =
        downloadMultiple && !bundlesToLoad.empty() ? 100.f / static_cast<float>(bundlesToLoad.size()) : 100.f;
    while (isLoading) {
        const float p = request ? std::abs(request->Progress * 100) : progress;
        progress = share * static_cast<float>(currentBundle) + share * p / 100;
        // The threshold is the smallest positive float, so practically any movement restarts the
        // stall clock. A slow download is therefore not cut off as long as it moves.
        if (std::abs(progress - lastProgress) > std::numeric_limits<float>::denorm_min()) {
            lastProgress = progress;
            lastChangeTime = engine::Time::PreciseUnscaledNow();
            ShowProgress();
        } else if (engine::Time::PreciseUnscaledNow() - lastChangeTime > StallSeconds) {
            Fail();
            co_return;
        }
        // Real time, so the label and the stall check keep running when game time stands still.
        co_await engine::RealSeconds(0.1f);
    }
}

void DownloadingModal::Describe(engine::TypeBuilder<DownloadingModal>& type) {
    type.Name("Holdvane.UI.DownloadingModal");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("progressLabel", &DownloadingModal::progressLabel)
        .Field("bundleToLoad", &DownloadingModal::bundleToLoad)
        .Field("bundlesToLoad", &DownloadingModal::bundlesToLoad)
        .Field("downloadMultiple", &DownloadingModal::downloadMultiple);
    type.Command("Close", &DownloadingModal::Close);
}

// The activity indicator.

LoadingIndicator* LoadingIndicator::Instance() {
    if (!instance) {
        engine::LogError("FOOOOOT");
        // Used when no indicator has registered itself in OnCreate. The result is kept for later
        // calls and may be null, which the callers check.
        instance = engine::Scenes::FindComponent<LoadingIndicator>();
    }
    return instance.Get();
}

void LoadingIndicator::OnCreate() {
    if (!instance)
        instance = *this;
}

void LoadingIndicator::OnDestroy() {
    // Only the registered indicator clears the reference; destroying a second one leaves the first
    // in place.
    if (instance.Get() == this)
        instance = {};
    if (visibilityAnimation)
        visibilityAnimation->PlayReverseFinished.RemoveAll(this);
}

void LoadingIndicator::OnStart() {
    SetPictures(false);
    if (visibilityAnimation)
        visibilityAnimation->PlayReverseFinished.Add(this, &LoadingIndicator::HandleHideAnimationFinished);
}

void LoadingIndicator::SetPictures(bool active) {
    for (const engine::Ref<engine::SceneObject>& picture : graphicsObjects)
        if (picture)
            picture->SetActive(active);
}

void LoadingIndicator::ShowActivityView() {
    LoadingIndicator* indicator = Instance();
    // Visibility is a flag and not a counter: two shows in a row are undone by a single hide.
    if (!indicator || indicator->isVisible)
        return;
    indicator->isVisible = true;
    // A running animation here is the fade-out of an earlier hide. Its end has not yet switched
    // the pictures off, so they need no switching on.
    if (indicator->visibilityAnimation && indicator->visibilityAnimation->IsPlaying())
        indicator->visibilityAnimation->Stop();
    else
        indicator->SetPictures(true);
    if (indicator->visibilityAnimation)
        indicator->visibilityAnimation->Play();
    for (const engine::Ref<Velmoran::Effects::Effect>& animation : indicator->indicatorAnimations)
        if (animation) {
            animation->SetProgress(animation->Progress());
            animation->Play();
        }
}

void LoadingIndicator::HideActivityView() {
    LoadingIndicator* indicator = Instance();
    if (!indicator || !indicator->isVisible)
        return;
    // The pictures stay on during the reverse run; HandleHideAnimationFinished turns them off when
    // it ends.
    indicator->isVisible = false;
    if (indicator->visibilityAnimation) {
        if (indicator->visibilityAnimation->IsPlaying())
            indicator->visibilityAnimation->Stop();
        indicator->visibilityAnimation->PlayReverse();
    }
}

void LoadingIndicator::HandleHideAnimationFinished() {
    for (const engine::Ref<Velmoran::Effects::Effect>& animation : indicatorAnimations)
        if (animation)
            animation->Stop();
    SetPictures(false);
}

void LoadingIndicator::Describe(engine::TypeBuilder<LoadingIndicator>& type) {
    type.Name("Holdvane.UI.LoadingIndicator");
    type.Base<engine::Component>();
    type.Field("visibilityAnimation", &LoadingIndicator::visibilityAnimation)
        .Field("indicatorAnimations", &LoadingIndicator::indicatorAnimations)
        .Field("graphicsObjects", &LoadingIndicator::graphicsObjects);
    type.Command("ShowActivityView", &LoadingIndicator::ShowActivityView)
        .Command("HideActivityView", &LoadingIndicator::HideActivityView)
        .Command("HandleHideAnimationFinished", &LoadingIndicator::HandleHideAnimationFinished);
}

// The corrupted save.

namespace {

/// Every byte but letters, digits and "-_.~" as %XX, so that a space reaches the mail program as %20.
std::string EscapeForUrl(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        // The cast matters: std::isalnum is undefined for negative values, which a plain char can
        // hold for bytes above 127.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~')
            escaped += c;
        else
            escaped += fmt::format("%{:02X}", byte);
    }
    return escaped;
}

} // namespace

void SaveCorruptedWindow::Show(bool localIsCorrupted, bool cloudIsCorrupted) {
    // Both flags are stored before the window opens, so its show hooks can already read them. The
    // base Show is named in full because this overload hides it.
    localCorrupt = localIsCorrupted;
    cloudCorrupt = cloudIsCorrupted;
    ModalWindow::Show();
}

std::string SaveCorruptedWindow::EmailAddress() const {
    // Without the label the code is empty and the mail can still be written.
    const std::string code = errorCode ? errorCode->Shown() : std::string();
    const std::string subject = "Tumbrix Support Ticket:  Save Corruption, error code: " + code;
    const std::string body = "Save Data\r\n";
    // Subject and body are escaped because a raw "&" in them would start a new field. The line
    // break of the body becomes %0D%0A.
    return "mailto:" + supportMailbox + "?subject=" + EscapeForUrl(subject) + "&body=" + EscapeForUrl(body);
}

void SaveCorruptedWindow::SendEmail() {
    engine::OpenInBrowser(EmailAddress());
}

void SaveCorruptedWindow::Describe(engine::TypeBuilder<SaveCorruptedWindow>& type) {
    type.Name("Holdvane.UI.SaveCorruptedWindow");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("errorCode", &SaveCorruptedWindow::errorCode)
        .Field("supportMailbox", &SaveCorruptedWindow::supportMailbox);
    type.Command("SendEmail", &SaveCorruptedWindow::SendEmail);
}

} // namespace holdvane
