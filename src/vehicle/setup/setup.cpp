/*
 * Reads a setup text of `key=value` lines under `[section]` headers and writes the values into the
 * car's components. LoadSetup stores the text, looks the components up and runs one loader per
 * group of settings. The loaders read through a `Key` bound to a section, which asks LoadValue and
 * FindValue for the raw text and converts it. A key that is not found leaves its target alone. A
 * value that cannot be converted throws a FormatError, which ends the load with a message and a
 * false result; values written before it stay.
 */
#include "vehicle/setup/setup.h"

#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/aids/arcader.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/control/force_feedback.h"
#include "vehicle/control/mouse_car_controller.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/dynamics/wing.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace holdvane {

namespace {

/// The forward gears whose ratios a setup can give.
constexpr std::size_t MaxGears = 20;

/// The engine speeds a setup can give: the drivetrain scans its curves one rpm at a time from idle to the red line
/// as the car starts, so a red line far past any engine's, or one that is no number, would hold the game there.
constexpr float MaxEngineRPM = 50000;

/// A value that does not read as its kind: the load stops there.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The cast matters because `std::isalnum` is undefined for negative values, which a plain char can
// hold for bytes above 127.
bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// The first place of `word` in `text` with no letter, digit or "_" on either side; npos when there is none.
std::size_t FindWord(std::string_view text, std::string_view word) {
    // An empty word would match at the first place tried.
    if (word.empty())
        return std::string_view::npos;
    // A rejected hit moves the search on by one character. Looking for "drag" in
    // "dragArea=1\ndrag=2" rejects place 0, because "A" follows, and returns place 11.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        // The test for the end of the text comes first, so the character after the word is read
        // only when there is one.
        const bool endsWord = end == text.size() || !IsWordCharacter(text[end]);
        if (startsWord && endsWord)
            return at;
    }
    return std::string_view::npos;
}

// The result is a view into the argument, so it is valid only as long as the caller's text is.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Being marked as never returning lets the readers below end with this call instead of a return
// value.
[[noreturn]] void Refuse(std::string_view key, std::string_view value, std::string_view kind) {
    throw FormatError("\"" + std::string(key) + "\" is not " + std::string(kind) + ": \"" + std::string(value) + "\"");
}

// Values arrive with the blanks around them, and with the "\r" of a Windows line end, so they are
// trimmed before parsing.
float ReadFloat(std::string_view key, std::string_view value) {
    if (const std::optional<float> number = engine::ParseFloat(Trim(value)))
        return *number;
    Refuse(key, value, "a number");
}

/// `number`, read from `value`, unless it lies outside `low` to `high` or is no number: then the load stops there.
float CheckRange(std::string_view key, std::string_view value, float number, float low, float high,
                 std::string_view kind) {
    // Written as a negated "inside" test so that NaN is refused too: each comparison with NaN is
    // false, which makes the whole condition true.
    if (!(number >= low && number <= high))
        Refuse(key, value, kind);
    return number;
}

// Both ends are allowed: 0 and 50000 pass, 50001 stops the load.
float CheckEngineSpeed(std::string_view key, std::string_view value, float rpm) {
    return CheckRange(key, value, rpm, 0, MaxEngineRPM, "an engine speed from 0 to 50000 rpm");
}

int ReadInt(std::string_view key, std::string_view value) {
    if (const std::optional<std::int32_t> number = engine::ParseInt(Trim(value)))
        return *number;
    Refuse(key, value, "a whole number");
}

// Letter case is ignored, so "True" and "FALSE" are read; words such as "yes" or "1" are refused.
bool ReadBool(std::string_view key, std::string_view value) {
    const std::string word = Lower(Trim(value));
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    Refuse(key, value, "true or false");
}

