/*
 * Turns reflected objects into JSON text and back, steered by the engine's type information.
 * Writing goes straight to text: Writer::Value switches on the kind of a type and recurses,
 * appending to one string. Reading works from a property tree: Reader::Object picks and creates
 * the type, Tree fills a value from a sub-tree and Leaf fills one from a single text. Key names,
 * skipped fields and the array form are decided by helpers that both directions share, so changing
 * one of them changes what is written and what is accepted alike. A value that does not parse is
 * logged, and reading goes on with the next one.
 */
#include "engine/math/color.h"
#include "engine/math/date_time.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/reflection_utility.h"

#include <charconv>

namespace Velmoran {

using engine::FieldInfo;
using engine::TypeInfo;
using engine::TypeKind;

namespace {

const SerializeToJsonAs* AliasOf(const FieldInfo& field) {
    return field.attributes.Find<SerializeToJsonAs>();
}

// Writer::Record and Reader::FieldFor both take the key from here, which is how a written field
// finds its way back. An alias replaces the name altogether: a field with an alias is not found
// under its own name when reading.
const std::string& KeyOf(const FieldInfo& field) {
    const auto* alias = AliasOf(field);
    return alias ? alias->alias : field.name;
}

// The mere presence of the attribute counts. Such a field is left out of the text, and a key in
// the JSON that bears its name does not reach it either.
bool Skipped(const FieldInfo& field) {
    return field.attributes.Find<DontSerializeToJson>() != nullptr;
}

/// A collection goes as the array of its elements unless its type asks for its fields.
bool AsElements(const TypeInfo& type) {
    // Writer::Value and Reader::Tree both ask this, so a collection written as an array is also
    // read as one. The two have to agree, or the reader would look for fields in a tree whose keys
    // are indices.
    return type.IsCollection() && !type.attributes.Find<SerializeToJsonDirectly>();
}

// A record type of which no instance can be made. Where one is declared as an element, the writer
// adds the name of the type, since Reader::Object refuses to create the declared type by itself.
bool IsAbstract(const TypeInfo& type) {
    return type.kind == TypeKind::Record && !type.CanCreate();
}

// Writing

class Writer {
public:
    std::string out;

    // `field` is the field that declares the value, or null for a list element, a map value or
    // boxed content, so attributes on a list field do not reach its elements this way. Optional
    // and Shared pass it on to what they hold. `encodeType` matters just for records written as
    // objects; the other kinds drop it.
    void Value(const TypeInfo& type, const void* value, const FieldInfo* field, bool encodeType = false) {
        const bool asString = (field && field->attributes.Find<SerializeToJsonAsString>()) ||
                              type.attributes.Find<SerializeToJsonAsString>();
        switch (type.kind) {
        case TypeKind::Bool: Quoted(type.GetInteger(value) ? "true" : "false", asString); break;
        case TypeKind::Integer:
            // An unsigned 64-bit value above 9223372036854775807 does not fit a signed 64-bit
            // integer, so this size is read directly from memory instead of through GetInteger.
            if (!type.isSigned && type.size == 8)
                Quoted(std::to_string(*static_cast<const std::uint64_t*>(value)), asString);
            else
                Quoted(std::to_string(type.GetInteger(value)), asString);
            break;
        case TypeKind::Float: Quoted(FloatText(type, value), asString); break;
        case TypeKind::Text: out += Json::Enquote(Json::Escape(*static_cast<const std::string*>(value))); break;
        case TypeKind::Enum: {
            // An enum goes as its number unless the string attribute asks for the name. A number
            // without an enumerator, such as a combination of flags, stays a bare number even
            // then. Reader::Leaf takes both forms.
            const std::int64_t number = type.GetInteger(value);
            const auto* name = asString ? type.FindEnumerator(number) : nullptr;
            if (name)
                out += Json::Enquote(Json::Escape(name->name));
            else
                out += std::to_string(number);
            break;
        }
        // The two time types must be tested before the general record cases, which would write
        // them as objects of fields, while Reader::Leaf expects a text for them. Types are
        // compared by the address of their TypeInfo, so this matches exactly these types and not
        // ones derived from them.
        case TypeKind::Record:
            // Dates and spans are quoted texts: "2024-03-09T07:05:00" and "[-][d.]hh:mm:ss[.fffffff]".
            if (&type == &engine::TypeOf<engine::DateTime>())
                out += Json::Enquote(static_cast<const engine::DateTime*>(value)->ToSortable());
            else if (&type == &engine::TypeOf<engine::TimeSpan>())
                out += Json::Enquote(static_cast<const engine::TimeSpan*>(value)->ToString());
            else if (AsElements(type))
                List(type, value, field);
            else
                Record(type, value, encodeType || type.attributes.Find<EncodeInstanceTypeToJson>());
            break;
        case TypeKind::List: List(type, value, field); break;
        case TypeKind::Map: Map(type, value); break;
        case TypeKind::Optional:
            if (const void* inner = type.optional.get(value))
                Value(type.element(), inner, field);
            else
                out += "null";
            break;
        case TypeKind::Shared: Shared(type, value, field); break;
        // A reference is not followed. Neither Reader::Leaf nor Reader::Tree has a case for this
        // kind, so the null leaves the member as it is when read back.
        case TypeKind::Reference: out += "null"; break;
        // The declared type says nothing about the content, so a boxed record carries its type
        // name, which Reader::Tree needs to rebuild it. Other kinds have no place for a name: a
        // boxed 5 is written as 5 and comes back as the text "5".
        case TypeKind::Any: {
            const auto& boxed = *static_cast<const engine::Boxed*>(value);
            if (boxed)
                Value(*boxed.Type(), boxed.Address(), nullptr, true);
            else
                out += "null";
            break;
        }
        }
    }

private:
    void Quoted(const std::string& text, bool quote) { out += quote ? Json::Enquote(text) : text; }

