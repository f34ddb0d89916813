// Reads arbitrary JSON into a record of every kind of field: anything that does not fit must be refused with a
// content error, never crash or leave a value half made.

#include "engine/resources/content_reader.h"

#include "engine/math/color.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace {

using namespace engine;

// The values leave gaps, so 1 and 3 fit the underlying byte but name no enumerator.
enum class Flavour : std::uint8_t { Plain, Sour = 2, Sweet = 4 };

// The virtual destructor lets a shared_ptr<Part> own a Bolt, while a vector<Part> holds plain
// parts only.
struct Part {
    virtual ~Part() = default;
    std::int16_t count = 0;
    std::optional<double> weight;
    static void Describe(TypeBuilder<Part>& type) { type.Field("count", &Part::count).Field("weight", &Part::weight); }
};

struct Bolt : Part {
    std::vector<Flavour> flavours;
    static void Describe(TypeBuilder<Bolt>& type) { type.Base<Part>().Field("flavours", &Bolt::flavours); }
};

struct Everything {
    bool flag = false;
    // The number fields differ in range: 300 fits Part::count, which ends at 32767, but not this
    // byte, which ends at 255.
    std::uint8_t byte = 0;
    std::int64_t big = 0;
    float number = 0;
    std::string text;
    Flavour flavour = Flavour::Plain;
    Vector3 vector;
    Vector2Int cell;
    Quaternion rotation;
    Color colour;
    Color32 colour32;
    std::array<int, 2> pair{};
    std::vector<Part> parts;
    std::map<int, std::string> names;
    std::map<std::string, std::vector<float>> series;
    std::shared_ptr<Part> part;
    std::vector<std::shared_ptr<Part>> shared;
    Boxed any;
    Ref<Tracked> reference;

    // C++ can't list members by itself, so a new member needs its own Field call here to be
    // described.
    static void Describe(TypeBuilder<Everything>& type) {
        type.Field("flag", &Everything::flag).Field("byte", &Everything::byte).Field("big", &Everything::big);
        type.Field("number", &Everything::number).Field("text", &Everything::text);
        type.Field("flavour", &Everything::flavour).Field("vector", &Everything::vector);
        type.Field("cell", &Everything::cell).Field("rotation", &Everything::rotation);
        type.Field("colour", &Everything::colour).Field("colour32", &Everything::colour32);
        type.Field("pair", &Everything::pair).Field("parts", &Everything::parts).Field("names", &Everything::names);
        type.Field("series", &Everything::series).Field("part", &Everything::part).Field("shared", &Everything::shared);
        type.Field("any", &Everything::any).Field("reference", &Everything::reference);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static runs its initialiser once per process, on the first input and before any read.
    static const bool registered = [] {
        TypeRegistry::Add<bool, int, std::int64_t, float, double, std::string, Part, Bolt, Everything>();
        return true;
    }();
    (void)registered;

    // The input has no closing zero, so its length must travel with the pointer.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Parsing sits inside the try too, so text that is no JSON ends as a ContentError. An
    // exception of another type than the two caught leaves the function and ends the run.
    try {
        const JsonValue json = JsonValue::Parse(text);
        // A fresh record for each input keeps values of one text out of the next.
        Everything value;
        ContentReader reader("fuzz.asset");
        reader.Read(json, value);
        // This is reached only when the typed read above did not throw.
        reader.ReadObject(json, TypeOf<Boxed>());
    } catch (const ContentError&) {
    } catch (const TypeError&) {
    }
    return 0;
}
