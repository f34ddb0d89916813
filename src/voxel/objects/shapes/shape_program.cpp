/*
 * Turns the JSON text of a shape program into a voxel model. `Evaluate` merges the program with
 * those it extends, sets the sizes and allocates the voxel arrays, and only then lets a `Painter`
 * draw the shapes into them. Mirrors and repeats push placements onto a stack, which `Put` applies
 * to each voxel of a solid shape before clipping it to the volume. Later shapes overwrite earlier
 * ones, so the order of the list matters. Checks that do not hold end in `Fail`, which throws with
 * the field's path, built up as the calls descend.
 */
#include "engine/resources/json_value.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace holdvane {

namespace {

using engine::JsonValue;

// The message is the field's path, a colon and the reason, as in "shapes[2].box.from: three
// numbers are wanted".
[[noreturn]] void Fail(std::string_view where, std::string_view why) {
    throw std::runtime_error(fmt::format("{}: {}", where, why));
}

// Rounds down, not towards zero: 2.7 gives 2 and -0.5 gives -1. Numbers beyond 1048576 either way
// are refused, which also keeps the cast to `int` defined.
int Integer(const JsonValue& value, std::string_view where) {
    if (!value.IsNumber())
        Fail(where, "a number is wanted");
    const double number = value.AsNumber();
    if (!std::isfinite(number) || std::abs(number) > 1 << 20)
        Fail(where, "the number is out of range");
    return static_cast<int>(std::floor(number));
}

Int3 Triple(const JsonValue& value, std::string_view where) {
    if (!value.IsArray() || value.AsArray().size() != 3)
        Fail(where, "three numbers are wanted");
    const auto& items = value.AsArray();
    return {Integer(items[0], where), Integer(items[1], where), Integer(items[2], where)};
}

/// One step that maps a shape's voxel onto the volume: a shift, or a mirror across the volume on one axis.
struct Placement {
    Int3 shift{};
    // 0, 1 or 2 mirrors x, y or z; -1 means a plain shift. A mirror is pushed with a zero shift,
    // so each placement does just one of the two.
    int mirrorAxis = -1;
};

// Draws shapes into the state of the model it refers to. The state's edges must be set and its
// arrays allocated before the first shape, since the constructor copies the edges and `Put` writes
// straight into the arrays.
class Painter {
public:
    Painter(const JsonValue& program, ShapeModel& model) : model(model) {
        VoxelState& state = model.state;
        size = {state.xSize, state.ySize, state.zSize};
        // Set before the table is read, so a program can give "solid" another byte. Colours have
        // no name built in. Values in both tables are clamped to a byte: 300 becomes 255.
        bricks["solid"] = 1;
        if (const JsonValue* table = program.Find("bricks"); table && table->IsObject())
            for (const auto& [name, value] : table->AsObject())
                bricks[name] = static_cast<std::uint8_t>(std::clamp(Integer(value, "bricks." + name), 0, 255));
        if (const JsonValue* table = program.Find("colors"); table && table->IsObject())
            for (const auto& [name, value] : table->AsObject())
                colors[name] = static_cast<std::uint8_t>(std::clamp(Integer(value, "colors." + name), 0, 255));
    }

    // Calls itself through `Shape` for the children of mirrors and repeats, and the path grows
    // with it: "shapes[1].shapes[0]" is the first child of the second shape.
    void Shapes(const JsonValue& shapes, const std::string& where) {
        if (!shapes.IsArray())
            Fail(where, "a list of shapes is wanted");
        int index = 0;
        for (const JsonValue& shape : shapes.AsArray())
            Shape(shape, fmt::format("{}[{}]", where, index++));
    }

private:
    // What a solid shape writes into each voxel. The defaults hold when a shape names neither
    // brick nor colour, and brick 1 here stays 1 even if the program redefines "solid".
    struct Ink {
        std::uint8_t brick = 1;
        std::uint8_t color = 0;
        bool carve = false;
    };