    // JSON has no literal for NaN or the infinities, so these are quoted whatever the attributes
    // say, and Reader::Leaf knows the three texts. A four-byte value is narrowed to float again
    // before formatting: 0.1f formatted as a double would give 0.10000000149011612 instead of 0.1.
    static std::string FloatText(const TypeInfo& type, const void* value) {
        const double number = type.GetFloat(value);
        if (!std::isfinite(number))
            return Json::Enquote(std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity");
        // The shortest text that reads back to the same value, without the locale's separators.
        return type.size == 4 ? fmt::format("{}", static_cast<float>(number)) : fmt::format("{}", number);
    }

    void Record(const TypeInfo& type, const void* value, bool encodeType) {
        // A type with its own serialization is asked before anything else, and its tree makes up
        // the whole text: no type key and no reflected fields are added, even when `encodeType` is
        // set. A null tree becomes null.
        if (const auto* custom = static_cast<const ICustomJsonSerialization*>(
                type.Upcast(const_cast<void*>(value), engine::TypeOf<ICustomJsonSerialization>()))) {
            const auto tree = custom->Serialize();
            out += tree ? Json::GetJsonFromPropertyTree(*tree) : "null";
            return;
        }
        if (type.Is(engine::TypeOf<PropertyTree>())) {
            const auto* tree =
                static_cast<const PropertyTree*>(type.Upcast(const_cast<void*>(value), engine::TypeOf<PropertyTree>()));
            out += Json::GetJsonFromPropertyTree(*tree);
            return;
        }
        out += '{';
        bool first = true;
        // The type key comes first and clears `first`, so that the first field after it gets its
        // comma.
        if (encodeType) {
            out += Json::Enquote(Json::EncodedTypeKey) + ":" + Json::Enquote(Json::Escape(type.name));
            first = false;
        }
        // Has to run before the fields are visited: whatever this hook changes in the object must
        // be in place when ForEachField reads it. Reader::Object calls the counterpart,
        // FinishReading, after filling an object.
        type.PrepareWriting(const_cast<void*>(value));
        type.ForEachField(const_cast<void*>(value), [&](const FieldInfo& field, void* fieldValue) {
            // Left before the comma is written. Behind it, a skipped field between two others
            // would leave two commas in a row.
            if (Skipped(field))
                return;
            if (!first)
                out += ',';
            first = false;
            out += Json::Enquote(KeyOf(field)) + ":";
            Value(field.type(), fieldValue, &field);
        });
        out += '}';
    }

    void List(const TypeInfo& type, const void* value, const FieldInfo* field) {
        const TypeInfo& element = type.element();
        // The names are written here for elements that are records themselves, either because the
        // element type cannot be created or because the field asks for it. Shared pointers ignore
        // the flag and decide in Shared by the real type of the object.
        const bool encode = IsAbstract(element) || (field && field->attributes.Find<EncodeInstanceTypeToJson>());
        out += '[';
        const std::size_t count = type.list.size(value);
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                out += ',';
            Value(element, type.list.at(value, i), nullptr, encode);
        }
        out += ']';
    }

