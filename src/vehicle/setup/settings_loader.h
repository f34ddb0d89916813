#pragma once

#include "engine/scene/component.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class Car;
class CarDynamics;

/// Applies one setup text to one car: a `Setup` is put on the car for the load and taken off again at once, also
/// when the load fails.
class KestravaSettingsProcessor {
public:
    struct CarSetting {
        std::string settingName;
    };

    /// False when the text was empty or could not be read to its end.
    bool LoadSetting(std::string_view data, CarDynamics& carDynamics);

    /// Where the editor keeps the texts; applying a text reads neither.
    std::string defaultSettingsPath = "Assets/CarSettings/";
    std::vector<CarSetting> settings;
};

/// Applies setup texts to the scene's car and to the match's trailer, and can fetch both from a web folder to apply
/// later. Its cache and car survive scene changes until replaced. One loader in a scene runs the downloads.
class SettingsLoader : public engine::Component {
public:
    /// Nothing for an empty car text; otherwise as `LoadFromData`.
    static void LoadCar(std::string_view carData, std::optional<std::string_view> trailerData);
    /// Applies the car text to the car, and the trailer text, when there is one, to the match's trailer.
    static void LoadFromData(std::string_view carData, std::optional<std::string_view> trailerData);
    /// Applies the texts fetched last, unless none were fetched or a reload is asked for.
    static void LoadFetchedCar(std::string_view name, bool forceSettingsReload);
    /// Fetches "<name>.txt", and "<name>_trailer.txt" in a match with a trailer, from `levelURL` and keeps them for
    /// `LoadFetchedCar(name, false)`. `downloaded` hears nothing on success, or the text to show when the car's text is
    /// not there. Needs a loader in the scene; without one it answers at once that the text is not there.
    static void LoadCarWWW(std::string name, std::function<void(std::optional<std::string>)> downloaded);
    static std::string GetTrailerFileName(std::string_view name) { return std::string(name).append(trailerAppendix); }
    /// The scene's car, found on first use; null when there is none.
    static engine::Ref<holdvane::Car> Car();

    static inline std::optional<std::string> settingsData;
    static inline std::optional<std::string> settingsDataTrailer;
    static inline constexpr std::string_view trailerAppendix = "_trailer";
    static inline std::string levelURL = "https://content.holdvane.games/VeRivevod/CarSettings/";

    static void Describe(engine::TypeBuilder<SettingsLoader>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine LoadCarSettingsWWW(std::string carName, std::function<void(std::optional<std::string>)> downloaded);

    static inline engine::Ref<SettingsLoader> instance;
    static inline engine::Ref<holdvane::Car> car;
};

} // namespace holdvane