    // The keys are tried in a fixed order and the first one found decides, so an object with both
    // "box" and "wedge" draws only the box. Ink is read for the three solid shapes alone; layers,
    // mirrors and repeats take no "brick", "color" or "carve" of their own.
    void Shape(const JsonValue& shape, const std::string& where) {
        if (!shape.IsObject())
            Fail(where, "a shape is an object");
        if (const JsonValue* box = shape.Find("box"))
            return Box(*box, InkOf(shape, where), where + ".box");
        if (const JsonValue* wedge = shape.Find("wedge"))
            return Wedge(*wedge, InkOf(shape, where), where + ".wedge");
        if (const JsonValue* cylinder = shape.Find("cylinder"))
            return Cylinder(*cylinder, InkOf(shape, where), where + ".cylinder");
        if (const JsonValue* layers = shape.Find("layers"))
            return Layers(*layers, shape, where + ".layers");
        if (const JsonValue* mirror = shape.Find("mirror")) {
            static const std::map<std::string, int> axes{{"x", 0}, {"y", 1}, {"z", 2}};
            const auto axis = mirror->IsText() ? axes.find(mirror->AsText()) : axes.end();
            if (axis == axes.end())
                Fail(where + ".mirror", "\"x\", \"y\" or \"z\" is wanted");
            const JsonValue& children = Children(shape, where);
            Shapes(children, where + ".shapes");
            // The children have been drawn once as they are; with the mirror on the stack they are
            // drawn a second time. A mirror inside another mirror therefore gives four copies, and
            // where copies overlap the later one wins.
            placements.push_back({{}, axis->second});
            Shapes(children, where + ".shapes");
            placements.pop_back();
            return;
        }
        if (const JsonValue* repeat = shape.Find("repeat")) {
            // A count of 0 draws nothing, and the first copy has a shift of 0. The largest
            // product, 1048576 * 1023, still fits an `int`.
            const int count = Integer(repeat->At("count"), where + ".repeat.count");
            if (count < 0 || count > 1024)
                Fail(where + ".repeat.count", "0 to 1024 repeats");
            const Int3 step = Triple(repeat->At("step"), where + ".repeat.step");
            const JsonValue& children = Children(shape, where);
            for (int i = 0; i < count; ++i) {
                placements.push_back({{step[0] * i, step[1] * i, step[2] * i}, -1});
                Shapes(children, where + ".shapes");
                placements.pop_back();
            }
            return;
        }
        Fail(where, "no shape: box, wedge, cylinder, layers, mirror or repeat is wanted");
    }

    static const JsonValue& Children(const JsonValue& shape, const std::string& where) {
        const JsonValue* children = shape.Find("shapes");
        if (!children)
            Fail(where, "its \"shapes\" are missing");
        return *children;
    }

    // Text must be a known name, while a number is used directly and clamped to 0 to 255. The
    // caller picks the table, so a brick and a colour may share a name.
    std::uint8_t Named(const JsonValue& value, const std::map<std::string, std::uint8_t>& names,
                       const std::string& where) const {
        if (value.IsText()) {
            const auto found = names.find(value.AsText());
            if (found == names.end())
                Fail(where, fmt::format("there is no \"{}\"", value.AsText()));
            return found->second;
        }
        return static_cast<std::uint8_t>(std::clamp(Integer(value, where), 0, 255));
    }

    Ink InkOf(const JsonValue& shape, const std::string& where) const {
        Ink ink;
        if (const JsonValue* brick = shape.Find("brick"))
            ink.brick = Named(*brick, bricks, where + ".brick");
        if (const JsonValue* color = shape.Find("color"))
            ink.color = Named(*color, colors, where + ".color");
        // Only a JSON `true` carves; 1 or "true" leaves the shape solid.
        if (const JsonValue* carve = shape.Find("carve"))
            ink.carve = carve->IsBool() && carve->AsBool();
        return ink;
    }

    // Loops over the box as written, without clipping, because a placement can still bring voxels
    // from outside the volume into it; `Put` does the clipping. If "to" is not above "from" on
    // some axis, nothing is drawn.
    void Box(const JsonValue& box, const Ink& ink, const std::string& where) {
        const Int3 from = Triple(box.At("from"), where + ".from");
        const Int3 to = Triple(box.At("to"), where + ".to");
        for (int x = from[0]; x < to[0]; ++x)
            for (int y = from[1]; y < to[1]; ++y)
                for (int z = from[2]; z < to[2]; ++z)
                    Put({x, y, z}, ink);
    }

