#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

enum class GameplayType : std::int32_t { Singleplayer = 0, Multiplayer = 1 };

namespace detail {
/// How a setting's value is stored: an enumeration as its number, which every data container can hold.
template <class T, bool = std::is_enum_v<T>>
struct StoredForm {
    using Type = T;
    using Read = const T&;
};
template <class T>
struct StoredForm<T, true> {
    using Type = std::underlying_type_t<T>;
    using Read = T;
};
} // namespace detail

/// One value of the next match, kept among the player's data under its key, so that a start after a quit finds it
/// again. It reads and writes the data service's property of that key itself, which is created on first use; with
/// no data service running it keeps the value in memory. The change event holds its subscribers across restarts of
/// the framework, and tells also when a restart brings another value.
template <class T>
class GameplaySetting : public engine::Tracked {
public:
    using Stored = typename detail::StoredForm<T>::Type;
    using Hook = void (*)(const T&);

    GameplaySetting(std::string_view key, T defaultValue, Hook changed = nullptr)
        : key(key), defaultValue(static_cast<Stored>(defaultValue)), memory(static_cast<Stored>(defaultValue)),
          changed(changed) {}
    GameplaySetting(const GameplaySetting&) = delete;
    GameplaySetting& operator=(const GameplaySetting&) = delete;

    typename detail::StoredForm<T>::Read Value() const {
        if constexpr (std::is_enum_v<T>)
            return static_cast<T>(Source().Value());
        else
            return Source().Value();
    }
    void SetValue(T value) { Source().SetValue(static_cast<Stored>(std::move(value))); }
    std::string ToString() const { return Source().ToString(); }
    /// The observable value that holds it now: the stored property while the data service runs.
    Velmoran::SmartProperty<Stored>& Source() const;
    const std::string& Key() const { return key; }

    /// With the new value, after every real change.
    engine::Event<T> ValueChanged;

private:
    friend class GameplaySettings;

    /// Takes the data service's property (or the memory) as the holder: true when its value differs from the one
    /// held before.
    bool Attach();
    void Forward(const Stored& value);

    std::string key;
    Stored defaultValue;
    mutable Velmoran::SmartProperty<Stored> memory;
    Hook changed;
    std::shared_ptr<Velmoran::SmartProperty<Stored>> stored;
    Velmoran::SmartProperty<Stored>* source = nullptr;
};

/// What the next match is: its level group and level, scenery, difficulty, vehicle and whether it is played through
/// the real-time layer. Menus write these and the level loader reads them; they persist with the player's data.
class GameplaySettings {
    /// Logs the new group and copies it into the visual one.
    static void OnLevelGroupChanged(const std::string& group);

public:
    static inline GameplaySetting<std::string> LevelGroup{"levelGroup", "Single_Race", &OnLevelGroupChanged};
    /// The group whose look the loading screen shows, which a free drive sets apart from its rules' group. Each
    /// change of the level group is copied into it.
    static inline GameplaySetting<std::string> VisualLevelGroup{"visualLevelGroup", "Single_Race"};
    static inline GameplaySetting<std::string> LevelName{"levelName", ""};
    static inline GameplaySetting<std::string> SceneryName{"sceneryName", ""};
    static inline GameplaySetting<std::string> Difficulty{"gameplayDifficulty", "Normal"};
    static inline GameplaySetting<std::string> VehicleType{"vehicleType", ""};
    static inline GameplaySetting<holdvane::GameplayType> GameplayType{"gameplayType",
                                                                       holdvane::GameplayType::Singleplayer};

    /// A level's name with every `prefix` taken out: "level07" shows as "07".
    static std::string LevelNameWithout(std::string name, std::string_view prefix = "level");
    /// The number of a level named `prefix` and a number ("level12" is 12); 0 when what is left is no number.
    static int LevelNumber(std::string name, std::string_view prefix = "level");

private:
    template <class T>
    friend class GameplaySetting;

    /// Binds all seven, in the order their properties are created, whenever the data service is another one than
    /// at the last binding or dropped one of their properties.
    static void BindIfNeeded();
};

extern template class GameplaySetting<std::string>;
extern template class GameplaySetting<GameplayType>;

void Describe(engine::TypeBuilder<GameplayType>& type);

} // namespace holdvane
