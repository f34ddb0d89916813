#pragma once

#include "engine/core/routine.h"
#include "ui/core/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
namespace Velmoran {
namespace Assets {
class BundleRequest;
}
namespace Effects {
class Effect;
}
namespace UI {
class Label;
}
} // namespace Velmoran

namespace holdvane {

/// Downloads one content bundle, or several in turn, through the assets service while it is shown, with the
/// percentage in its label. A bundle that cannot be requested or is not found, or a percentage that has not moved
/// for 10 seconds, closes it and opens "DownloadFail"; only a download that arrived whole runs `downloadCompleted`.
class DownloadingModal : public Velmoran::UI::ModalWindow {
public:
    /// Stops the download and hides the window without running `downloadCompleted`.
    void Close();
    bool IsLoading() const { return isLoading; }
    float Progress() const { return progress; }

    engine::Ref<Velmoran::UI::Label> progressLabel;
    std::string bundleToLoad;
    std::vector<std::string> bundlesToLoad;
    bool downloadMultiple = false;
    /// Run once the window has hidden after a whole download.
    std::function<void()> downloadCompleted;

    static constexpr float StallSeconds = 10; ///< s of real time without a change of the percentage

    static void Describe(engine::TypeBuilder<DownloadingModal>& type);

protected:
    void OnWillShow() override;
    void OnShown() override;
    void OnHidden() override;

private:
    engine::Routine DownloadSingle();
    engine::Routine DownloadMultiple();
    engine::Routine FollowProgress();
    /// Starts the request for `bundleToLoad`; false when it cannot start.
    bool Request();
    void Fail();
    void LogResult(bool found, double startTime) const;
    /// Lets go of the bundle that arrived: the window only brings it onto the device.
    void Unload();
    void ShowProgress();

    bool isLoading = false;
    int currentBundle = 0;
    std::shared_ptr<Velmoran::Assets::BundleRequest> request;
    float progress = 0;
    float lastProgress = 0;
    double lastChangeTime = 0;
};

/// An activity indicator shared by the screens: pictures that fade in with one effect and animate with others
/// while it is shown.
class LoadingIndicator : public engine::Component {
public:
    /// The indicator of the loaded screens; logs when there is none.
    static LoadingIndicator* Instance();
    static void ShowActivityView();
    static void HideActivityView();
    /// Bound to the end of the reverse play of `visibilityAnimation`.
    void HandleHideAnimationFinished();
    bool IsVisible() const { return isVisible; }

    engine::Ref<Velmoran::Effects::Effect> visibilityAnimation;
    std::vector<engine::Ref<Velmoran::Effects::Effect>> indicatorAnimations;
    std::vector<engine::Ref<engine::SceneObject>> graphicsObjects;

    static void Describe(engine::TypeBuilder<LoadingIndicator>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void SetPictures(bool active);

    bool isVisible = false;
    static inline engine::Ref<LoadingIndicator> instance;
};

/// Offers to write to the support team when the stored player data could not be read, with the error code.
class SaveCorruptedWindow : public Velmoran::UI::ModalWindow {
public:
    void Show(bool localIsCorrupted, bool cloudIsCorrupted);
    using ModalWindow::Show;
    /// Opens a prepared e-mail to `supportMailbox` in the mail program.
    void SendEmail();
    /// The address that `SendEmail` opens.
    std::string EmailAddress() const;

    engine::Ref<Velmoran::UI::Label> errorCode;
    std::string supportMailbox = "support@holdvane.games";
    bool localCorrupt = false;
    bool cloudCorrupt = false;

    static void Describe(engine::TypeBuilder<SaveCorruptedWindow>& type);
};

} // namespace holdvane