    void Map(const TypeInfo& type, const void* value) {
        const TypeInfo& key = type.key();
        // A JSON key is a text, so just the kinds that KeyText can put into one are accepted. A
        // map with another key type is logged and written as null as a whole, which keeps the
        // surrounding JSON well formed.
        if (key.kind != TypeKind::Text && key.kind != TypeKind::Integer && key.kind != TypeKind::Enum &&
            key.kind != TypeKind::Bool) {
            Log::ErrorFormat("Type {0} can't be used as a key in serialized dictionary!", key.name);
            out += "null";
            return;
        }
        out += '{';
        bool first = true;
        type.map.forEach(value, [&](const void* entryKey, const void* entryValue) {
            if (!first)
                out += ',';
            first = false;
            out += Json::Enquote(Json::Escape(KeyText(key, entryKey))) + ":";
            Value(type.element(), entryValue, nullptr);
        });
        out += '}';
    }

    // Enum keys use the enumerator's name whether or not the string attribute is set, and fall
    // through to the number when there is none. The capitals of "True" and "False" do not hinder
    // reading, because ParseBool ignores case. Escaping is left to the caller.
    static std::string KeyText(const TypeInfo& key, const void* value) {
        switch (key.kind) {
        case TypeKind::Text: return *static_cast<const std::string*>(value);
        case TypeKind::Bool: return key.GetInteger(value) ? "True" : "False";
        case TypeKind::Enum:
            if (const auto* name = key.FindEnumerator(key.GetInteger(value)))
                return name->name;
            [[fallthrough]];
        default: return std::to_string(key.GetInteger(value));
        }
    }

    // Writes the object pointed to, in place. Identity is not kept: an object reached through two
    // pointers is written out in full twice.
    void Shared(const TypeInfo& type, const void* value, const FieldInfo* field) {
        const std::shared_ptr<void> object = type.shared.get(value);
        if (!object) {
            out += "null";
            return;
        }
        const TypeInfo& element = type.element();
        if (element.kind != TypeKind::Record) {
            Value(element, object.get(), field);
            return;
        }
        // The pointer may be declared to a base while the object is of a derived type. The address
        // is taken from the result too, because a base part need not start where the whole object
        // does.
        const engine::TypedPointer real = element.MostDerived(object.get());
        // A real type that differs from the declared one must be named, or the reader would create
        // the declared type and find no fields for the derived part's keys.
        const bool encode = real.type != &element || IsAbstract(element) ||
                            (field && field->attributes.Find<EncodeInstanceTypeToJson>());
        Value(*real.type, real.address, field, encode);
    }
};

// Reading

class Reader {
public:
    explicit Reader(StringNullTreatment treatment) : treatment(treatment) {}