    void Wedge(const JsonValue& wedge, const Ink& ink, const std::string& where) {
        const Int3 from = Triple(wedge.At("from"), where + ".from");
        const Int3 to = Triple(wedge.At("to"), where + ".to");
        const std::string up = wedge.Find("up") && wedge.At("up").IsText() ? wedge.At("up").AsText() : "+x";
        if (up != "+x" && up != "-x" && up != "+z" && up != "-z")
            Fail(where + ".up", "\"+x\", \"-x\", \"+z\" or \"-z\" is wanted");
        const int axis = up[1] == 'x' ? 0 : 2;
        // At least 1, so that the division below never divides by zero; a wedge with no length has
        // no columns to draw anyway.
        const int length = std::max(to[axis] - from[axis], 1);
        const int height = to[1] - from[1];
        for (int x = from[0]; x < to[0]; ++x)
            for (int z = from[2]; z < to[2]; ++z) {
                const int along = (axis == 0 ? x : z) - from[axis];
                // Steps are counted from the foot of the slope. For "-x" over 10 columns, the
                // first column has step 9, the highest, and the last has step 0.
                const int step = up[0] == '+' ? along : length - 1 - along;
                // The column under the slope's top at this step: one voxel at the foot, full height at the top.
                const int top = from[1] + (height * (step + 1) + length - 1) / length;
                // The division above rounds up. From y 2 to 8 over 10 columns, step 0 gives (6 +
                // 9) / 10 = 1 and a top of 3, step 4 gives 39 / 10 = 3 and a top of 5, and step 9
                // gives 69 / 10 = 6 and a top of 8.
                for (int y = from[1]; y < top; ++y)
                    Put({x, y, z}, ink);
            }
    }

    // Draws an upright cylinder: "center" gives x and z, and "from" and "to" are heights with "to"
    // excluded. Centre and radius may be fractions, unlike the heights, which are rounded down.
    void Cylinder(const JsonValue& cylinder, const Ink& ink, const std::string& where) {
        const JsonValue& centerValue = cylinder.At("center");
        if (!centerValue.IsArray() || centerValue.AsArray().size() != 2)
            Fail(where + ".center", "x and z are wanted");
        const double cx = centerValue.AsArray()[0].AsNumber(), cz = centerValue.AsArray()[1].AsNumber();
        const double radius = cylinder.At("radius").AsNumber();
        if (!std::isfinite(radius) || radius < 0 || radius > 1024)
            Fail(where + ".radius", "0 to 1024 voxels");
        const int from = Integer(cylinder.At("from"), where + ".from");
        const int to = Integer(cylinder.At("to"), where + ".to");
        for (int x = static_cast<int>(std::floor(cx - radius)); x <= static_cast<int>(std::ceil(cx + radius)); ++x)
            for (int z = static_cast<int>(std::floor(cz - radius)); z <= static_cast<int>(std::ceil(cz + radius));
                 ++z) {
                // A voxel counts when its middle lies within the radius. With centre 48 and radius
                // 6, x = 42 is 5.5 away and x = 53 is too, while x = 54 is 6.5 away, so the disc
                // is 12 voxels wide. A radius of 0 draws one column if the centre is a voxel's
                // middle, such as 48.5, and none at 48.
                const double dx = x + 0.5 - cx, dz = z + 0.5 - cz;
                if (dx * dx + dz * dz > radius * radius)
                    continue;
                for (int y = from; y < to; ++y)
                    Put({x, y, z}, ink);
            }
    }