// Takes three numbers with or without brackets: "(0, -0.2, 0.1)" loses its brackets first, then
// splits at the commas into 0, -0.2 and 0.1.
engine::Vector3 ReadVector(std::string_view key, std::string_view value) {
    std::string bare;
    for (const char c : value)
        if (c != '(' && c != ')')
            bare += c;
    std::array<float, 3> parts{};
    std::string_view rest = bare;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t comma = rest.find(',');
        // The first two parts must end in a comma. The last need not, so a missing comma is an
        // error only before it.
        if (comma == std::string_view::npos && i < parts.size() - 1)
            Refuse(key, value, "three numbers");
        // With no comma left, `substr(0, npos)` takes all that remains.
        parts[i] = ReadFloat(key, rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return {parts[0], parts[1], parts[2]};
}

/// Where a lookup reads: the value of one key of one section.
struct Key {
    Setup& setup;
    // Only a view, so the section name must outlive the key. The loaders therefore build composed
    // names in a local string first instead of passing a temporary.
    std::string_view section;

    std::optional<std::string> Text(std::string_view key) const {
        std::string value = setup.LoadValue(key, section);
        // A missing key and an empty value look the same from here on: both mean "keep what the
        // car has".
        if (value.empty())
            return std::nullopt;
        return value;
    }
    void Float(std::string_view key, float& target) const {
        // The conversion throws before the assignment, so an unreadable value never changes the
        // target.
        if (const auto value = Text(key))
            target = ReadFloat(key, *value);
    }
    // For targets that are set through a function. The setter runs only when the key has a value,
    // so an absent key does not trigger its side effects.
    template <class Setter>
    void Float(std::string_view key, Setter&& set) const {
        if (const auto value = Text(key))
            set(ReadFloat(key, *value));
    }
    void Int(std::string_view key, int& target) const {
        if (const auto value = Text(key))
            target = ReadInt(key, *value);
    }
    void Bool(std::string_view key, bool& target) const {
        if (const auto value = Text(key))
            target = ReadBool(key, *value);
    }
    template <class Setter>
    void Vector(std::string_view key, Setter&& set) const {
        if (const auto value = Text(key))
            set(ReadVector(key, *value));
    }
    /// Checks a key that the car has nothing to take it.
    void CheckFloat(std::string_view key) const {
        // The number is dropped, but text that is no number still stops the load.
        Float(key, [](float) {});
    }
    void CheckBool(std::string_view key) const {
        // The target is a throwaway; only the conversion's refusal counts.
        bool ignored = false;
        Bool(key, ignored);
    }
};

/// The axles as the texts name them: front, rear, then "otherAxle1" onwards.
std::vector<std::pair<std::string, Axle*>> NamedAxles(Axles& axles) {
    // The pointers lead into `axles` itself, so writes through them reach the car. They hold only
    // while `otherAxles` is not resized.
    std::vector<std::pair<std::string, Axle*>> named{{"frontAxle", &axles.frontAxle}, {"rearAxle", &axles.rearAxle}};
    // Numbering starts at 1 in the texts: index 0 is "otherAxle1".
    for (std::size_t i = 0; i < axles.otherAxles.size(); ++i)
        named.emplace_back("otherAxle" + std::to_string(i + 1), &axles.otherAxles[i]);
    return named;
}

std::optional<Tires> TireTypeNamed(std::string_view name) {
    // The position in this list becomes the enum value, so its order must follow `Tires`.
    // "supersport_front", for instance, stands at 2 and is returned as the enumerator with value
    // 2.
    static constexpr std::array<std::string_view, 12> names{
        "competition_front", "competition_rear", "supersport_front", "supersport_rear", "sport_front", "sport_rear",
        "touring_front",     "touring_rear",     "offroad_front",    "offroad_rear",    "truck_front", "truck_rear"};
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return static_cast<Tires>(found - names.begin());
}

// The bare pointer keeps nothing alive and does not notice a removed component, which is why the
// pointers are looked up again for each load.
template <class T>
T* Raw(const engine::Ref<T>& ref) {
    return ref.Get();
}

} // namespace

void Setup::OnCreate() {
    // Stays set until a LoadSetup has run to its end.
    loadingSetup = true;
    SetComponent();
}