    // Fills `value` from one text by the rules of its kind; `name` serves the log messages. On a
    // text that does not parse, booleans, numbers and enums become 0, while dates, spans and
    // colours keep what they held.
    void Leaf(const StringProperty& leaf, const TypeInfo& type, void* value, std::string_view name) {
        const std::string& text = leaf.Value();
        // Judged by the text alone, so under the default treatment a quoted "null" counts as null
        // just like the bare word. Under another treatment a text field keeps the four letters,
        // and a number field logs an error and becomes 0.
        const bool isNull = treatment == StringNullTreatment::Default && text == "null";
        switch (type.kind) {
        case TypeKind::Bool:
            if (isNull)
                type.SetInteger(value, 0);
            else if (const auto flag = ParseBool(text))
                type.SetInteger(value, *flag);
            else
                Unparsed(name, text, type, value);
            break;
        case TypeKind::Integer: Integer(text, type, value, name, isNull); break;
        case TypeKind::Float: {
            double number = 0;
            // The whole text has to be used up, so "1.5x" is refused, and so is 1e999, which is
            // out of a double's range. Both end in Unparsed as 0. from_chars takes no account of
            // the locale.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (isNull)
                type.SetFloat(value, 0);
            else if (error == std::errc() && end == text.data() + text.size())
                type.SetFloat(value, number);
            else if (text == "NaN" || text == "Infinity" || text == "-Infinity")
                type.SetFloat(value, text == "NaN" ? std::nan("") : text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
            else
                Unparsed(name, text, type, value);
            break;
        }
        case TypeKind::Text: *static_cast<std::string*>(value) = isNull ? std::string() : text; break;
        // A number is tried first, since that is what the writer emits by default, and it is
        // stored without asking for a matching enumerator. A null leaves the old value, unlike
        // booleans and numbers, which it sets to 0.
        case TypeKind::Enum: {
            std::int64_t number = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error == std::errc() && end == text.data() + text.size())
                type.SetInteger(value, number);
            else if (const auto* named = type.FindEnumerator(text))
                type.SetInteger(value, named->value);
            else if (!isNull)
                Unparsed(name, text, type, value);
            break;
        }
        // The value inside is created before its text is parsed. An optional number with an
        // unreadable text therefore ends up holding 0 and not empty.
        case TypeKind::Optional:
            if (isNull)
                type.optional.reset(value);
            else
                Leaf(leaf, type.element(), type.optional.emplace(value), name);
            break;
        case TypeKind::Shared:
            if (!isNull && type.element().Is(engine::TypeOf<engine::Asset>())) {
                // The configuration names an asset by its path, as content does.
                std::shared_ptr<engine::Asset> asset = engine::Resources::Load(text, type.element());
                if (!asset)
                    Log::ErrorFormat("Field {0} names the {1} \"{2}\", which is not in the content", name,
                                     type.element().name, text);
                // Reached after a failed load as well, so the field then holds null instead of the
                // asset it had before.
                type.shared.set(value, std::move(asset));
            } else if (isNull || type.element().kind == TypeKind::Record) {
                // A single text cannot describe a record, so the pointer is cleared.
                type.shared.set(value, nullptr);
            } else {
                // For a pointer to a plain value, such as a shared number, a fresh value is made,
                // filled by the same leaf rules and then handed over to the pointer.
                engine::Boxed made = type.element().Create();
                Leaf(leaf, type.element(), made.Address(), name);
                type.shared.set(value, made.ShareAs(type.element()));
            }
            break;
        // Null empties the list. Another text is no list and leaves the elements as they are.
        case TypeKind::List:
            if (isNull)
                type.list.reset(value, 0);
            break;
        case TypeKind::Record:
            if (&type == &engine::TypeOf<engine::DateTime>()) {
                if (const auto date = engine::DateTime::Parse(text))
                    *static_cast<engine::DateTime*>(value) = *date;
                else if (!isNull)
                    Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name, text);
            } else if (&type == &engine::TypeOf<engine::TimeSpan>()) {
                if (const auto span = ParseSpan(text))
                    *static_cast<engine::TimeSpan*>(value) = *span;
                else if (!isNull)
                    Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name, text);
            } else if (&type == &engine::TypeOf<engine::Color>() || &type == &engine::TypeOf<engine::Color32>()) {
                // Content writes colours as "#rrggbb" texts as well as {"r", "g", "b", "a"} objects.
                if (isNull)
                    break;
                const std::optional<engine::Color> colour = engine::Color::FromHex(text);
                if (!colour) {
                    Log::ErrorFormat("Field {0} holds '{1}', which is no colour: write \"#rrggbb\", \"#rrggbbaa\" or "
                                     "an object of \"r\", \"g\", \"b\" and \"a\"",
                                     name, text);
                    break;
                }
                // Both colour types go through one parser, and the smaller type is converted from
                // its result.
                if (&type == &engine::TypeOf<engine::Color>())
                    *static_cast<engine::Color*>(value) = *colour;
                else
                    *static_cast<engine::Color32*>(value) = engine::Color32(*colour);
            }
            break; // a leaf where any other object belongs leaves it as it is
        case TypeKind::Any: {
            // A value of no declared type keeps the leaf's text; a null holds nothing.
            const auto* json = dynamic_cast<const JsonProperty*>(&leaf);
            // A plain StringProperty, as SetFromText and map keys use, has no object type, hence
            // the cast that may give null. With one, a bare null holds nothing under either
            // treatment, while a quoted "null" is kept as text when the treatment is not the
            // default.
            const bool holdsNothing = isNull || (json && (json->ObjectType == JsonObjectType::Null ||
                                                          json->ObjectType == JsonObjectType::Object ||
                                                          json->ObjectType == JsonObjectType::Array));
            *static_cast<engine::Boxed*>(value) = holdsNothing ? engine::Boxed() : engine::Boxed::Of(text);
            break;
        }
        default: break;
        }
    }