    // Recolours what has been drawn so far, so shapes later in the list keep their own colours. It
    // writes to the state directly and not through `Put`, which is why placements do not move it
    // and why the box is clipped to the volume here.
    void Layers(const JsonValue& layers, const JsonValue& shape, const std::string& where) {
        if (!layers.IsArray())
            Fail(where, "a list of bands is wanted");
        std::vector<std::pair<int, std::uint8_t>> bands;
        int index = 0;
        for (const JsonValue& band : layers.AsArray()) {
            const std::string at = fmt::format("{}[{}]", where, index++);
            bands.emplace_back(Integer(band.At("below"), at + ".below"),
                               Named(band.At("color"), colors, at + ".color"));
        }
        // Within a box when one is given, else over the whole volume; the box is not placed by mirrors or repeats.
        Int3 low{0, 0, 0}, high = size;
        if (const JsonValue* within = shape.Find("within")) {
            low = Triple(within->At("from"), where + ".within.from");
            high = Triple(within->At("to"), where + ".within.to");
        }
        VoxelState& state = model.state;
        for (int x = std::max(low[0], 0); x < std::min(high[0], size[0]); ++x)
            for (int y = std::max(low[1], 0); y < std::min(high[1], size[1]); ++y)
                for (int z = std::max(low[2], 0); z < std::min(high[2], size[2]); ++z) {
                    const auto i = static_cast<std::size_t>(state.Index(x, y, z));
                    // The lowest bit of the state marks a solid voxel, so a brick with an even
                    // byte is passed over like an empty one.
                    if ((state.copiedStates[i] & 1) == 0)
                        continue;
                    // The first band in list order that lies above the voxel wins, so bands should
                    // be listed from low to high. With bands below 4 and below 10, y = 3 takes the
                    // first colour, y = 4 the second, and y = 10 keeps its own. Heights count from
                    // the volume's floor, even with "within".
                    for (const auto& [below, color] : bands)
                        if (y < below) {
                            state.copiedColors[i] = color;
                            break;
                        }
                }
    }

    // Applies the placements, clips, then writes. The last placement pushed is the innermost and
    // goes first. In a volume 96 wide, a repeat shifting by 20 inside a mirror takes x = 10 to 30
    // and then to 96 - 1 - 30 = 65; the other way round it would go to 85 and then to 105, outside
    // the volume.
    void Put(Int3 p, const Ink& ink) {
        for (auto step = placements.rbegin(); step != placements.rend(); ++step) {
            for (std::size_t a = 0; a < 3; ++a)
                p[a] += step->shift[a];
            if (step->mirrorAxis >= 0)
                p[static_cast<std::size_t>(step->mirrorAxis)] = size[static_cast<std::size_t>(step->mirrorAxis)] - 1 -
                                                                p[static_cast<std::size_t>(step->mirrorAxis)];
        }
        for (std::size_t a = 0; a < 3; ++a)
            if (p[a] < 0 || p[a] >= size[a])
                return;
        VoxelState& state = model.state;
        const auto i = static_cast<std::size_t>(state.Index(p[0], p[1], p[2]));
        // Carving clears the state but leaves the colour byte as it was.
        state.copiedStates[i] = ink.carve ? 0 : ink.brick;
        if (!ink.carve)
            state.copiedColors[i] = ink.color;
    }