// Looks up what the loaders write to. A component the car lacks leaves a null pointer, and the
// loaders test for that before they use it.
void Setup::SetComponent() {
    drivetrain = Raw(GetComponent<Drivetrain>());
    cardynamics = Raw(GetComponent<CarDynamics>());
    forceFeedback = Raw(GetComponent<ForceFeedback>());
    arcader = Raw(GetComponent<Arcader>());
    aerodynamicResistance = Raw(GetComponent<AerodynamicResistance>());
    axles = Raw(GetComponent<Axles>());
    axisCarController = Raw(GetComponent<AxisCarController>());
    mouseCarController = Raw(GetComponent<MouseCarController>());
    mobileCarController = Raw(GetComponent<MobileCarController>());
    externalCarController = Raw(GetComponent<CarController>());
    // This method runs more than once per load, so without clearing the lists each tank and wing
    // would be listed again.
    fuelTanks.clear();
    for (const engine::Ref<FuelTank>& tank : GetComponentsInChildren<FuelTank>(engine::Inactive::Include))
        fuelTanks.push_back(tank.Get());
    // The order of this list gives the wings their numbers in the text: the first one found reads
    // "[wing1]". The tanks above are numbered the same way.
    wings.clear();
    for (const engine::Ref<Wing>& wing : GetComponentsInChildren<Wing>(engine::Inactive::Include))
        wings.push_back(wing.Get());
}

// Also leaves the raw text in the member `value`, which therefore holds the result of the latest
// lookup, empty when nothing was found.
std::string Setup::LoadValue(std::string_view parameter, std::string_view section) {
    value = FindValue(parameter, section);
    return value;
}

// Returns the raw text after the "=" on the key's line, or an empty string. For "weight=1200 # kg"
// under "[body]" the line is cut at the "#", and "1200 " comes back with its trailing blank.
std::string Setup::FindValue(std::string_view parameter, std::string_view section) const {
    const std::string header = "[" + std::string(section) + "]";
    // The closing bracket is part of the search, so "[brakes]" is not mistaken for
    // "[brakes-frontAxle]".
    const std::size_t sectionStart = setupFileText.find(header);
    if (sectionStart == std::string::npos)
        return {};
    // The search runs on past the next header to the end of the text.
    const std::string_view rest = std::string_view(setupFileText).substr(sectionStart);
    // Whole words only, so "gear-ratio-1" does not stop at "gear-ratio-10".
    const std::size_t key = FindWord(rest, parameter);
    if (key == std::string_view::npos)
        return {};
    std::size_t lineEnd = rest.find('\n', key);
    if (lineEnd == std::string_view::npos)
        lineEnd = rest.size();
    // When there is no "#", `find` gives npos, the largest value there is, so the comparison fails
    // and the line end stands.
    if (const std::size_t comment = rest.find('#', key); comment < lineEnd)
        lineEnd = comment;
    // A "#" in the two characters before the key comments it out.
    const std::size_t start = key >= 2 ? key - 2 : 0;
    // Begins up to two characters before the key, so for "# weight=1200" the piece holds the "#"
    // and the key counts as absent.
    const std::string_view piece = rest.substr(start, lineEnd - start);
    if (piece.find('#') != std::string_view::npos)
        return {};
    // Without an "=" the piece comes back whole, key name included, and a number reader then
    // refuses it.
    const std::size_t equals = piece.find('=');
    return std::string(equals == std::string_view::npos ? piece : piece.substr(equals + 1));
}

bool Setup::LoadSetup(std::string_view data) {
    loadingSetup = true;
    // The result is judged by whether a message was written, so one left from an earlier load
    // would make this load fail.
    message.clear();
    if (data.empty()) {
        // An empty text changes nothing on the car, but it does count as a failed load.
        message = "(file data empty)";
    } else {
        // Copied because `data` is only a view, and the lookups read this member. It must be set
        // before the first loader runs.
        setupFileText = std::string(data);
        SetComponent();
        // Guards the loaders that act even when no key is found: LoadEngine throws the old torque
        // curve away, and LoadJoint adds a joint to a car that has none.
        const auto occurs = [&](std::string_view header) { return data.find(header) != std::string_view::npos; };
        try {
            if (occurs("[body]"))
                LoadBody();
            if (occurs("[engine]"))
                LoadEngine();
            if (occurs("[transmission]"))
                LoadTransmission();
            // From here on several loaders run without a guard, since they build a section name
            // per axle, wheel, wing or tank, and a section that is not there yields no values.
            LoadSuspensions();
            LoadBrakes();
            LoadTires();
            LoadWheels();
            LoadWings();
            if (occurs("[controllerType]"))
                LoadControllerType();
            // Has to follow the controller type, which may change the controllers on the car.
            LoadControllers();
            if (occurs("[arcader]"))
                LoadArcader();
            LoadFuelTanks();
            if (occurs("[forcefeedback]"))
                LoadForceFeedback();
            if (occurs("[joint]"))
                LoadJoint();
        } catch (const FormatError& error) {
            // The first bad value ends the load, so the groups after it are not read at all. Other
            // kinds of exception pass through to the caller.
            message = error.what();
        }
    }
    if (!message.empty())
        engine::LogError("Kestrava: error during setup loading {}", message);
    loadingSetup = false;
    return message.empty();
}