    // The counterpart of Leaf for a value that is an object or array in the JSON. Kinds without a
    // case, such as numbers and texts, ignore a sub-tree and keep their value.
    void Tree(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& type, void* value, int depth) {
        // Bounds the recursion also for trees that were built in code and did not pass the
        // parser's own limit. What lies deeper is left unread without a message. The count grows
        // by one for an optional or a shared pointer too, not just for a level of JSON.
        if (depth > Json::MaxDepth)
            return;
        switch (type.kind) {
        case TypeKind::Record:
            if (AsElements(type))
                List(tree, type, value, depth);
            else
                Fields(*tree, type, value, depth);
            break;
        case TypeKind::List: List(tree, type, value, depth); break;
        case TypeKind::Map: Map(tree, type, value, depth); break;
        case TypeKind::Optional: Tree(tree, type.element(), type.optional.emplace(value), depth + 1); break;
        // The old pointer is always replaced. When Object cannot make anything, it has logged why
        // and the pointer becomes null.
        case TypeKind::Shared: type.shared.set(value, Object(tree, type.element(), depth + 1)); break;
        // Passing the type of the box as the expected type tells Resolve that any record will do.
        // Without a usable type name it returns that same type, and the box keeps its content.
        case TypeKind::Any: {
            const TypeInfo* named = Resolve(*tree, engine::TypeOf<engine::Boxed>());
            if (named && named != &engine::TypeOf<engine::Boxed>())
                if (auto made = Object(tree, *named, depth + 1))
                    *static_cast<engine::Boxed*>(value) = engine::Boxed(*named, std::move(made));
            break;
        }
        default: break;
        }
    }

    /// A new object of `expected`, or of the type that the tree names when that type fits; null, logged, when
    /// neither can be made. Shares the element part.
    std::shared_ptr<void> Object(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& expected, int depth) {
        // A field that wants the raw tree gets the very tree that was parsed, shared and not
        // copied, so later changes to it are seen by all its holders.
        if (&expected == &engine::TypeOf<PropertyTree>())
            return tree;
        const TypeInfo* type = Resolve(*tree, expected);
        if (!type)
            return nullptr;
        if (type == &engine::TypeOf<PropertyTree>())
            return tree;
        if (!type->CanCreate()) {
            Log::ErrorFormat("Cannot create an object of type {0} from JSON", type->name);
            return nullptr;
        }
        std::shared_ptr<void> whole =
            type->constructShared ? type->constructShared() : std::shared_ptr<void>(type->construct(), type->destroy);
        // The hook has to see a filled object, so it comes after Tree. Inner objects that were
        // made through this method have had their own call by then.
        Tree(tree, *type, whole.get(), depth);
        if (type->kind == TypeKind::Record)
            type->FinishReading(whole.get());
        // When a derived type was made for a pointer to its base, the result points to the base
        // part but shares ownership of the whole, so releasing the last pointer destroys the
        // complete object.
        return &expected == type ? whole : std::shared_ptr<void>(whole, type->Upcast(whole.get(), expected));
    }