    ShapeModel& model;
    Int3 size{};
    std::map<std::string, std::uint8_t> bricks;
    std::map<std::string, std::uint8_t> colors;
    // Outermost first, one for each mirror or repeat being drawn; each push is matched by a pop,
    // so the stack is empty again between top-level shapes.
    std::vector<Placement> placements;
};

// A missing list gives no anchors, but one entry with an unknown side refuses the whole program.
// An anchor without a "margin" gets 1.
std::vector<SideAnchorData> Anchors(const JsonValue* list, const std::string& where) {
    static const std::map<std::string, SideAnchorTypes> sides{
        {"LowerThanX", SideAnchorTypes::LowerThanX}, {"HigherThanX", SideAnchorTypes::HigherThanX},
        {"LowerThanY", SideAnchorTypes::LowerThanY}, {"HigherThanY", SideAnchorTypes::HigherThanY},
        {"LowerThanZ", SideAnchorTypes::LowerThanZ}, {"HigherThanZ", SideAnchorTypes::HigherThanZ}};
    std::vector<SideAnchorData> anchors;
    if (!list)
        return anchors;
    if (!list->IsArray())
        Fail(where, "a list of anchors is wanted");
    for (const JsonValue& anchor : list->AsArray()) {
        const JsonValue& type = anchor.At("type");
        const auto side = type.IsText() ? sides.find(type.AsText()) : sides.end();
        if (side == sides.end())
            Fail(where + ".type", "a side such as \"LowerThanY\" is wanted");
        anchors.push_back({side->second, anchor.Find("margin") ? Integer(anchor.At("margin"), where + ".margin") : 1});
    }
    return anchors;
}

std::shared_ptr<CollapseData> Collapse(const JsonValue& collapse) {
    if (!collapse.IsObject())
        Fail("collapse", "an object is wanted");
    auto data = std::make_shared<CollapseData>();
    // A missing flag, or one that is not a JSON boolean, counts as false and is not reported.
    const auto flag = [&](std::string_view key) {
        const JsonValue* value = collapse.Find(key);
        return value && value->IsBool() && value->AsBool();
    };
    data->allCollapse = flag("allCollapse");
    data->warnAll = flag("warnAll");
    data->disableRecycle = flag("disableRecycle");
    data->stabilityAnchors = Anchors(collapse.Find("stabilityAnchors"), "collapse.stabilityAnchors");
    data->warningAnchors = Anchors(collapse.Find("warningAnchors"), "collapse.warningAnchors");
    return data;
}

// Keeps fractions, unlike `Triple`, but holds to the same range of 1048576 either way.
engine::Vector3 FloatTriple(const JsonValue& value, std::string_view where) {
    if (!value.IsArray() || value.AsArray().size() != 3)
        Fail(where, "three numbers are wanted");
    engine::Vector3 triple;
    for (int a = 0; a < 3; ++a) {
        const JsonValue& item = value.AsArray()[static_cast<std::size_t>(a)];
        if (!item.IsNumber() || !std::isfinite(item.AsNumber()) || std::abs(item.AsNumber()) > 1 << 20)
            Fail(where, "finite numbers are wanted");
        triple[a] = item.AsFloat();
    }
    return triple;
}

// Only "reference" is required. The other keys are written when present, so that a missing one
// leaves the default of `VoxelAttachment` in place.
std::shared_ptr<VoxelAttachment> AttachedObject(const JsonValue& object, const std::string& where) {
    if (!object.IsObject())
        Fail(where, "an object is wanted");
    const JsonValue* reference = object.Find("reference");
    if (!reference || !reference->IsText() || reference->AsText().empty())
        Fail(where + ".reference", "the path of a template is wanted");
    auto attached = std::make_shared<VoxelAttachment>();
    attached->reference = Velmoran::ObjectReference<engine::SceneObject>(reference->AsText());
    if (const JsonValue* position = object.Find("position"))
        attached->position = FloatTriple(*position, where + ".position");
    if (const JsonValue* rotation = object.Find("rotation"))
        attached->rotation = FloatTriple(*rotation, where + ".rotation");
    if (const JsonValue* scale = object.Find("scale"))
        attached->scale = FloatTriple(*scale, where + ".scale");
    if (const JsonValue* state = object.Find("state")) {
        if (!state->IsBool())
            Fail(where + ".state", "true or false is wanted");
        attached->state = state->AsBool();
    }
    return attached;
}

// Reads voxels in volume coordinates, untouched by mirrors and repeats. A voxel outside the volume
// is an error here, whereas a shape's voxel outside it is dropped.
std::vector<ModelAttachment> Attachments(const JsonValue& list, const Int3& size) {
    if (!list.IsArray())
        Fail("attachments", "a list of attachments is wanted");
    std::vector<ModelAttachment> attachments;
    int index = 0;
    for (const JsonValue& entry : list.AsArray()) {
        const std::string where = fmt::format("attachments[{}]", index++);
        if (!entry.IsObject())
            Fail(where, "an object is wanted");
        const Int3 at = Triple(entry.At("at"), where + ".at");
        for (std::size_t a = 0; a < 3; ++a)
            if (at[a] < 0 || at[a] >= size[a])
                Fail(where + ".at", "a voxel inside the volume is wanted");
        // Becomes an area record when the entry has an "area" and a plain one otherwise; the
        // objects are added the same way to both.
        std::shared_ptr<AttachmentData> record;
        if (const JsonValue* area = entry.Find("area")) {
            if (!area->IsObject())
                Fail(where + ".area", "an object is wanted");
            auto box = std::make_shared<AreaAttachmentData>();
            if (const JsonValue* low = area->Find("sizeMin"))
                box->sizeMin = FloatTriple(*low, where + ".area.sizeMin");
            if (const JsonValue* high = area->Find("size"))
                box->size = FloatTriple(*high, where + ".area.size");
            if (const JsonValue* threshold = area->Find("activeThreshold")) {
                // Written as a negated range so that NaN is refused too. 0 is allowed and 1 is
                // not, since more than the whole box can never stand.
                if (!threshold->IsNumber() || !(threshold->AsNumber() >= 0 && threshold->AsNumber() < 1))
                    Fail(where + ".area.activeThreshold", "a share from 0 up to 1 is wanted");
                box->activeThreshold = threshold->AsFloat();
            }
            record = std::move(box);
        } else {
            record = std::make_shared<AttachmentData>();
        }
        const JsonValue* objects = entry.Find("objects");
        if (!objects || !objects->IsArray() || objects->AsArray().empty())
            Fail(where + ".objects", "a list of objects is wanted");
        int object = 0;
        for (const JsonValue& item : objects->AsArray())
            record->attachments.push_back(AttachedObject(item, fmt::format("{}.objects[{}]", where, object++)));
        attachments.push_back({engine::Vector3Int(at[0], at[1], at[2]), std::move(record)});
    }
    return attachments;
}

bool Flag(const JsonValue& program, std::string_view key) {
    const JsonValue* value = program.Find(key);
    return value && value->IsBool() && value->AsBool();
}

/// The program as it stands once the one it "extends" is laid under it: the base's fields, its named bricks and
/// colours joined by the extension's new names, its shapes and attachments followed by the extension's. Everything
/// else is the base's, so that both describe the same volume.
JsonValue Resolved(std::string_view json, const ShapeProgram::Reader& read, int depth) {
    JsonValue program = JsonValue::Parse(json);
    const JsonValue* extends = program.Find("extends");
    // A program without "extends" is returned as parsed, which also ends the recursion. Merged
    // members come from a base that was itself resolved, so the result has no "extends" left.
    if (!extends)
        return program;
    if (!extends->IsText() || extends->AsText().empty())
        Fail("extends", "the path of a shape program under voxels/ is wanted");
    if (!read)
        Fail("extends", "no other program can be read here");
    constexpr int deepest = 8; // programs laid on one another: more is a loop
    // The first program has depth 0 and each base one more, so up to eight bases can be stacked; a
    // program at depth 8 that still extends another is refused. Without the limit, two programs
    // extending each other would recurse endlessly.
    if (depth >= deepest)
        Fail("extends", "the programs extend one another in a loop");
    const JsonValue base = Resolved(read(extends->AsText()), read, depth + 1);
    JsonValue::Members members = base.AsObject();
    // Finds a member of the merged program, or appends an empty one of the kind its key needs, so
    // that an extension can add "shapes" to a base that has none. Callers use the pointer at once
    // and look it up again to write, because an append may move the entries.
    const auto member = [&](const std::string& key) -> JsonValue* {
        for (auto& [name, value] : members)
            if (name == key)
                return &value;
        members.emplace_back(key, key == "bricks" || key == "colors" ? JsonValue(JsonValue::Members{})
                                                                     : JsonValue(JsonValue::Array{}));
        return &members.back().second;
    };
    for (const auto& [key, value] : program.AsObject()) {
        if (key == "extends")
            continue;
        if (key == "bricks" || key == "colors") {
            if (!value.IsObject())
                Fail(key, "an object of names is wanted");
            JsonValue::Members names = member(key)->AsObject();
            for (const auto& [name, entry] : value.AsObject()) {
                // A name means one thing in both, or the base's shapes would change under it.
                if (std::ranges::find(names, name, &JsonValue::Members::value_type::first) != names.end())
                    Fail(fmt::format("{}.{}", key, name), "the program that this one extends names it already");
                names.emplace_back(name, entry);
            }
            *member(key) = JsonValue(std::move(names));
        } else if (key == "shapes" || key == "attachments") {
            if (!value.IsArray())
                Fail(key, "a list is wanted");
            JsonValue::Array items = member(key)->AsArray();
            // The extension's items go after the base's, so its shapes are drawn over the base's
            // and can carve into them.
            items.insert(items.end(), value.AsArray().begin(), value.AsArray().end());
            *member(key) = JsonValue(std::move(items));
        } else {
            Fail(key, "comes from the program that this one extends");
        }
    }
    return JsonValue(std::move(members));
}

} // namespace