void Setup::LoadBody() {
    const Key key{*this, "body"};
    // The body that the dynamics hold comes first; the object's own is looked up only for a car
    // without dynamics.
    engine::Rigidbody* body = cardynamics ? cardynamics->body : Raw(GetComponent<engine::Rigidbody>());
    if (body) {
        key.Float("weight", [&](float mass) { body->SetMass(mass); });
        key.Float("drag", [&](float drag) { body->SetDrag(drag); });
        key.Float("angularDrag", [&](float drag) { body->SetAngularDrag(drag); });
    }
    if (cardynamics) {
        // The front's share of the weight: the rear takes the rest, so past 0 to 1 one axle would weigh below nothing.
        if (const auto value = key.Text("weightRepartition"))
            cardynamics->frontRearWeightRepartition = CheckRange(
                "weightRepartition", *value, ReadFloat("weightRepartition", *value), 0, 1, "a share from 0 to 1");
        // Goes through the setter of the dynamics, not straight to the rigid body.
        key.Vector("centerOfMass", [&](const engine::Vector3& point) { cardynamics->SetCenterOfMass(point); });
        key.Float("inertiaFactor", cardynamics->inertiaFactor);
    }
    if (aerodynamicResistance) {
        key.Float("dragCoefficent", aerodynamicResistance->Cx);
        key.Float("dragArea", aerodynamicResistance->Area);
    }
}

void Setup::LoadEngine() {
    if (!drivetrain)
        return;
    // The old curve is dropped first, so a text without a table falls back to the power and torque
    // figures below.
    drivetrain->engineTorqueFromFile = false;
    drivetrain->torqueRPMValues.clear();
    const Key key{*this, "engine"};
    // The speed limits are read before the torque curve, because the curve fills in `maxRPM` only
    // when it is still 0 by then.
    for (const auto& [name, target] : {std::pair{"minRPM", &drivetrain->minRPM}, {"maxRPM", &drivetrain->maxRPM}})
        if (const auto value = key.Text(name))
            *target = CheckEngineSpeed(name, *value, ReadFloat(name, *value));
    LoadTorqueCurve();
    // A table takes the place of these four figures; when one was read, they are not even looked
    // up.
    if (!drivetrain->engineTorqueFromFile) {
        key.Float("maxPower", drivetrain->maxPower);
        key.Float("maxPowerRPM", drivetrain->maxPowerRPM);
        key.Float("maxTorque", drivetrain->maxTorque);
        key.Float("maxTorqueRPM", drivetrain->maxTorqueRPM);
    }
    key.Bool("canStall", drivetrain->canStall);
    key.Bool("revLimiter", drivetrain->revLimiter);
    key.Float("revLimiterTime", drivetrain->revLimiterTime);
    key.Float("engineInertia", drivetrain->engineInertia);
    key.Float("engineFrictionFactor", drivetrain->engineFrictionFactor);
    key.Vector("engineOrientation", [&](const engine::Vector3& axis) { drivetrain->engineOrientation = axis; });
    key.Float("fuelConsumptionAtCostantSpeed",
              [&](float litres) { drivetrain->SetFuelConsumptionAtCostantSpeed(litres); });
    key.Float("fuelConsumptionSpeed", [&](float kmh) { drivetrain->SetFuelConsumptionSpeed(kmh); });
}

