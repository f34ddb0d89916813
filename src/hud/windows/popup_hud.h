#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "ui/core/window.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// A match popup with a header and an information line, shown by localized keys; with `autoHide` it goes again as
/// soon as it has shown.
class PopupHUD : public Velmoran::UI::HudWindow {
public:
    void ShowMessage(const std::string& headerText, const std::string& infoText, bool hideAtOnce);

    engine::Ref<Velmoran::UI::Label> header;
    engine::Ref<Velmoran::UI::Label> info;
    bool autoHide = false;

    static void Describe(engine::TypeBuilder<PopupHUD>& type);

protected:
    void OnShown() override;
};

/// The match's queued messages: each shows its texts as they are, with optional points, for its own time, and the
/// next follows when it has gone.
class CustomHUDMessage : public PopupHUD {
public:
    struct Message {
        std::string headerKey;
        std::string infoKey;
        int points = 0;
        float displayTime = 3; ///< s
        bool useTextUI = false;
    };

    void ShowMessage(const std::string& headerText, const std::string& infoText, int messagePoints, float displayTime,
                     bool useTextUI);
    void ClearQueue();
    const std::vector<Message>& Queue() const { return queue; }
    /// The message on screen; empty when none is.
    const Message* Current() const { return showing ? &current : nullptr; }
    /// The header of the message on screen; empty when none is.
    std::string CurrentHeader() const { return showing ? current.headerKey : std::string(); }

    engine::Ref<Velmoran::UI::Label> points;
    engine::Ref<engine::SceneObject> warnImage;
    engine::Ref<engine::SceneObject> goodImage;
    engine::Color _penaltyColor{1, 0, 0, 1};
    engine::Color _rewardColor{0, 1, 0, 1};

    static void Describe(engine::TypeBuilder<CustomHUDMessage>& type);

protected:
    void OnShown() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    void ShowFirst();
    engine::Routine HideAfter(float seconds);

    std::vector<Message> queue;
    Message current;
    bool showing = false;
    bool isTextUI = false;
    float currentDisplayTime = 0;
    engine::Routine hideTimer;
};

/// The match's queued point messages: each shows its header and information by localized keys, with optional points,
/// and stays until the window is hidden; the next follows then.
class ComfortPointMessage : public PopupHUD {
public:
    struct Message {
        std::string headerKey;
        std::string infoKey;
        int points = 0;
    };

    void ShowMessage(const std::string& headerKey, const std::string& infoKey, int messagePoints);
    void ClearQueue() { queue.clear(); }
    const std::vector<Message>& Queue() const { return queue; }
    bool IsShowingMessage() const { return showing; }

    engine::Ref<Velmoran::UI::Label> points;
    engine::Ref<engine::SceneObject> warnImage;
    engine::Ref<engine::SceneObject> goodImage;
    engine::Color _penaltyColor{1, 0, 0, 1};
    engine::Color _rewardColor{0, 1, 0, 1};

    static void Describe(engine::TypeBuilder<ComfortPointMessage>& type);

protected:
    void OnHidden() override;
    void OnDestroy() override;

private:
    void ShowFirst();

    std::vector<Message> queue;
    bool showing = false;
};

/// A white flash over the match: shown, it hides again at once, and its two transitions make the flash.
class WhiteFlashHUD : public Velmoran::UI::HudWindow {
public:
    static void Describe(engine::TypeBuilder<WhiteFlashHUD>& type);

protected:
    void OnShown() override;
};

} // namespace holdvane
