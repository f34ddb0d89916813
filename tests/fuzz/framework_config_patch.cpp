// Feeds arbitrary text as a remote patch of a configuration whose nodes are alive: a patch that is no JSON is
// refused, and any other is merged into the tree and the nodes without a crash or an unbounded allocation.

#include "engine/core/log.h"
#include "framework/config/config.h"
#include "framework/config/config_node.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"

#include <cstdint>
#include <string_view>

namespace {

struct Part {
    float weight = 1;
    static void Describe(engine::TypeBuilder<Part>& type) { type.Field("weight", &Part::weight); }
};

struct Node : Velmoran::Config::ConfigNode {
    std::string Key() const override { return "node"; }
    int count = 0;
    std::string name;
    std::vector<int> list{1, 2, 3};
    std::array<int, 2> fixed{};
    engine::OrderedMap<std::string, int> map{{"a", 1}};
    std::shared_ptr<Part> part = std::make_shared<Part>();
    std::vector<std::shared_ptr<Part>> parts;

    static void Describe(engine::TypeBuilder<Node>& type) {
        type.Base<Velmoran::Config::ConfigNode>();
        type.Field("count", &Node::count);
        type.Field("name", &Node::name);
        type.Field("list", &Node::list);
        type.Field("fixed", &Node::fixed);
        type.Field("map", &Node::map);
        type.Field("part", &Node::part);
        type.Field("parts", &Node::parts);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        Velmoran::RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Node, Part>();
        Velmoran::Exceptions::Initialize(nullptr);
        return true;
    }();
    (void)registered;
    auto shipped = Velmoran::Json::GetPropertyTreeFromJson(
        R"({"node":{"count":1,"name":"x","list":[1,2],"map":{"a":2},"part":{"weight":3},"parts":[{"weight":1}]}})");
    Velmoran::Config::Config config(*shipped);
    const auto node = config.GetConfigNode<Node>("node");
    std::shared_ptr<Velmoran::PropertyTree> patch;
    try {
        patch = Velmoran::Json::GetPropertyTreeFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    try {
        config.Update(*patch);
        config.GetConfigNode<Node>("node");
    } catch (const Velmoran::ArgumentError&) {
        // a key taken twice inside the patch
    }
    return 0;
}