// Builds the torque table from the whole text, not from one section. The lines
// "torque-curve=1000,150" and "torque-curve=4000,220" become the points (1000, 150) and (4000,
// 220), in the order they are written.
void Setup::LoadTorqueCurve() {
    // Every line that names the key counts, wherever it stands, comment lines included.
    std::string rows;
    std::string_view text = setupFileText;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The last line may have no line break; `end + 1` would then lie past the text, and
        // removing more than there is would be undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.find("torque-curve") == std::string_view::npos)
            continue;
        const std::size_t first = line.find('=');
        std::string_view value;
        if (first != std::string_view::npos) {
            value = line.substr(first + 1);
            // Only the part between the first and the second "=" counts.
            value = value.substr(0, value.find('='));
        }
        // A line without "=" adds an empty row, which the comma test below then refuses.
        rows.append(value);
        rows += '\n';
    }
    // No line names a curve, so the table stays empty and the flag stays false.
    if (rows.empty())
        return;
    // The break after the last row would otherwise read as one more, empty row.
    rows.pop_back();
    std::vector<engine::Vector2> table;
    std::string_view rest = rows;
    // Runs at least once and ends after the row that has no line break behind it.
    for (bool more = true; more;) {
        const std::size_t end = rest.find('\n');
        more = end != std::string_view::npos;
        const std::string_view row = rest.substr(0, end);
        rest = more ? rest.substr(end + 1) : std::string_view{};
        const std::size_t comma = row.find(',');
        if (comma == std::string_view::npos)
            Refuse("torque-curve", row, "an rpm and a torque");
        table.push_back(
            {ReadFloat("torque-curve", row.substr(0, comma)), ReadFloat("torque-curve", row.substr(comma + 1))});
    }
    // With no red line given, it is taken from the last row that still has torque. Rows (1000,
    // 100), (6000, 180), (7000, 0) give 6000. If no row has torque above 0, it stays 0.
    if (drivetrain->maxRPM == 0) {
        const auto peak =
            std::find_if(table.rbegin(), table.rend(), [](const engine::Vector2& row) { return row.y > 0; });
        // The number is turned back into text only so that a refusal can quote it.
        if (peak != table.rend())
            drivetrain->maxRPM = CheckEngineSpeed("torque-curve", engine::FormatNumber(peak->x), peak->x);
    }
    // Handed over only after all rows were read, so one bad row leaves the curve empty rather than
    // half filled.
    drivetrain->torqueRPMValues = std::move(table);
    drivetrain->engineTorqueFromFile = !drivetrain->torqueRPMValues.empty();
}

void Setup::LoadTransmission() {
    if (!drivetrain)
        return;
    const Key key{*this, "transmission"};
    // Only the three everyday layouts can be chosen by name.
    const std::string layout = LoadValue("transmissionType", "transmission");
    // Other names leave the car's present layout without an error.
    if (layout == "RWD")
        drivetrain->transmission = Drivetrain::Transmissions::RWD;
    else if (layout == "FWD")
        drivetrain->transmission = Drivetrain::Transmissions::FWD;
    else if (layout == "AWD")
        drivetrain->transmission = Drivetrain::Transmissions::AWD;
    // Giving a count starts the gearbox afresh: the old ratios all become 0, and those the text
    // does not name stay 0.
    if (const auto gears = key.Text("gears")) {
        // Only twenty forward ratios can be read, and a huge count would not fit in memory.
        const int count = ReadInt("gears", *gears);
        if (count > static_cast<int>(MaxGears))
            Refuse("gears", *gears, "a gear count of at most 20");
        // Two slots are added for reverse and neutral. Five gears make 7 entries: reverse at 0,
        // neutral at 1, gears at 2 to 6. A negative count is treated as 0 and leaves just the two.
        drivetrain->gearRatios.assign(static_cast<std::size_t>(std::max(count, 0)) + 2, 0.f);
    }
    // The length of this list decides which ratio keys are read. With 7 entries "gear-ratio-5" is
    // the last one; gear 6 would need 8. Without a "gears" key the car's own list sets that limit.
    std::vector<float>& ratios = drivetrain->gearRatios;
    if (!ratios.empty())
        key.Float("gear-ratio-r", ratios[0]);
    // Index 1 is neutral: gear k sits at k + 1.
    for (std::size_t gear = 1; gear <= MaxGears; ++gear)
        if (ratios.size() >= gear + 2)
            key.Float("gear-ratio-" + std::to_string(gear), ratios[gear + 1]);
    key.Float("finalDriveRatio", drivetrain->finalDriveRatio);
    key.Float("drivetrainInertia", drivetrain->drivetrainInertia);
    key.Float("differentialLockCoefficient", drivetrain->differentialLockCoefficient);
    key.Bool("shifter", drivetrain->shifter);
    key.Bool("automatic", drivetrain->automatic);
    key.Bool("autoReverse", drivetrain->autoReverse);
    key.Float("shiftDownRPM", drivetrain->shiftDownRPM);
    // A bare "0" means "leave it", as an empty value does; "0.0" does set it.
    if (const auto shiftUp = key.Text("shiftUpRPM"); shiftUp && *shiftUp != "0")
        drivetrain->shiftUpRPM = ReadFloat("shiftUpRPM", *shiftUp);
    key.Float("shiftTime", drivetrain->shiftTime);
    key.Float("clutchMaxTorque", drivetrain->clutchMaxTorque);
    key.Bool("autoClutch", drivetrain->autoClutch);
    key.Float("engageRPM", drivetrain->engageRPM);
    key.Float("disengageRPM", drivetrain->disengageRPM);
}

