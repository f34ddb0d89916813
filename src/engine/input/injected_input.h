#pragma once

#include "engine/input/keys.h"
#include "engine/math/vector.h"

#include <string>
#include <string_view>

namespace engine {

/// Input made by the program as if a person gave it: for scenarios, tests and tools. Each call queues one event, and
/// the input system takes the queue in at the start of the next frame, in order, after what the window delivered,
/// so a press and a release queued together make one frame's press and the next frame's release.
///
/// Positions are in pixels of the window, from its bottom left corner, y up, as everywhere in input and canvas.
/// These work with or without a window, and without SDL.
///
///     InjectedInput::Key(Key::Enter, true);
///     InjectedInput::Touch(0, TouchPhase::Began, {200, 100});
///     const int pad = InjectedInput::AddPad(PadFamily::Playstation);
///     InjectedInput::PadButton(pad, PadButton::South, true);
///     InjectedInput::PadAxis(pad, PadAxis::LeftX, -1);
class InjectedInput {
public:
    static void Key(engine::Key key, bool down);
    /// UTF-8, as typed into a text field.
    static void Text(std::string_view utf8);

    static void PointerMove(Vector2 position);
    /// Moves there first.
    static void PointerButton(Vector2 position, MouseButton button, bool down);
    /// Wheel steps, y away from the user.
    static void Scroll(Vector2 steps);
    /// Down and up at one place, in two frames.
    static void Click(Vector2 position);

    /// `finger` is the caller's own number for one finger: Began starts it, Moved moves it, Ended lifts it.
    static void Touch(int finger, TouchPhase phase, Vector2 position);

    /// A pad that the program holds, of that family; gives its device id. Players may join with it.
    static int AddPad(PadFamily family = PadFamily::Xbox, std::string name = {});
    /// Disconnects it, as pulling the cable does.
    static void RemovePad(int deviceId);
    /// Connects a removed pad again: its players regain it.
    static void ReconnectPad(int deviceId);
    static void PadButton(int deviceId, engine::PadButton button, bool down);
    /// Sticks -1 to 1, y up; triggers 0 to 1.
    static void PadAxis(int deviceId, engine::PadAxis axis, float value);

    /// In g.
    static void Acceleration(Vector3 acceleration);
    /// A gyroscope's reading, radians per second; the gyroscope counts as present from then on.
    static void RotationRate(Vector3 rate);

    /// As the window's close button does.
    static void CloseWindow();
    /// As minimising the window, or sending the app to the background, does.
    static void Minimise(bool minimised);
    static void Focus(bool focused);
};

} // namespace engine