    /// The type that the tree names where it fits `expected`; `expected` when it names none.
    static const TypeInfo* Resolve(const PropertyTree& tree, const TypeInfo& expected) {
        const auto named = tree.GetProperty(Json::EncodedTypeKey);
        if (!named || named->Value().empty())
            return &expected;
        const TypeInfo* found = ReflectionUtility::GetTypeIncludingFormerNames(named->Value());
        // An unknown name falls back to the expected type without a message. A known type that
        // does not fit is treated more strictly: it is logged and gives null, since filling the
        // expected type from another type's data would be wrong.
        if (!found)
            return &expected;
        const bool anyData = &expected == &engine::TypeOf<engine::Boxed>();
        if (anyData ? found->kind == TypeKind::Record : found->Is(expected))
            return found;
        // A property tree can hold any object, so a name of some other type inside it is just
        // data.
        if (&expected == &engine::TypeOf<PropertyTree>())
            return &expected;
        Log::ErrorFormat("JSON names the type {0}, which is no {1}", found->name, expected.name);
        return nullptr;
    }

    void Fields(const PropertyTree& tree, const TypeInfo& type, void* object, int depth) {
        if (auto* custom = static_cast<ICustomJsonSerialization*>(
                type.Upcast(object, engine::TypeOf<ICustomJsonSerialization>()))) {
            custom->Deserialize(tree);
            return;
        }
        // Works from the keys of the tree, not from the fields: a key without a field is passed
        // over, and a field without a key keeps its value. Populate builds on this to overlay a
        // few settings on an existing object. All leaves are set before any sub-tree, whatever
        // their order in the text.
        for (const auto& [key, leaf] : tree.GetProperties())
            if (auto bound = FieldFor(type, object, key); bound.info)
                Leaf(*leaf, bound.info->type(), bound.value, bound.info->name);
        for (const auto& [key, sub] : tree.GetPropertyTrees())
            if (auto bound = FieldFor(type, object, key); bound.info)
                Tree(sub, bound.info->type(), bound.value, depth + 1);
    }

private:
    static TypeInfo::BoundField FieldFor(const TypeInfo& type, void* object, const std::string& key) {
        TypeInfo::BoundField found;
        type.ForEachField(object, [&](const FieldInfo& field, void* value) {
            // The first field with the key wins if two share one. A result whose `info` is still
            // null means that there is no such field.
            if (!found.info && !Skipped(field) && KeyOf(field) == key)
                found = {&field, value};
        });
        return found;
    }

    // Runs in two passes: the highest index gives the size, then the elements are filled in place.
    // Keys that are not whole numbers are ignored in both passes.
    void List(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& type, void* list, int depth) {
        std::size_t count = 0;
        const auto indexOf = [](const std::string& key) -> std::optional<std::size_t> {
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
            if (error != std::errc() || end != key.data() + key.size())
                return std::nullopt;
            return index;
        };
        for (const auto& [key, leaf] : tree->GetProperties())
            if (const auto index = indexOf(key))
                count = std::max(count, *index + 1);
        for (const auto& [key, sub] : tree->GetPropertyTrees())
            if (const auto index = indexOf(key))
                count = std::max(count, *index + 1);
        // Indices come from the text, so a huge one must not make a huge list.
        const std::size_t entries = tree->GetProperties().size() + tree->GetPropertyTrees().size();
        // Example: an object with the keys "0" and "900000000" has 2 entries but would need
        // 900000001 elements, so it is refused and the list stays untouched. A gap is refused in
        // the same way: "0" and "2" alone ask for 3 elements.
        if (count > entries) {
            Log::Error("A JSON array has indices beyond its length");
            return;
        }
        if (!type.list.reset(list, count)) {
            Log::ErrorFormat("A JSON array of {0} elements does not fit {1}", count, type.name);
            return;
        }
        const TypeInfo& element = type.element();
        for (const auto& [key, leaf] : tree->GetProperties())
            if (const auto index = indexOf(key))
                type.list.edit(list, *index, [&, &key = key, &leaf = leaf](void* item) {
                    Leaf(*leaf, element, item, "array[" + key + "]");
                });
        for (const auto& [key, sub] : tree->GetPropertyTrees())
            if (const auto index = indexOf(key))
                type.list.edit(list, *index, [&, &sub = sub](void* item) { Tree(sub, element, item, depth + 1); });
    }

