/*
 * Writes described objects as XML and reads them back, going through a property tree in both
 * directions. Writing turns the object into JSON, the JSON into a tree and the tree into elements;
 * reading rebuilds the tree and lets the JSON layer make the object. Two pairs of entry points
 * share this path: the `Serializer` pair logs a failure and gives an empty result, the
 * `ObjectSerializer` pair throws `SerializationError`.
 */
#include "engine/core/log.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/property_tree.h"
#include "framework/serialization/json.h"

#include <pugixml.hpp>

#include <sstream>

// The XML form mirrors the framework's string tree of the object: a leaf is <value key="...">text</value>, a record
// or list is <tree key="..."> with its members inside, and a list is marked sequence="true". Keys stay attributes, so
// that any key, an index included, can be written.

namespace Velmoran {

namespace {

void WriteTree(const PropertyTree& tree, pugi::xml_node& element) {
    // The mark is written only for lists; when it is absent, reading takes it as false.
    if (tree.HasSequentialLayout)
        element.append_attribute("sequence") = "true";
    // All leaves are written before all subtrees, so the order between a leaf and a subtree is not
    // kept; the keys tell the members apart.
    for (const auto& [key, leaf] : tree.GetProperties()) {
        pugi::xml_node value = element.append_child("value");
        value.append_attribute("key") = key.c_str();
        value.text() = leaf->Value().c_str();
    }
    for (const auto& [key, subtree] : tree.GetPropertyTrees()) {
        pugi::xml_node child = element.append_child("tree");
        child.append_attribute("key") = key.c_str();
        WriteTree(*subtree, child);
    }
}

std::shared_ptr<PropertyTree> ReadTree(const pugi::xml_node& element, int depth) {
    // The root has depth 0, so a tree exactly `MaxDepth` levels below it is still accepted. The
    // limit keeps deeply nested input from exhausting the stack through the recursion.
    if (depth > Json::MaxDepth)
        throw std::runtime_error("the XML is nested too deeply");
    auto tree = std::make_shared<PropertyTree>();
    tree->HasSequentialLayout = element.attribute("sequence").as_bool();
    for (const pugi::xml_node& child : element.children()) {
        const std::string_view name = child.name();
        const pugi::xml_attribute key = child.attribute("key");
        // An empty key passes, a missing one does not. Stray text between elements is also a child
        // node without attributes, so it ends up here with an empty name.
        if (!key)
            throw std::runtime_error(fmt::format("an element <{}> has no key", name));
        if (name == "value")
            tree->AddProperty(key.value(), child.text().get());
        else if (name == "tree")
            tree->AddPropertyTree(key.value(), ReadTree(child, depth + 1));
        else
            throw std::runtime_error(fmt::format("an element <{}> is neither a value nor a tree", name));
    }
    return tree;
}

engine::Bytes WriteXml(const engine::TypeInfo& type, const void* value) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("object");
    root.append_attribute("type") = type.name.c_str();
    // A null is written as a bare root with its type and the nil mark, which reading turns back
    // into an empty box.
    if (!value) {
        root.append_attribute("nil") = "true";
    } else {
        const auto tree = Json::GetPropertyTreeFromJson(Json::SerializeToString(type, value));
        if (!tree)
            throw SerializationError(fmt::format("A {} cannot be written as XML", type.name));
        WriteTree(*tree, root);
    }
    std::ostringstream text;
    document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string written = text.str();
    return engine::Bytes(written.begin(), written.end());
}

/// Empty for a written null. `exactType` also refuses an object written as another type.
engine::Boxed ReadXml(const engine::TypeInfo& type, engine::ByteSpan input, bool exactType) {
    if (input.empty())
        throw SerializationError("There are no bytes to read an object from.");
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(input.data(), input.size());
    if (!parsed)
        throw SerializationError(
            fmt::format("The XML cannot be read: {} at byte {}", parsed.description(), parsed.offset));
    const pugi::xml_node root = document.child("object");
    if (!root)
        throw SerializationError("the XML holds no <object>");
    // This view points into `document`, which outlives it. A missing attribute gives an empty
    // name.
    const std::string_view written = root.attribute("type").value();
    // The type is compared before the nil mark is looked at, so with `exactType` even a null
    // written for another type is refused.
    if (exactType && written != type.name)
        throw SerializationError(fmt::format("The stored object is a {}, not a {}", written, type.name));
    if (root.attribute("nil").as_bool())
        return {};
    return Json::DeserializeFromPropertyTree(type, ReadTree(root, 0));
}

} // namespace

std::optional<engine::Bytes> Serializer::SerializeXML(const engine::TypeInfo& type, const void* value) {
    try {
        return WriteXml(type, value);
    } catch (const std::exception& error) {
        engine::LogInfo("{}", error.what());
        return std::nullopt;
    }
}

// An empty box means either a written null or a failed read; only the log tells them apart. The
// stored type name is not compared.
engine::Boxed Serializer::DeserializeXML(const engine::TypeInfo& type, engine::ByteSpan input) {
    try {
        return ReadXml(type, input, false);
    } catch (const std::exception& error) {
        engine::LogInfo("{}", error.what());
        return {};
    }
}

// A `SerializationError` passes through unchanged and other standard exceptions are wrapped with
// their message, so callers have one type to catch.
engine::Bytes ObjectSerializer::WriteDataContract(const engine::TypeInfo& type, const void* value) {
    try {
        return WriteXml(type, value);
    } catch (const SerializationError&) {
        throw;
    } catch (const std::exception& error) {
        throw SerializationError(error.what());
    }
}

engine::Boxed ObjectSerializer::ReadDataContract(const engine::TypeInfo& type, engine::ByteSpan input) {
    try {
        // The depth, key and element errors from `ReadTree` are plain runtime errors and reach the
        // caller through the wrapping below.
        return ReadXml(type, input, true);
    } catch (const SerializationError&) {
        throw;
    } catch (const std::exception& error) {
        throw SerializationError(error.what());
    }
}

} // namespace Velmoran
