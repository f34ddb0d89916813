#pragma once

#include "engine/core/event.h"
#include "ui/core/window.h"

#include <cstdint>

namespace holdvane {

/// The garage's upgrade screen. Its current view (the car, its wheels or its hubs) is kept for the whole class, since
/// the garage car, the car list and the carousels follow it.
class CarUpgradeUI : public Velmoran::UI::HudWindow {
public:
    enum class View : std::int32_t { CarView = 0, WheelsView = 1, WheelHubsView = 2 };

    static View CurrentView() { return currentView; }
    static View PreviousView() { return previousView; }

    static inline engine::Event<View> ViewChanged;
    static inline engine::Event<> OnCarView;
    static inline engine::Event<> OnWheelView;

    static void Describe(engine::TypeBuilder<CarUpgradeUI>& type);

private:
    static inline View currentView = View::CarView;
    static inline View previousView = View::CarView;
};

} // namespace holdvane