    void Map(const std::shared_ptr<PropertyTree>& tree, const TypeInfo& type, void* map, int depth) {
        // A map is replaced, not merged: entries that the JSON lacks are gone afterwards.
        type.map.clear(map);
        const TypeInfo& key = type.key();
        // Makes the callback with which the map fills a new key. The key's text goes through Leaf,
        // so number, boolean and enum keys follow the same rules as values. The callback refers to
        // locals of this method and must not be kept beyond it.
        const auto fillKey = [&](const std::string& text) {
            return [&, text](void* keyValue) { Leaf(StringProperty(text), key, keyValue, "key"); };
        };
        for (const auto& [name, leaf] : tree->GetProperties())
            Leaf(*leaf, type.element(), type.map.insert(map, fillKey(name)), name);
        for (const auto& [name, sub] : tree->GetPropertyTrees())
            Tree(sub, type.element(), type.map.insert(map, fillKey(name)), depth + 1);
    }

    void Integer(const std::string& text, const TypeInfo& type, void* value, std::string_view name, bool isNull) {
        if (isNull) {
            type.SetInteger(value, 0);
            return;
        }
        const char* end = text.data() + text.size();
        // Parsed as unsigned, so that values up to 18446744073709551615 are read and a minus sign
        // is refused.
        if (!type.isSigned && type.size == 8) {
            std::uint64_t number = 0;
            const auto [at, error] = std::from_chars(text.data(), end, number);
            if (error == std::errc() && at == end)
                *static_cast<std::uint64_t*>(value) = number;
            else
                Unparsed(name, text, type, value);
            return;
        }
        std::int64_t number = 0;
        const auto [at, error] = std::from_chars(text.data(), end, number);
        // A number that parses but that Holds turns down is not cut to fit. Stored in one unsigned
        // byte, 300 would become 44; instead it is logged and becomes 0. "1.5" and "1e3" fail as
        // well, because the text is not used up.
        if (error == std::errc() && at == end && type.Holds(number))
            type.SetInteger(value, number);
        else
            Unparsed(name, text, type, value);
    }

    /// "[-][d.]hh:mm:ss[.fffffff]"
    static std::optional<engine::TimeSpan> ParseSpan(std::string_view text) {
        // The sign is taken off here and applied to the finished sum, so "-1.02:00:00" means minus
        // 26 hours, not minus one day plus two hours.
        const bool negative = text.starts_with('-');
        if (negative)
            text.remove_prefix(1);
        // A part must be all digits to its end. A minus inside, as in "01:-5:00", parses as -5 and
        // is turned down by the last condition.
        const auto number = [&](std::string_view part, std::int64_t& result) {
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), result);
            return !part.empty() && error == std::errc() && end == part.data() + part.size() && result >= 0;
        };
        std::int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
        const std::size_t firstColon = text.find(':');
        if (firstColon == std::string_view::npos)
            return std::nullopt;
        std::string_view head = text.substr(0, firstColon);
        // The text was split at the first colon before looking for a dot, so the dot after the
        // days cannot be confused with the one before the fraction.
        if (const std::size_t dot = head.find('.'); dot != std::string_view::npos) {
            if (!number(head.substr(0, dot), days))
                return std::nullopt;
            head = head.substr(dot + 1);
        }
        std::string_view rest = text.substr(firstColon + 1);
        const std::size_t secondColon = rest.find(':');
        // Two colons are required, so "07:05" is no span. Hours stop at 23: a full day is
        // "1.00:00:00", not "24:00:00".
        if (secondColon == std::string_view::npos || !number(head, hours) || hours > 23 ||
            !number(rest.substr(0, secondColon), minutes) || minutes > 59)
            return std::nullopt;
        std::string_view secondsPart = rest.substr(secondColon + 1);
        if (const std::size_t dot = secondsPart.find('.'); dot != std::string_view::npos) {
            const std::string_view digits = secondsPart.substr(dot + 1);
            if (digits.size() > 7 || !number(digits, fraction))
                return std::nullopt;
            // Pads the fraction to seven digits, which makes it a count of ticks at 10,000,000 a
            // second: ".5" becomes 5,000,000 and ".05" becomes 500,000.
            for (std::size_t i = digits.size(); i < 7; ++i)
                fraction *= 10;
            secondsPart = secondsPart.substr(0, dot);
        }
        // The limit on days keeps the sum below in range: 10,000,000 days are 8.64e18 ticks, and a
        // signed 64-bit integer ends near 9.22e18.
        if (!number(secondsPart, seconds) || seconds > 59 || days > 10'000'000)
            return std::nullopt;
        // Example: "1.02:03:04.5" gives 26 hours, then 1563 minutes, then 93784 seconds, and
        // 937,845,000,000 ticks with the fraction.
        const std::int64_t ticks = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 10'000'000 + fraction;
        return engine::TimeSpan{negative ? -ticks : ticks};
    }

    // Accepts any case and surrounding spaces, so " TRUE " is true, but "1" is neither. The lambda
    // takes an unsigned char because tolower is undefined for negative values.
    static std::optional<bool> ParseBool(std::string_view text) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "true")
            return true;
        if (lower == "false")
            return false;
        return std::nullopt;
    }

    // Overwrites the value with zero, so a default set by the constructor does not survive a bad
    // text. `type` must be a boolean, integer, float or enum, the kinds from which it is called.
    static void Unparsed(std::string_view name, const std::string& text, const TypeInfo& type, void* value) {
        Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name, text);
        if (type.kind == TypeKind::Float)
            type.SetFloat(value, 0);
        else
            type.SetInteger(value, 0);
    }

    StringNullTreatment treatment;
};

} // namespace