void Setup::LoadSuspensions() {
    if (!axles)
        return;
    for (auto& [name, axle] : NamedAxles(*axles)) {
        // Gives "suspensions-frontAxle", "suspensions-rearAxle", "suspensions-otherAxle1" and so
        // on.
        const std::string section = "suspensions-" + name;
        const Key key{*this, section};
        key.Float("suspensionTravel", axle->suspensionTravel);
        key.Float("suspensionRate", axle->suspensionRate);
        key.Float("bumpRate", axle->bumpRate);
        key.Float("reboundRate", axle->reboundRate);
        key.Float("fastBumpFactor", axle->fastBumpFactor);
        key.Float("fastReboundFactor", axle->fastReboundFactor);
        key.Float("camber", axle->camber);
        key.Float("antiRollBarRate", axle->antiRollBarRate);
        key.Float("maxSteeringAngle", axle->maxSteeringAngle);
    }
}

// Torques are given per axle and belong to the axles; the two balances apply to the whole car and
// sit in the dynamics. Each half is read even when the component for the other is missing.
void Setup::LoadBrakes() {
    if (axles)
        for (auto& [name, axle] : NamedAxles(*axles)) {
            const std::string section = "brakes-" + name;
            const Key key{*this, section};
            key.Float("brakeFrictionTorque", axle->brakeFrictionTorque);
            key.Float("handbrakeFrictionTorque", axle->handbrakeFrictionTorque);
        }
    if (cardynamics) {
        const Key key{*this, "brakes"};
        key.Float("frontRearBrakeBalance", cardynamics->frontRearBrakeBalance);
        key.Float("frontRearHandBrakeBalance", cardynamics->frontRearHandBrakeBalance);
    }
}

void Setup::LoadTires() {
    if (!axles)
        return;
    for (auto& [name, axle] : NamedAxles(*axles)) {
        const std::string section = "tires-" + name;
        const Key key{*this, section};
        // An absent type leaves the axle's own; only a name that no tyre has is worth a warning.
        if (const auto type = key.Text("tireType")) {
            // Compared in lower case, so "Sport_Front" finds "sport_front".
            const std::string lower = Lower(*type);
            // An unknown name keeps the axle's tyres and the load goes on, unlike a number that
            // cannot be read.
            if (const std::optional<Tires> known = TireTypeNamed(lower))
                axle->tires = *known;
            else
                engine::LogWarning("Kestrava: tire type \"{}\" in setup file \"{}\" doesn't exist", lower, filePath);
        }
        key.Float("forwardGripFactor", axle->forwardGripFactor);
        key.Float("sidewaysGripFactor", axle->sidewaysGripFactor);
        key.Float("tiresPressure", axle->tiresPressure);
        key.Float("optimalTiresPressure", axle->optimalTiresPressure);
    }
}

void Setup::LoadWheels() {
    if (!axles)
        return;
    for (auto& [name, axle] : NamedAxles(*axles))
        for (const auto& [side, wheel] : {std::pair{"-left", axle->leftWheel}, std::pair{"-right", axle->rightWheel}}) {
            // An axle may lack a wheel on either side; its section is then not read.
            if (!wheel)
                continue;
            // The front left wheel reads "wheels-frontAxle-left".
            const std::string section = "wheels-" + name + side;
            const Key key{*this, section};
            key.Float("mass", wheel->mass);
            key.Float("width", wheel->width);
        }
}

