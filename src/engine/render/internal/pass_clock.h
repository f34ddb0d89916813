#pragma once

// Where a drawn frame's processor time goes, pass by pass, for finding what to make cheaper on a software renderer.

namespace engine::detail {

/// With HOLDVANE_PASS_TIMES=N in the environment, the device is waited for at the end of every pass of a drawn frame,
/// and the processor time since the last mark is put down to that pass: the software renderer's own threads' and the
/// main thread's apart. Every N frames the log gets one line of each pass's milliseconds a frame. Waiting for the
/// device after each pass takes away the overlap of the main thread with the renderer's threads, so frames come
/// slower while it is on; the processor time of each pass stays its own. Off, each mark costs a test of one flag.
class PassClock {
public:
    static bool On() { return frames > 0; }
    /// The work since the last mark was the named pass's; a name that lives as long as the program.
    static void Mark(const char* pass) {
        if (On())
            Record(pass);
    }
    /// A frame has been shown: the main thread's work until the next mark is "the rest of the frame".
    static void FrameShown() {
        if (On())
            Shown();
    }

private:
    static void Record(const char* pass);
    static void Shown();
    static int frames;
};

} // namespace engine::detail
