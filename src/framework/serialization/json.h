#pragma once

#include "engine/reflect/type_builder.h"
#include "framework/config/property_tree.h"

#include <stdexcept>

namespace Velmoran {

/// What a parsed leaf was in the JSON text.
enum class JsonObjectType : std::int32_t {
    String = 0,
    Object = 1,
    Number = 2,
    Boolean = 3,
    Array = 4,
    Null = 5,
};

/// A leaf of parsed JSON: an observable text that remembers whether it was quoted.
class JsonProperty : public StringProperty {
public:
    explicit JsonProperty(std::string text, JsonObjectType type = JsonObjectType::String)
        : StringProperty(std::move(text)), ObjectType(type), EnquoteValue(type == JsonObjectType::String) {}

    JsonObjectType ObjectType;
    bool EnquoteValue;
};

/// JSON text that cannot be read. The parse gives no partial result.
class InvalidJsonFormatException : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Whether a leaf "null" clears the field that it is read into, or is read as the text "null".
enum class StringNullTreatment : std::int32_t {
    Default = 0,
    NullToString = 1,
};

/// Field markers, added with `TypeBuilder::With`; type markers with `TypeBuilder::Attribute`.
struct DontSerializeToJson {};
/// The field's key in JSON, both ways.
struct SerializeToJsonAs {
    std::string alias;
};
/// Numbers, flags and enumerators written as quoted texts; on an enumeration type, its names.
struct SerializeToJsonAsString {};
/// The object's concrete type is written first, as "core_InstanceType".
struct EncodeInstanceTypeToJson {};
/// On a collection type (`TypeInfo::IsCollection`): written and read as an object of its fields, where a collection
/// is otherwise an array of its elements.
struct SerializeToJsonDirectly {};

/// A type that writes and reads its own JSON tree.
class ICustomJsonSerialization {
public:
    virtual ~ICustomJsonSerialization() = default;
    virtual std::shared_ptr<PropertyTree> Serialize() const = 0;
    virtual void Deserialize(const PropertyTree& tree) = 0;
};

/// The framework's JSON: text to property trees and back, and described objects to text and back.
///
/// Objects name their concrete type in "core_InstanceType" where the declared type does not say it (a pointer to an
/// interface or an abstract class). On reading, that name is only followed when it names a registered type that
/// fits the type asked for.
class Json {
public:
    static constexpr std::string_view EncodedTypeKey = "core_InstanceType";
    static constexpr std::string_view EncodedValueKey = "core_InstanceValue";
    /// Deeper nesting than this is refused, so that hostile text cannot exhaust the stack.
    static constexpr int MaxDepth = 200;

    /// A top-level object or array is the root itself; an empty text an empty tree. Text that is cut short, that
    /// goes on after the root's closing bracket, or that holds a word other than true, false, null or a number
    /// throws `InvalidJsonFormatException`, whose message names `source` (a file's name, say) and the line and
    /// column.
    static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view json, std::string_view source = {});
    /// The same, keeping at most `maxEntries` entries of each array: the rest are read, so that the text is checked
    /// whole, and let go at once, so that a hostile list of millions costs no more memory than its first entries.
    static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view json, std::string_view source,
                                                                 std::size_t maxEntries);
    /// `end` gets the place of the closing bracket of the level parsed from `start`.
    static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view json, std::size_t start,
                                                                 std::size_t& end);
    /// Compact; an array's entries in index order.
    static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false);

    template <class T>
    static std::string SerializeToString(const T& value, bool prettyPrint = false) {
        return SerializeToString(engine::TypeOf<T>(), &value, prettyPrint);
    }
    static std::string SerializeToString(const engine::TypeInfo& type, const void* value, bool prettyPrint = false);
    template <class T>
    static std::shared_ptr<PropertyTree> SerializeToPropertyTree(const T& value) {
        return GetPropertyTreeFromJson(SerializeToString(value));
    }

    /// A new object of `type`, or of the fitting type that the tree names; empty on a failure, which is logged or
    /// goes to the exceptions switch.
    static engine::Boxed DeserializeFromPropertyTree(const engine::TypeInfo& type,
                                                     const std::shared_ptr<PropertyTree>& tree,
                                                     StringNullTreatment treatment = StringNullTreatment::Default);
    static engine::Boxed DeserializeFromString(const engine::TypeInfo& type, std::string_view json,
                                               StringNullTreatment treatment = StringNullTreatment::Default);
    template <class T>
    static std::shared_ptr<T> DeserializeFromString(std::string_view json,
                                                    StringNullTreatment treatment = StringNullTreatment::Default) {
        return DeserializeFromString(engine::TypeOf<T>(), json, treatment).template ShareAs<T>();
    }
    template <class T>
    static std::shared_ptr<T> DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree) {
        return DeserializeFromPropertyTree(engine::TypeOf<T>(), tree).template ShareAs<T>();
    }

    /// Sets the fields of an existing record from a tree; fields that the tree leaves out keep their values.
    static void Populate(const PropertyTree& tree, const engine::TypeInfo& type, void* object,
                         StringNullTreatment treatment = StringNullTreatment::Default);

    /// Reads a leaf's text into a value of `type` by the rules of the reader; `name` is for the error when it does
    /// not fit.
    static void SetFromText(const std::string& text, const engine::TypeInfo& type, void* value, std::string_view name,
                            StringNullTreatment treatment = StringNullTreatment::Default);

    static std::string Enquote(std::string_view text) { return "\"" + std::string(text) + "\""; }
    static std::string Escape(std::string_view text);
    static std::string PrettyPrintJson(std::string_view json);
    /// The JSON number grammar, exactly.
    static bool IsValidJsonNumber(std::string_view text);
};

} // namespace Velmoran
