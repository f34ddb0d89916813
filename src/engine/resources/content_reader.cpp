/*
 * Fills C++ values from JSON by following their reflected types. `ReadValue` switches on the
 * type's kind, and records, lists, maps and pointers come back to it for their parts. `Read` is
 * the way in from outside; `Within` keeps the stack of field names, and the innermost one turns an
 * error into a message with file and field, which the outer levels pass on unchanged. Values are
 * written in place as they are read, so an error can leave the target partly filled.
 */
#include "engine/resources/content_reader.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/reflect/copy.h"
#include "engine/resources/content_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {
namespace {

using PlacedError = PlacedContentError;

// Keeps error messages short: 40 characters stay whole, while 41 become the first 37 and three
// dots.
std::string Excerpt(const JsonValue& json) {
    std::string text = json.ToText();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

template <glm::length_t N, class Number>
void ReadVector(const JsonValue& json, glm::vec<N, Number>& vector) {
    // One number fills each component, so 2 for a `Vector3` gives (2, 2, 2).
    if (json.IsNumber()) {
        const Number all =
            std::is_integral_v<Number> ? static_cast<Number>(json.AsInteger()) : static_cast<Number>(json.AsNumber());
        vector = glm::vec<N, Number>(all);
        return;
    }
    const JsonValue::Array& parts = json.AsArray();
    if (parts.size() != N)
        throw ContentError(fmt::format("expected {} numbers, found {}", N, parts.size()));
    for (glm::length_t index = 0; index < N; ++index) {
        const JsonValue& part = parts[static_cast<std::size_t>(index)];
        vector[index] =
            std::is_integral_v<Number> ? static_cast<Number>(part.AsInteger()) : static_cast<Number>(part.AsNumber());
    }
}

/// Vectors are written as lists or one number, a rotation as Euler degrees; both may also be objects of their fields.
bool ReadMathValue(const JsonValue& json, const TypeInfo& type, void* value) {
    // False means that the value is not handled here, which is no error: `ReadRecord` then goes on
    // to colours and to reading an object's fields.
    if (json.IsObject())
        return false;
    if (&type == &TypeOf<Vector2>())
        ReadVector(json, *static_cast<Vector2*>(value));
    else if (&type == &TypeOf<Vector3>())
        ReadVector(json, *static_cast<Vector3*>(value));
    else if (&type == &TypeOf<Vector4>())
        ReadVector(json, *static_cast<Vector4*>(value));
    else if (&type == &TypeOf<Vector2Int>())
        ReadVector(json, *static_cast<Vector2Int*>(value));
    else if (&type == &TypeOf<Vector3Int>())
        ReadVector(json, *static_cast<Vector3Int*>(value));
    else if (&type == &TypeOf<Quaternion>()) {
        Vector3 degrees;
        ReadVector(json, degrees);
        *static_cast<Quaternion*>(value) = FromEuler(degrees);
    } else
        return false;
    return true;
}

/// The palette's colours by name, read once per palette asset.
const std::vector<std::pair<std::string, Color>>& Palette() {
    // Held weakly, so that this cache does not keep the palette alive. When `Load` gives another
    // object, the comparison below fails and the colours are read again.
    static std::weak_ptr<TextAsset> source;
    static std::vector<std::pair<std::string, Color>> colours;
    const auto asset = Resources::Load<TextAsset>("Settings/Palette");
    if (!asset)
        throw ContentError("there is no palette (Settings/Palette) to name colours from");
    if (source.lock() != asset) {
        colours.clear();
        const JsonValue json = JsonValue::Parse(asset->contents);
        for (const auto& [name, entry] : json.AsObject()) {
            const std::optional<Color> colour = entry.IsText() ? Color::FromHex(entry.AsText()) : std::nullopt;
            if (!colour)
                throw ContentError(fmt::format("the palette's colour \"{}\" is no \"#rrggbb\" text", name));
            colours.emplace_back(name, *colour);
        }
        // Set last, so that a palette with a bad entry is parsed again, and reported again, at the
        // next use instead of serving the colours read before the error.
        source = asset;
    }
    return colours;
}

// Text that begins with "#" is read as hex and never looks at the palette, so such colours work
// where there is none.
Color ReadColorText(std::string_view text) {
    if (text.starts_with('#')) {
        if (const std::optional<Color> colour = Color::FromHex(text))
            return *colour;
        throw ContentError(fmt::format("\"{}\" is no colour: write \"#rgb\", \"#rrggbb\" or \"#rrggbbaa\"", text));
    }
    // "name/0.5" is the palette's colour with that alpha.
    const std::size_t slash = text.find('/');
    const std::string_view name = text.substr(0, slash);
    std::optional<float> alpha;
    if (slash != std::string_view::npos) {
        const std::string alphaText(text.substr(slash + 1));
        std::istringstream stream(alphaText);
        // The classic locale makes "." the decimal point, whatever the program's global locale is.
        stream.imbue(std::locale::classic());
        float number;
        // A number that ends the text leaves the stream at its end. "red/0.5x" stops before the
        // "x" and is refused, and "red/" fails because there is no number to read.
        if (!(stream >> number) || !stream.eof())
            throw ContentError(fmt::format("\"{}\" has no alpha after its \"/\"", text));
        alpha = number;
    }
    for (const auto& [entry, colour] : Palette())
        if (entry == name)
            return alpha ? colour.WithAlpha(*alpha) : colour;
    throw ContentError(fmt::format("the palette has no colour \"{}\"", name));
}

// A `Color32` is read as a `Color` and converted at the end, so its numbers are written in the
// same way as a `Color`'s. With three numbers the alpha is 1.
bool ReadColor(const JsonValue& json, const TypeInfo& type, void* value) {
    const bool isColor = &type == &TypeOf<Color>();
    if (json.IsObject() || (!isColor && &type != &TypeOf<Color32>()))
        return false;
    Color colour;
    if (json.IsText()) {
        colour = ReadColorText(json.AsText());
    } else {
        const JsonValue::Array& parts = json.AsArray();
        if (parts.size() != 3 && parts.size() != 4)
            throw ContentError(fmt::format("a colour has 3 or 4 numbers, not {}", parts.size()));
        colour = {parts[0].AsFloat(), parts[1].AsFloat(), parts[2].AsFloat(),
                  parts.size() == 4 ? parts[3].AsFloat() : 1};
    }
    if (isColor)
        *static_cast<Color*>(value) = colour;
    else
        *static_cast<Color32*>(value) = Color32(colour);
    return true;
}

// A number is taken as it stands, even when no enumerator has it; `ReadValue` then tests that it
// fits the type. An unknown name is refused with a list of the known ones.
std::int64_t ReadEnumerator(const JsonValue& json, const TypeInfo& type) {
    if (json.IsNumber())
        return json.AsInteger();
    const std::string& name = json.AsText();
    if (const TypeInfo::Enumerator* found = type.FindEnumerator(name))
        return found->value;
    std::string known;
    for (const TypeInfo::Enumerator& enumerator : type.enumerators)
        known += (known.empty() ? "" : ", ") + enumerator.name;
    throw ContentError(fmt::format("{} has no value \"{}\" (it has {})", type.name, name, known));
}

const char* KindWanted(TypeKind kind) {
    switch (kind) {
    case TypeKind::Bool: return "a flag";
    case TypeKind::Integer:
    case TypeKind::Float: return "a number";
    case TypeKind::Text: return "a text";
    default: return "a value";
    }
}

} // namespace

void ContentReader::Read(const JsonValue& json, const TypeInfo& type, void* value) {
    // Within a field, the enclosing `Within` names the place.
    if (!place.empty())
        return ReadValue(json, type, value);
    try {
        ReadValue(json, type, value);
    } catch (const PlacedError&) {
        // Raised inside a field, so it already names file and place; wrapping it again would name
        // the file twice.
        throw;
    } catch (const std::exception& problem) {
        // Errors thrown outside any field name only the file.
        throw PlacedError(fmt::format("{}: {}", file, problem.what()));
    }
}

// Runs `action` with `field` as the innermost part of the place. The part is popped on both error
// paths as well, so `place` still matches the open fields when someone catches the error and reads
// on.
void ContentReader::Within(std::string_view field, FunctionRef<void()> action) {
    place.emplace_back(field);
    try {
        action();
    } catch (const PlacedError&) {
        place.pop_back();
        throw;
    } catch (const std::exception& problem) {
        std::string where;
        // Parts are joined by dots, except that an index follows directly: "items", "[2]" and
        // "size" give "items[2].size". This must come before the pop, while the failing field is
        // still on the stack.
        for (const std::string& part : place)
            where += (where.empty() || part.starts_with('[') ? "" : ".") + part;
        place.pop_back();
        throw PlacedError(fmt::format("{}: {}: {}", file, where, problem.what()));
    }
    place.pop_back();
}

void ContentReader::ReadValue(const JsonValue& json, const TypeInfo& type, void* value) {
    switch (type.kind) {
    case TypeKind::Bool: type.SetInteger(value, json.AsBool()); return;
    case TypeKind::Integer: {
        const std::int64_t number = json.AsInteger();
        // Tested before the store, so that a number such as 300 is refused by an unsigned field of
        // 8 bits rather than cut down to fit it.
        if (!type.Holds(number))
            throw ContentError(fmt::format("{} does not fit {}", number, type.name));
        type.SetInteger(value, number);
        return;
    }
    case TypeKind::Float: {
        const double number = json.AsNumber();
        // The largest float is about 3.4e38, so 1e39 is refused for a float, while a field of
        // double size takes it.
        if (type.size == sizeof(float) && std::abs(number) > std::numeric_limits<float>::max())
            throw ContentError(fmt::format("{} does not fit {}", number, type.name));
        type.SetFloat(value, number);
        return;
    }
    case TypeKind::Text: *static_cast<std::string*>(value) = json.AsText(); return;
    case TypeKind::Enum: {
        // A list of flags is combined bit by bit: enumerators of 1 and 4 give 5, and an empty list
        // gives 0. The sum is what has to fit the type.
        std::int64_t number = 0;
        if (json.IsArray())
            for (const JsonValue& flag : json.AsArray())
                number |= ReadEnumerator(flag, type);
        else
            number = ReadEnumerator(json, type);
        if (!type.Holds(number))
            throw ContentError(fmt::format("{} does not fit {}", number, type.name));
        type.SetInteger(value, number);
        return;
    }
    case TypeKind::Record: ReadRecord(json, type, value); return;
    case TypeKind::List: ReadList(json, type, value); return;
    case TypeKind::Map: ReadMap(json, type, value); return;
    case TypeKind::Optional:
        // Null empties the optional itself and is not handed to the element. An optional pointer
        // therefore cannot be written as present but null.
        if (json.IsNull())
            type.optional.reset(value);
        else
            ReadValue(json, type.element(), type.optional.emplace(value));
        return;
    case TypeKind::Shared: ReadShared(json, type, value); return;
    case TypeKind::Reference: ReadReference(json, type, value); return;
    case TypeKind::Any: *static_cast<Boxed*>(value) = ReadAny(json); return;
    }
    throw ContentError(fmt::format("{} cannot be read, where {} is wanted", Excerpt(json), KindWanted(type.kind)));
}

// Tries the type's own shorthand first, then the short forms of vectors, rotations and colours,
// then an object of fields. When one of the first two takes the value, the read ends there,
// without `FinishReading`. In an object, fields that are left out keep their values, and an
// unknown name is an error, so a misspelt field is noticed.
void ContentReader::ReadRecord(const JsonValue& json, const TypeInfo& type, void* record) {
    if (const auto* shorthand = type.FindInherited<ContentShorthand>();
        shorthand && shorthand->read(json, record, *this))
        return;
    if (ReadMathValue(json, type, record) || ReadColor(json, type, record))
        return;
    if (!json.IsObject())
        throw ContentError(fmt::format("{} is written as an object, not {}", type.name, Excerpt(json)));
    for (const auto& entry : json.AsObject()) {
        // Plain references, since Clang's lambdas cannot capture structured bindings.
        const std::string& key = entry.first;
        const JsonValue& member = entry.second;
        // Keys such as "$type" speak to the reader and are no fields. They were dealt with, where
        // they matter, before the record is read.
        if (key.starts_with('$'))
            continue;
        const TypeInfo::BoundField field = type.FindField(key, record);
        if (!field.info)
            throw ContentError(fmt::format("{} has no field \"{}\"", type.name, key));
        Within(key, [&] {
            ReadValue(member, field.info->type(), field.value);
            // The checks run after the value is stored, because they look at the field itself, and
            // inside `Within`, so that an error from one names the field.
            if (Resources::FieldChecksEnabled())
                for (const std::any& attribute : field.info->attributes.All())
                    if (const auto* check = std::any_cast<FieldCheck>(&attribute))
                        check->run(field.value);
        });
    }
    // Reached only when all the fields given were read without an error.
    type.FinishReading(record);
}

void ContentReader::ReadList(const JsonValue& json, const TypeInfo& type, void* list) {
    const JsonValue::Array& items = json.AsArray();
    // The list gets its full size before any item is read. One that cannot take that many items
    // refuses, and the message gives the size it has.
    if (!type.list.reset(list, items.size()))
        throw ContentError(
            fmt::format("{} holds exactly {} items, not {}", type.name, type.list.size(list), items.size()));
    const TypeInfo& element = type.element();
    for (std::size_t index = 0; index < items.size(); ++index)
        Within(fmt::format("[{}]", index),
               [&] { type.list.edit(list, index, [&](void* item) { ReadValue(items[index], element, item); }); });
}

// A map is written as an object, or as a list of [key, value] pairs, which also suits keys that
// are no texts. Unlike a record's fields, what the map held before is dropped.
void ContentReader::ReadMap(const JsonValue& json, const TypeInfo& type, void* map) {
    const TypeInfo& keyType = type.key();
    const TypeInfo& valueType = type.element();
    type.map.clear(map);
    const auto add = [&](const JsonValue& key, const JsonValue& value, std::string_view shownAs) {
        Within(shownAs, [&] {
            // The key is read during the insertion, and the value goes into the slot this returns.
            // Both happen within the entry's place, so an error in either names the key.
            void* slot = type.map.insert(map, [&](void* newKey) { ReadValue(key, keyType, newKey); });
            ReadValue(value, valueType, slot);
        });
    };
    if (json.IsArray()) {
        for (const JsonValue& pair : json.AsArray()) {
            const JsonValue::Array& parts = pair.AsArray();
            if (parts.size() != 2)
                throw ContentError(fmt::format("a map's entry is a [key, value] pair, not {}", Excerpt(pair)));
            add(parts[0], parts[1], parts[0].IsText() ? parts[0].AsText() : parts[0].ToText());
        }
        return;
    }
    // Enum keys are not counted as numeric: their text goes on as it is, to be looked up as an
    // enumerator's name.
    const bool numericKeys = keyType.kind == TypeKind::Integer || keyType.kind == TypeKind::Float;
    for (const auto& [key, value] : json.AsObject()) {
        if (!numericKeys) {
            add(key, value, key);
            continue;
        }
        // Object keys are always texts; a map of numbers takes them as numbers.
        JsonValue number;
        // "12" parses to the number 12. A key that is no JSON leaves `number` as it was made, so
        // it fails the test below with the same message as "true", which parses but is no number.
        try {
            number = JsonValue::Parse(key);
        } catch (const ContentError&) {
        }
        if (!number.IsNumber())
            throw ContentError(fmt::format("\"{}\" is no number, as {} keys are", key, keyType.name));
        add(number, value, key);
    }
}

// A shared pointer is written as null, as an asset's path, or as an object in place. The object
// form either edits what the pointer already holds or puts a new object there.
void ContentReader::ReadShared(const JsonValue& json, const TypeInfo& type, void* pointer) {
    const TypeInfo& element = type.element();
    if (json.IsNull()) {
        type.shared.set(pointer, nullptr);
        return;
    }
    if (json.IsText()) {
        if (!element.Is(TypeOf<Asset>()))
            throw ContentError(fmt::format("{} is no asset, so it cannot be given by its path", element.name));
        // Here a missing asset ends the read with an error. Otherwise it is logged and the pointer
        // left null, so that the rest of the content still loads. `Exists` is asked first, so the
        // options are looked at only when there is an engine.
        if (!Engine::Exists() || Engine::Options().missingAssetsFail) {
            type.shared.set(pointer, Resources::Require(json.AsText(), element));
            return;
        }
        try {
            type.shared.set(pointer, Resources::Require(json.AsText(), element));
        } catch (const ContentError& problem) {
            std::string where;
            for (const std::string& part : place)
                where += (where.empty() || part.starts_with('[') ? "" : ".") + part;
            LogError("{}: {}: {}; it is left empty", file, where, problem.what());
            type.shared.set(pointer, nullptr);
        }
        return;
    }
    // Edit the object in place where it is one's own, so that what the JSON leaves out keeps its value.
    const std::shared_ptr<void> present = type.shared.get(pointer);
    const JsonValue* named = json.Find("$type");
    // An asset, or a type marked `SharedByCopies`, may have other holders, and writing into it
    // would change it for them too. Those get a new object, in which fields left out have their
    // defaults.
    if (present && !element.Is(TypeOf<Asset>()) && !element.FindInherited<SharedByCopies>()) {
        const TypedPointer real = element.MostDerived(present.get());
        // Without a "$type" the object keeps its actual class, which may be derived from
        // `element`. Naming another class replaces the object. An unknown name matches nothing
        // here and is reported by `ReadObject`.
        if (!named || TypeRegistry::FindIncludingFormerNames(named->AsText()) == real.type) {
            ReadRecord(json, *real.type, real.address);
            return;
        }
    }
    const Boxed object = ReadObject(json, element);
    type.shared.set(pointer, object.ShareAs(element));
}

// "@" marks an object of the same file, found through `findReference`; other text is the path of a
// template. With no component named, a template gives its object, its transform or a component,
// whichever suits the wanted type.
void ContentReader::ReadReference(const JsonValue& json, const TypeInfo& type, void* ref) {
    if (json.IsNull()) {
        type.reference.set(ref, nullptr);
        return;
    }
    const std::string& path = json.AsText();
    const TypeInfo& wanted = type.element();
    Tracked* target = nullptr;
    if (path.starts_with('@')) {
        if (!findReference)
            throw ContentError(
                fmt::format("\"{}\": references to objects of the file only work in templates and scenes", path));
        target = findReference(std::string_view(path).substr(1), wanted);
    } else {
        target = FindInTemplate(Resources::RequireTemplate(path), {}, wanted);
    }
    if (!target)
        throw ContentError(fmt::format("\"{}\" has no {}", path, wanted.name));
    if (!type.reference.set(ref, target))
        throw ContentError(fmt::format("\"{}\" is no {}", path, wanted.name));
}

// The JSON alone decides the type: 5 becomes an `int`, 3000000000 a 64-bit integer and 0.5 a
// `float`. Integers must be tested before numbers in general, or whole numbers would become floats
// too.
Boxed ContentReader::ReadAny(const JsonValue& json) {
    if (json.IsNull())
        return {};
    if (json.IsBool())
        return Boxed::Of(json.AsBool());
    if (json.IsInteger()) {
        const std::int64_t number = json.AsInteger();
        return TypeOf<int>().Holds(number) ? Boxed::Of(static_cast<int>(number)) : Boxed::Of(number);
    }
    if (json.IsNumber())
        return Boxed::Of(json.AsFloat());
    if (json.IsText())
        return Boxed::Of(json.AsText());
    if (!json.IsObject() || !json.Find("$type"))
        throw ContentError(fmt::format("{} is no flag, number, text or object with a \"$type\"", Excerpt(json)));
    // "$value" carries what has no fields of its own to stand beside "$type", such as a number or
    // a list of a given type.
    if (const JsonValue* inner = json.Find("$value")) {
        const TypeInfo* type = nullptr;
        Within("$type", [&] { type = &RequireType(json.At("$type").AsText(), TypeOf<Boxed>()); });
        Boxed value = type->Create();
        Within("$value", [&] { ReadValue(*inner, *type, value.Address()); });
        return value;
    }
    return ReadObject(json, TypeOf<Boxed>());
}

// Makes a new object of the class named by "$type", or of `expected` without one. It is filled
// before it is handed out, so after an error the caller's pointer is still what it was.
Boxed ContentReader::ReadObject(const JsonValue& json, const TypeInfo& expected) {
    if (!json.IsObject())
        throw ContentError(fmt::format("{} is written as an object, not {}", expected.name, Excerpt(json)));
    const TypeInfo* type = &expected;
    if (const JsonValue* named = json.Find("$type"))
        Within("$type", [&] { type = &RequireType(named->AsText(), expected); });
    // Where anything is expected there is no class to fall back on, so the name is required.
    if (type->kind == TypeKind::Any)
        throw ContentError("an object here needs a \"$type\"");
    if (type->kind != TypeKind::Record)
        throw ContentError(
            fmt::format("{} is no record; write {{\"$type\": \"{}\", \"$value\": ...}}", type->name, type->name));
    if (!type->CanCreate())
        throw ContentError(fmt::format("{} cannot be made: name a class of it with \"$type\"", type->name));
    Boxed object = type->Create();
    ReadRecord(json, *type, object.Address());
    return object;
}

const TypeInfo& ContentReader::RequireType(std::string_view name, const TypeInfo& expected) {
    // Any registered type fits where anything does.
    if (&expected == &TypeOf<Boxed>()) {
        if (const TypeInfo* found = TypeRegistry::FindIncludingFormerNames(name))
            return *found;
        throw ContentError(fmt::format("there is no type {}", name));
    }
    try {
        return TypeRegistry::Require(name, expected);
    } catch (const TypeError& problem) {
        // Turned into the error type that the rest of the reader throws for bad content, with its
        // message kept.
        throw ContentError(problem.what());
    }
}

Tracked* FindInTemplate(SceneObject& object, std::string_view component, const TypeInfo& wanted) {
    if (component.empty()) {
        // The object itself comes before its components: a wanted type that `SceneObject` is
        // derived from gives the object, and no component is searched.
        if (TypeOf<SceneObject>().Is(wanted) || &wanted == &TypeOf<SceneObject>())
            return &object;
        if (&wanted == &TypeOf<Transform>())
            return &object.GetTransform();
    }
    // "Type#label" names one component; without a type, the first that fits.
    const std::size_t hash = component.find('#');
    const std::string_view typeName = component.substr(0, hash);
    // "Door#left" gives the type "Door" and the label "left"; "#left" leaves the type open.
    const std::string_view label = hash == std::string_view::npos ? std::string_view() : component.substr(hash + 1);
    const TypeInfo* named = nullptr;
    if (!typeName.empty()) {
        named = TypeRegistry::FindIncludingFormerNames(typeName);
        if (!named)
            throw ContentError(fmt::format("there is no component type {}", typeName));
    }
    // Stays null when no component fits, which `ReadReference` reports with the path; an unknown
    // type name has already thrown.
    Tracked* found = nullptr;
    object.Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& candidate) {
        const TypedPointer real = candidate.GetType().MostDerived(&candidate);
        if ((named && !real.type->Is(*named)) || !real.type->Is(wanted))
            return false;
        // Tests for the "#" and not for an empty label: "Door#" fits only a component whose label
        // is empty, while "Door" fits one with any label.
        if (hash != std::string_view::npos && ComponentLabel(candidate) != label)
            return false;
        found = &candidate;
        return true;
    });
    return found;
}

// `shownAs` names the file in both errors. The parser sees only the text, so its message is thrown
// again with the name in front.
JsonValue ReadJsonFile(const std::filesystem::path& file, std::string_view shownAs) {
    std::ifstream stream(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(stream), {});
    // Tested before parsing, so that a file that could not be opened is reported as such and not
    // as empty, broken JSON.
    if (!stream.is_open() || stream.bad())
        throw ContentError(fmt::format("{}: cannot be read", shownAs));
    try {
        return JsonValue::Parse(text);
    } catch (const ContentError& problem) {
        throw ContentError(fmt::format("{}: {}", shownAs, problem.what()));
    }
}

} // namespace engine