// Works in a set order: merge, sizes, arrays, collapse settings, shapes, attachments. Any failure
// throws before the model is returned, so a caller never gets a half-drawn one.
ShapeModel ShapeProgram::Evaluate(std::string_view json, const Reader& read) {
    const JsonValue program = Resolved(json, read, 0);
    if (!program.IsObject())
        Fail("program", "an object is wanted");
    ShapeModel model;
    const Int3 size = Triple(program.At("size"), "size");
    // With edges up to 1024 a volume has at most 2^30 voxels, a count that still fits a 32-bit
    // `int`.
    for (const int edge : size)
        if (edge < 1 || edge > 1024)
            Fail("size", "each edge is 1 to 1024 voxels");
    VolumeConfig& settings = model.settings;
    settings.xSize = size[0], settings.ySize = size[1], settings.zSize = size[2];
    const int chunk = program.Find("chunkSize") ? Integer(program.At("chunkSize"), "chunkSize") : 16;
    if (chunk < 1 || chunk > 128)
        Fail("chunkSize", "1 to 128 voxels");
    settings.chunkSizeX = settings.chunkSizeY = settings.chunkSizeZ = chunk;
    if (const JsonValue* voxelSize = program.Find("voxelSize")) {
        settings.volumeWorldSize = voxelSize->AsFloat();
        // The negated comparison refuses NaN along with 0 and negative sizes; infinity needs the
        // second test.
        if (!(settings.volumeWorldSize > 0) || !std::isfinite(settings.volumeWorldSize))
            Fail("voxelSize", "a size above 0 is wanted");
    }
    settings.isMap = Flag(program, "isMap");
    settings.isMainMap = Flag(program, "isMainMap");
    settings.useNavMesh = Flag(program, "useNavMesh");
    // Comes after the edges and the chunk size are set, as it works on them. The state below takes
    // its edges from `size` instead, so it keeps the program's own measure even where the settings
    // are rounded up to whole chunks.
    Volume::FixConfigForBitwiseMath(settings);
    if (const JsonValue* config = program.Find("config")) {
        if (!config->IsText())
            Fail("config", "the path of a voxel manager configuration is wanted");
        model.voxelConfig = config->AsText();
    }

    VoxelState& state = model.state;
    state.xSize = size[0], state.ySize = size[1], state.zSize = size[2];
    // Every voxel starts empty with colour 0, so whatever no shape reaches stays empty.
    state.copiedStates.assign(static_cast<std::size_t>(state.VoxelCount()), 0);
    state.copiedColors.assign(static_cast<std::size_t>(state.VoxelCount()), 0);
    state.containsStates = state.containsColors = true;

    // Without this key the pointer stays null, which stands for no collapse settings; an empty
    // object makes settings with all flags false and no anchors.
    if (const JsonValue* collapse = program.Find("collapse"))
        model.collapse = Collapse(*collapse);

    Painter painter(program, model);
    if (const JsonValue* shapes = program.Find("shapes"))
        painter.Shapes(*shapes, "shapes");
    if (const JsonValue* attachments = program.Find("attachments"))
        model.attachments = Attachments(*attachments, size);
    return model;
}

} // namespace holdvane
