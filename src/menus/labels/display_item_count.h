#pragma once

#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class RectTransform;
class Text;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace holdvane {
template <class T>
class GameplaySetting;
}

namespace holdvane {

enum class GameModeType;
class PlayerEntity;

/// A number in a label that counts to each new value and pulses as it changes: larger for a rise, smaller
/// otherwise. Both animations run on unscaled time, so they also play while the game is paused. Numbers are written
/// with the active language's digit grouping ("12,345" in English).
class DisplayItemCount : public engine::Component {
public:
    std::int32_t Count() const { return count; }
    /// Animates from the shown value while the label is live and `animate` is on; always stores the value.
    void SetCount(std::int32_t value);

    engine::Ref<Velmoran::UI::Label> label;
    bool animate = true;
    float baseAnimationtime = 0.5f; ///< s, the count and the whole pulse
    float scaleFactor = 1.25f;      ///< pulse of a rise; its inverse for any other change
    /// A text key whose one parameter receives the number; empty writes the number alone.
    std::string displayFormat;

    static constexpr float RiseTime = 0.15f; ///< s

    static void Describe(engine::TypeBuilder<DisplayItemCount>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Write(std::int32_t value);
    engine::Routine Pulse(engine::Vector3 from, engine::Vector3 to, float holdTime);
    engine::Routine CountTo(std::int32_t from, std::int32_t to);

    std::int32_t count = 0;
    engine::Vector3 baseTextScale{1};
    engine::Ref<engine::RectTransform> layoutGroup;
};

/// Shows the player's balance of one currency (the store's default one when `currencyID` is empty).
class DisplayCurrencyCount : public engine::Component {
public:
    void SetFont();

    engine::Ref<DisplayItemCount> countDisplay;
    std::string currencyID;

    static void Describe(engine::TypeBuilder<DisplayCurrencyCount>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

/// Shows a whole-number remote parameter, 0 when it is none.
class DisplayRemoteParamInt : public engine::Component {
public:
    void SetFont();

    engine::Ref<DisplayItemCount> countDisplay;
    std::string paramName;

    static void Describe(engine::TypeBuilder<DisplayRemoteParamInt>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

enum class DisplayPropertyTypes : std::int32_t {
    LevelName = 0,
    LevelGroup = 1,
    Scenery = 2,
    Difficulty = 3,
    VehicleType = 4
};

/// Shows one setting of the next match as plain text, following its changes.
class DisplayPropertyValue : public engine::Component {
public:
    void SetFont();

    DisplayPropertyTypes propertyType = DisplayPropertyTypes::LevelName;
    engine::Ref<Velmoran::UI::Label> label;

    static void Describe(engine::TypeBuilder<DisplayPropertyValue>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    GameplaySetting<std::string>* instance = nullptr;
};

/// Writes a fixed number once, with digit grouping.
class DisplayFormatedNumber : public engine::Component {
public:
    engine::Ref<Velmoran::UI::Label> label;
    bool asParameter = false;
    std::int32_t number = 0;
    std::string format = "n0";

    static void Describe(engine::TypeBuilder<DisplayFormatedNumber>& type);

protected:
    void OnCreate() override;
};

/// Counts down to the stored date-time `endTimePropertyKey` as "H:mm:ss"; whole days are not shown, and after the
/// end the label keeps its last text.
class DisplayTimeLeftFromProperty : public engine::Component {
public:
    /// Seconds left as the label writes them: hours of the day without a leading zero, minutes and seconds with two.
    static std::string FormatTimeLeft(std::int64_t seconds);

    std::string endTimePropertyKey;
    engine::Ref<Velmoran::UI::Label> timeLabel;
    bool asParameter = false;

    static void Describe(engine::TypeBuilder<DisplayTimeLeftFromProperty>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<engine::DateTime>> endOfferTime;
};

/// The cars still needed to open a game mode, following every unlocked car.
class DisplayGameModeCarRequiredText : public engine::Component {
public:
    void Refresh();

    GameModeType type{};
    engine::Ref<Velmoran::UI::Label> label;

    static void Describe(engine::TypeBuilder<DisplayGameModeCarRequiredText>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
};

/// The local player's place in the match as "#1", following the live placement.
class CurrentPlacementText : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    static void Describe(engine::TypeBuilder<CurrentPlacementText>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlacementChanged(PlayerEntity& entity, int index);
    void Show(const PlayerEntity& entity);
};

void Describe(engine::TypeBuilder<DisplayPropertyTypes>& type);

} // namespace holdvane