void Setup::LoadWings() {
    for (std::size_t i = 0; i < wings.size(); ++i) {
        // No dash before the number here, unlike the fuel tanks, whose sections are named
        // "fuelTank-1" onwards.
        const std::string section = "wing" + std::to_string(i + 1);
        const Key key{*this, section};
        key.Float("dragCoefficient", wings[i]->dragCoefficient);
        // Read as a whole number, while the other two may have fractions.
        key.Int("angleOfAttack", wings[i]->angleOfAttack);
        key.Float("area", wings[i]->area);
    }
}

void Setup::LoadControllerType() {
    if (!cardynamics)
        return;
    const std::string kind = Lower(LoadValue("controller", "controllerType"));
    // Only these four names are passed on. An absent key or another word keeps the current
    // controller and is no error.
    if (kind == "axis" || kind == "mouse" || kind == "mobile" || kind == "external")
        cardynamics->SetController(kind);
}

void Setup::LoadControllers() {
    // One reader serves all four kinds, because the settings are members of their common base. A
    // kind the car does not have is skipped, even if the text has a section for it.
    const auto load = [&](CarController* controller, std::string_view kind) {
        if (!controller)
            return;
        // Gives "axisController", "mouseController", "mobileController" and "externalController".
        const std::string section = std::string(kind) + "Controller";
        const Key key{*this, section};
        key.Bool("smoothInput", controller->smoothInput);
        key.Float("throttleTime", controller->throttleTime);
        key.Float("throttleReleaseTime", controller->throttleReleaseTime);
        key.Float("maxThrottleInReverse", controller->maxThrottleInReverse);
        key.Float("brakesTime", controller->brakesTime);
        key.Float("brakesReleaseTime", controller->brakesReleaseTime);
        key.Float("steerTime", controller->steerTime);
        key.Float("steerReleaseTime", controller->steerReleaseTime);
        key.Float("veloSteerTime", controller->veloSteerTime);
        key.Float("veloSteerReleaseTime", controller->veloSteerReleaseTime);
        key.Float("steerCorrectionFactor", controller->steerCorrectionFactor);
        key.Bool("steerAssistance", controller->steerAssistance);
        key.Float("SteerAssistanceMinVelocity", controller->SteerAssistanceMinVelocity);
        key.Bool("TCS", controller->TCS);
        key.Float("TCSThreshold", controller->TCSThreshold);
        key.Float("TCSMinVelocity", controller->TCSMinVelocity);
        key.Bool("ABS", controller->ABS);
        key.Float("ABSThreshold", controller->ABSThreshold);
        key.Float("ABSMinVelocity", controller->ABSMinVelocity);
        key.Bool("ESP", controller->ESP);
        key.Float("ESPStrength", controller->ESPStrength);
        key.Float("ESPMinVelocity", controller->ESPMinVelocity);
        key.Float("maxThrottleInForward", controller->maxThrottleInForward);
    };
    // The controllers may have changed with the controller kind.
    SetComponent();
    load(axisCarController, "axis");
    load(mouseCarController, "mouse");
    load(mobileCarController, "mobile");
    load(externalCarController, "external");
}

void Setup::LoadArcader() {
    // A car without this aid ignores the section, so its values are not checked either.
    if (!arcader)
        return;
    const Key key{*this, "arcader"};
    key.Float("minVelocity", arcader->minVelocity);
    key.Float("overallStrength", arcader->overallStrength);
    key.Float("COGHelperStrength", arcader->COGHelperStrength);
    key.Float("torqueHelperStrength", arcader->torqueHelperStrength);
    key.Float("gripHelperStrength", arcader->gripHelperStrength);
}

void Setup::LoadFuelTanks() {
    for (std::size_t i = 0; i < fuelTanks.size(); ++i) {
        // The tank's values all go through its setters, with the capacity set ahead of the fuel
        // level.
        FuelTank& tank = *fuelTanks[i];
        const std::string section = "fuelTank-" + std::to_string(i + 1);
        const Key key{*this, section};
        key.Float("tankCapacity", [&](float litres) { tank.SetTankCapacity(litres); });
        key.Float("currentFuel", [&](float litres) { tank.SetCurrentFuel(litres); });
        key.Float("tankWeight", [&](float kilograms) { tank.SetTankWeight(kilograms); });
        key.Float("fuelDensity", [&](float density) { tank.SetFuelDensity(density); });
    }
}

