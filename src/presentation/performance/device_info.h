#pragma once

#include <string_view>

namespace holdvane {

/// What kind of machine the game runs on. The game is built for a desktop, which counts as neither mobile nor strong:
/// it takes the phone's rows and thresholds, so that it plays as the phone build does.
struct DeviceInfo {
    static constexpr bool IsEditor = false;
    static constexpr bool IsMobile = false;
    static constexpr bool IsAndroid = true; ///< the flags follow the phone target that the content is tuned for
    static constexpr bool IsIOS = false;
    static constexpr bool IsWebGL = false;
    static constexpr bool IsWebGLMobile = false;
    static constexpr bool IsStandalone = false;
    static constexpr bool IsXBox = false;
    static constexpr bool IsLinux = false;
    static constexpr bool IsStrong = IsStandalone || IsXBox;

    /// The machine's memory, in megabytes.
    static int SystemMemorySize();
    /// Logical processors, at least 1.
    static int ProcessorCount();
    /// Whether the graphics device of that name draws on the processors, as a software renderer does.
    static bool IsSoftwareRenderer(std::string_view rendererName);
};

} // namespace holdvane