// Writes by the type passed in and does not look for a more derived one. The type name appears at
// the top level just when the type itself carries EncodeInstanceTypeToJson.
std::string Json::SerializeToString(const TypeInfo& type, const void* value, bool prettyPrint) {
    Writer writer;
    writer.Value(type, value, nullptr);
    return prettyPrint ? PrettyPrintJson(writer.out) : std::move(writer.out);
}

engine::Boxed Json::DeserializeFromPropertyTree(const TypeInfo& type, const std::shared_ptr<PropertyTree>& shared,
                                                StringNullTreatment treatment) {
    if (!shared) {
        Exceptions::Throw(ArgumentError("Property tree cannot be null"));
        return {};
    }
    Reader reader(treatment);
    // Resolved here as well as in Object, so that the box is labelled with the type that the JSON
    // names and not the one the caller asked for. In Object the same name then fits itself.
    const TypeInfo* resolved = Reader::Resolve(*shared, type);
    if (!resolved)
        return {};
    const auto object = reader.Object(shared, *resolved, 0);
    if (!object)
        return {};
    return engine::Boxed::FromShared(*resolved, object);
}

// Malformed text does not end in the empty box: the parser throws. Blank text parses to an empty
// tree and so gives an object with the values it was constructed with.
engine::Boxed Json::DeserializeFromString(const TypeInfo& type, std::string_view json, StringNullTreatment treatment) {
    const auto tree = GetPropertyTreeFromJson(json);
    if (!tree) {
        Log::Error("Can't deserialize as object");
        return {};
    }
    return DeserializeFromPropertyTree(type, tree, treatment);
}

// Goes directly to Fields, so a type name in the tree has no effect: the object already exists and
// must be of `type`. FinishReading follows, as it does for a newly made object.
void Json::Populate(const PropertyTree& tree, const TypeInfo& type, void* object, StringNullTreatment treatment) {
    Reader reader(treatment);
    reader.Fields(tree, type, object, 0);
    type.FinishReading(object);
}

} // namespace Velmoran

namespace Velmoran {

// Wraps the text in a plain StringProperty, so that a setting given as text follows the same rules
// as a JSON leaf. `value` must already be a live object of `type`.
void Json::SetFromText(const std::string& text, const TypeInfo& type, void* value, std::string_view name,
                       StringNullTreatment treatment) {
    Reader(treatment).Leaf(StringProperty(text), type, value, name);
}

} // namespace Velmoran
