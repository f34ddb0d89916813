/*
 * Ties the settings of the next match to the player's data service and moves them over when that
 * service changes. Nothing has to be called at start-up: each read or write goes through `Source`,
 * which first checks the binding shared by all settings. A change in the current holder reaches
 * `Forward`, which runs the setting's hook and then its subscribers.
 */
#include "match/gameplay_settings.h"

#include "data/service/data_service_interface.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/core_initializer.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <array>

namespace holdvane {
namespace {

/// The data service that the settings were last bound to, as a token that also tells a new framework set up from
/// nothing (whose registry of properties starts empty) from a restart of the same one.
struct Binding {
    engine::LifeToken service;
    engine::LifeToken framework;
    // Starts true, so that the first access binds even when no data service runs and both tokens
    // are still empty.
    bool dirty = true;
    // True while the holders are being swapped: a setting read in that time uses what it has and
    // does not start a second binding.
    bool binding = false;
    engine::Tracked owner;
};

Binding& Bound() {
    static Binding binding;
    return binding;
}

bool IsSettingKey(const std::string& key) {
    // `GameplayType` is compared separately, as it is a setting of another template type and
    // cannot stand in this array.
    static const std::array<const GameplaySetting<std::string>*, 6> texts = {
        &GameplaySettings::VisualLevelGroup, &GameplaySettings::LevelGroup,  &GameplaySettings::LevelName,
        &GameplaySettings::SceneryName,      &GameplaySettings::VehicleType, &GameplaySettings::Difficulty};
    return key == GameplaySettings::GameplayType.Key() ||
           std::any_of(texts.begin(), texts.end(), [&](const auto* setting) { return setting->Key() == key; });
}

} // namespace

template <class T>
Velmoran::SmartProperty<typename GameplaySetting<T>::Stored>& GameplaySetting<T>::Source() const {
    GameplaySettings::BindIfNeeded();
    // `source` is still null when a setting is read before its own turn in the first binding; the
    // memory, which holds the default, answers then.
    return source ? *source : memory;
}

template <class T>
bool GameplaySetting<T>::Attach() {
    Velmoran::SmartProperty<Stored>& previous = source ? *source : memory;
    // Copied, not referenced, because the assignment to `stored` below can release the property it
    // came from.
    const Stored before = previous.Value();
    previous.ValueChanged.RemoveAll(this);
    std::shared_ptr<Velmoran::SmartProperty<Stored>> next;
    if (const auto& data = Velmoran::Core::Data) {
        next = data->GetProperty<Stored>(key, defaultValue, data->CloudOrDefaultContainer());
        if (!next)
            Velmoran::Log::ErrorFormat("The setting '{0}' cannot be kept with the player's data; it holds its value "
                                       "only until the game quits.",
                                       key);
    }
    // Falling back to memory carries the last known value over, so losing the service does not
    // reset the setting.
    if (!next)
        memory.Update(before);
    stored = std::move(next);
    source = stored ? stored.get() : &memory;
    source->ValueChanged.Add(this, &GameplaySetting::Forward);
    return !Velmoran::detail::SameValue(before, source->Value());
}

template <class T>
void GameplaySetting<T>::Forward(const Stored& value) {
    // The hook runs before the subscribers. For the level group this means that whoever hears of a
    // new group already finds it in `VisualLevelGroup`.
    const T changedTo = static_cast<T>(value);
    if (changed)
        changed(changedTo);
    if (ValueChanged.HasHandlers())
        ValueChanged.Raise(changedTo);
}

// The header declares these two as extern, and the member bodies are only here, so a setting of a
// further type needs a line in both places.
template class GameplaySetting<std::string>;
template class GameplaySetting<GameplayType>;

void GameplaySettings::BindIfNeeded() {
    Binding& bound = Bound();
    const auto& data = Velmoran::Core::Data;
    const engine::LifeToken service = data ? engine::LifeOf(*data) : engine::LifeToken{};
    const engine::LifeToken framework = data ? Velmoran::Core::Initializer().Life() : engine::LifeToken{};
    if (bound.binding || (!bound.dirty && service == bound.service && framework == bound.framework))
        return;
    bound.binding = true;
    // Subscribes only to a service not seen at the last binding; a rebinding for another reason
    // would otherwise add the handler again.
    if (data && !(service == bound.service))
        data->PropertyRemoved.Add(&bound.owner, [](const std::string& key) {
            if (IsSettingKey(key))
                Bound().dirty = true;
        });
    bound.service = service;
    bound.framework = framework;
    // Cleared before the holders are taken, so that a property removed meanwhile marks the binding
    // again and the next access repeats it.
    bound.dirty = false;
    // Every holder is taken first, so that whoever hears of a changed value reads the new holders of the others.
    const bool visualGroup = VisualLevelGroup.Attach();
    const bool group = LevelGroup.Attach();
    const bool level = LevelName.Attach();
    const bool scenery = SceneryName.Attach();
    const bool vehicle = VehicleType.Attach();
    const bool difficulty = Difficulty.Attach();
    const bool type = GameplayType.Attach();
    bound.binding = false;
    // Raises the event directly and skips the hook: a level group restored from the data must not
    // overwrite the visual group restored beside it, which a free drive may have set apart.
    const auto tell = [](bool differs, auto& setting) {
        if (differs && setting.ValueChanged.HasHandlers())
            setting.ValueChanged.Raise(setting.Value());
    };
    tell(visualGroup, VisualLevelGroup);
    tell(group, LevelGroup);
    tell(level, LevelName);
    tell(scenery, SceneryName);
    tell(vehicle, VehicleType);
    tell(difficulty, Difficulty);
    tell(type, GameplayType);
}

void GameplaySettings::OnLevelGroupChanged(const std::string& group) {
    Velmoran::Log::Error("OnLevelGroupChanged " + group);
    VisualLevelGroup.SetValue(group);
}

std::string GameplaySettings::LevelNameWithout(std::string name, std::string_view prefix) {
    // An empty prefix is found at position 0 each time and would keep the loop running for ever.
    // The search restarts from the front after each cut, so "lelevelvel7" first becomes "level7"
    // and then "7".
    if (!prefix.empty())
        for (std::size_t at; (at = name.find(prefix)) != std::string::npos;)
            name.erase(at, prefix.size());
    return name;
}

int GameplaySettings::LevelNumber(std::string name, std::string_view prefix) {
    // A result of 0 can mean either a level numbered 0 or a name without a number.
    return engine::ParseInt(LevelNameWithout(std::move(name), prefix)).value_or(0);
}

void Describe(engine::TypeBuilder<GameplayType>& type) {
    type.Name("Holdvane.GameplayType");
    type.Value("Singleplayer", GameplayType::Singleplayer).Value("Multiplayer", GameplayType::Multiplayer);
}

} // namespace holdvane