void Setup::LoadForceFeedback() {
    // Without the component the whole section is skipped, including "enabled", although that
    // switch is stored in the dynamics.
    if (!forceFeedback)
        return;
    const Key key{*this, "forcefeedback"};
    if (cardynamics)
        key.Bool("enabled", cardynamics->enableForceFeedback);
    key.Int("factor", forceFeedback->factor);
    key.Float("multiplier", forceFeedback->multiplier);
    key.Float("smoothingFactor", forceFeedback->smoothingFactor);
    key.Int("clampValue", forceFeedback->clampValue);
    key.Bool("invertForcefeedback", forceFeedback->invertForceFeedback);
}

void Setup::LoadJoint() {
    // Adds a joint when the object has none, so merely having a "[joint]" section in the text
    // gives the car one.
    engine::TwistSwingJoint& joint = Object().GetOrAddComponent<engine::TwistSwingJoint>();
    const Key key{*this, "joint"};
    key.Vector("anchor", [&](const engine::Vector3& point) { joint.SetAnchor(point); });
    key.Vector("axis", [&](const engine::Vector3& axis) { joint.SetAxis(axis); });
    // The engine places the connected side itself; a connected anchor is only checked, and only when the text
    // turns the automatic placing off.
    bool automaticAnchor = true;
    // An absent key leaves this true, and a connected anchor in the text is then not even checked.
    key.Bool("autoConfigureConnectedAnchor", automaticAnchor);
    if (!automaticAnchor)
        key.Vector("connectedAnchor", [](const engine::Vector3&) {});
    key.Vector("swingAxis", [&](const engine::Vector3& axis) { joint.SetSwingAxis(axis); });

    // Works on a copy of the joint's limit that is set back as a whole, so keys the text leaves
    // out return with their old values.
    engine::TwistSwingJoint::Limit twist = joint.TwistLimit();
    key.Float("twistLimitSpringSpring", twist.spring);
    key.Float("twistLimitSpringDamper", twist.damper);
    key.Float("lowTwistLimitLimit", twist.low);
    // Bounciness and contact distance have no target here, yet an unreadable one still fails the
    // load.
    key.CheckFloat("lowTwistLimitBounciness");
    key.CheckFloat("lowTwistLimitContactDistance");
    key.Float("highTwistLimitLimit", twist.high);
    key.CheckFloat("highTwistLimitBounciness");
    key.CheckFloat("highTwistLimitContactDistance");
    // Comes after the checks, so an unreadable twist value leaves the joint's twist limit
    // unchanged.
    joint.SetTwistLimit(twist);

    engine::TwistSwingJoint::Limit swing1 = joint.Swing1Limit();
    engine::TwistSwingJoint::Limit swing2 = joint.Swing2Limit();
    // The text has one spring and one damper for both swings, so each value goes into both copies;
    // the angles below are separate.
    key.Float("swingLimitSpringSpring", [&](float spring) { swing1.spring = swing2.spring = spring; });
    key.Float("swingLimitSpringDamper", [&](float damper) { swing1.damper = swing2.damper = damper; });
    // Only the upper bound is given for a swing; `low` keeps what the joint had.
    key.Float("swing1LimitLimit", swing1.high);
    key.CheckFloat("swing1LimitBounciness");
    key.CheckFloat("swing1LimitContactDistance");
    key.Float("swing2LimitLimit", swing2.high);
    key.CheckFloat("swing2LimitBounciness");
    key.CheckFloat("swing2LimitContactDistance");
    joint.SetSwing1Limit(swing1);
    joint.SetSwing2Limit(swing2);

    // These five switches and numbers are checked for form only and change nothing on the joint.
    key.CheckBool("enableProjection");
    key.CheckFloat("projectionDistance");
    key.CheckFloat("projectionAngle");
    key.CheckBool("enableCollision");
    key.CheckBool("enablePreprocessing");
}

void Setup::Describe(engine::TypeBuilder<Setup>& type) {
    type.Base<engine::Component>();
    // In this code the path only names the file in the tyre warning; the text itself is handed to
    // LoadSetup.
    type.Field("filePath", &Setup::filePath);
}

} // namespace holdvane
