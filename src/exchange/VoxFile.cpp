/*
 * Reads and writes MagicaVoxel files. Reader walks the chunks under MAIN in order: SIZE and XYZI
 * must alternate to fill models, RGBA fills the palette, and node chunks are collected by id. Once
 * all chunks are read, place() walks the scene graph from node 0, composing transforms into
 * instances, and caps the total of placed voxels. placedVoxels turns instances into cells by
 * subtracting each model's pivot, then rotating and translating. write emits the models, a fixed
 * node graph with one translated shape per instance, and the palette.
 */
#include "exchange/VoxFile.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/InputFile.h"

namespace velmur {

namespace {

const char* const notVox = "not a .vox file: it does not begin with \"VOX \"";

// A window of the file's bytes; every read checks what is left.
struct Bytes {
    const uint8_t* at;
    const uint8_t* end;
    size_t left() const { return static_cast<size_t>(end - at); }
    // Little-endian: bytes FF FF FF FF give -1, with memcpy moving the bits into the signed type.
    bool int32(int32_t& value) {
        if (left() < 4) return false;
        const uint32_t u =
            uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        std::memcpy(&value, &u, 4);
        at += 4;
        return true;
    }
    bool text(std::string& value) {
        int32_t length = 0;
        // A negative length, or one past the end of the window, fails before anything is read.
        if (!int32(length) || length < 0 || static_cast<size_t>(length) > left()) return false;
        value.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
        at += length;
        return true;
    }
    bool dictionary(std::map<std::string, std::string>& values) {
        int32_t count = 0;
        if (!int32(count) || count < 0) return false;
        for (int32_t n = 0; n < count; ++n) {
            std::string key, value;
            if (!text(key) || !text(value)) return false;
            // A repeated key keeps its last value.
            values[key] = value;
        }
        return true;
    }
};

struct Node {
    enum Kind { transform, group, shape } kind;
    VoxFile::Transform placement;
    std::vector<int> children;  // nodes, or for a shape its model
};

// Unprintable bytes become '?' so that a chunk id can go into an error message.
std::string chunkName(const uint8_t* id) {
    std::string name(reinterpret_cast<const char*>(id), 4);
    for (char& c : name)
        if (c < 32 || c > 126) c = '?';
    return name;
}

// Writes the value's bits low byte first, the same order int32 reads them back in.
void put32(std::vector<uint8_t>& out, int32_t value) {
    uint32_t u = 0;
    std::memcpy(&u, &value, 4);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
    put32(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A chunk with its content and children already laid out.
void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& content,
              const std::vector<uint8_t>& children = {}) {
    // The header is the 4-byte id followed by the content and children sizes, 12 bytes in all, as
    // chunk() reads it.
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<int32_t>(content.size()));
    put32(out, static_cast<int32_t>(children.size()));
    out.insert(out.end(), content.begin(), content.end());
    out.insert(out.end(), children.begin(), children.end());
}

class Reader {
public:
    Reader(VoxFile& file, std::string& error) : file(file), error(error) {}

    bool read(const uint8_t* data, size_t size) {
        // The header is 8 bytes: the "VOX " tag and a version number, which is never checked.
        if (size < 8 || std::memcmp(data, "VOX ", 4) != 0) return fail(notVox);
        Bytes all{data + 8, data + size};
        Bytes content{}, children{};
        std::string id;
        if (all.left() == 0) return fail("no MAIN chunk");
        // MAIN's own content is ignored; only its children are read.
        if (!chunk(all, all, id, content, children)) return false;
        if (id != "MAIN") return fail("the first chunk is " + id + ", not MAIN");
        while (children.left() > 0) {
            Bytes inner{}, innerChildren{};
            if (!chunk(children, all, id, inner, innerChildren)) return false;
            if (!readChunk(id, inner)) return false;
        }
        // The last SIZE got no XYZI, so its model would have no voxels, and the file is refused.
        if (pendingSize)
            return fail("SIZE of model " + std::to_string(file.models.size()) +
                        " without its XYZI");
        return place();
    }

private:
    bool fail(const std::string& message) {
        error = message;
        return false;
    }

    // One chunk header at the start of parent; file is the whole file after the header, to
    // tell a chunk cut short by the end of the file from one that overruns its parent.
    bool chunk(Bytes& parent, const Bytes& whole, std::string& id, Bytes& content,
               Bytes& children) {
        // Only whole's end is compared, so a window whose start has moved still works. A parent
        // ending where the file ends means the file was cut short; otherwise the parent chunk's
        // sizes are wrong.
        if (parent.left() < 12) {
            if (parent.end == whole.end)
                return fail("truncated chunk: " + std::to_string(parent.left()) +
                            " bytes left for a 12-byte chunk header");
            return fail("bad chunk size: " + std::to_string(parent.left()) +
                        " bytes left in MAIN for a 12-byte chunk header");
        }
        id = chunkName(parent.at);
        parent.at += 4;
        int32_t contentSize = 0, childrenSize = 0;
        // At least twelve bytes are known to be left, so these reads cannot fail.
        parent.int32(contentSize);
        parent.int32(childrenSize);
        if (contentSize < 0 || childrenSize < 0)
            return fail("bad chunk size: " + id + " declares " + std::to_string(contentSize) +
                        " bytes of content and " + std::to_string(childrenSize) + " of children");
        // Both sizes are non-negative here, so their sum is the full span the chunk claims inside
        // its parent.
        const size_t declared = size_t(contentSize) + size_t(childrenSize);
        if (declared > parent.left()) {
            if (parent.end == whole.end)
                return fail("truncated chunk " + id + ": " + std::to_string(declared) +
                            " bytes declared, " + std::to_string(parent.left()) + " left");
            return fail("bad chunk size: " + id + " declares " + std::to_string(declared) +
                        " bytes, MAIN has " + std::to_string(parent.left()) + " left");
        }
        content = Bytes{parent.at, parent.at + contentSize};
        children = Bytes{content.end, content.end + childrenSize};
        // The parent moves past content and children alike, so the next sibling starts right after
        // them.
        parent.at = children.end;
        return true;
    }

    bool shortContent(const std::string& id, size_t held, size_t needed) {
        return fail("bad chunk size: " + id + " holds " + std::to_string(held) + " bytes, " +
                    std::to_string(needed) + " needed");
    }

    bool readChunk(const std::string& id, Bytes content) {
        const size_t held = content.left();
        // SIZE and XYZI come in pairs: SIZE adds a model and sets pendingSize, and XYZI fills that
        // model and clears the flag.
        if (id == "SIZE") {
            if (pendingSize) return fail("two SIZE chunks without an XYZI between them");
            if (held < 12) return shortContent(id, held, 12);
            VoxFile::Model model;
            // held was checked to be at least 12, so all three reads succeed.
            for (int& side : model.size) content.int32(side);
            for (int side : model.size)
                if (side < 1 || side > VoxFile::maxSide)
                    return fail("model " + std::to_string(file.models.size()) + " has size " +
                                sizeText(model) + "; each side must be 1 to 256");
            file.models.push_back(model);
            pendingSize = true;
        } else if (id == "XYZI") {
            if (!pendingSize) return fail("XYZI without a SIZE before it");
            pendingSize = false;
            int32_t count = 0;
            if (!content.int32(count) || count < 0) return shortContent(id, held, 4);
            // Each voxel takes 4 bytes after the 4-byte count, so 10 voxels need 44 bytes.
            const size_t needed = 4 + 4 * size_t(count);
            if (held < needed) return shortContent(id, held, needed);
            VoxFile::Model& model = file.models.back();
            model.voxels.resize(size_t(count));
            for (VoxFile::Voxel& v : model.voxels) {
                v = {content.at[0], content.at[1], content.at[2], content.at[3]};
                content.at += 4;
                // Voxel coordinates are unsigned bytes, so only the upper bound needs checking.
                if (v.x >= model.size[0] || v.y >= model.size[1] || v.z >= model.size[2])
                    return fail("model " + std::to_string(file.models.size() - 1) +
                                " is larger than its SIZE " + sizeText(model) + ": voxel at (" +
                                std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                                std::to_string(v.z) + ")");
            }
        } else if (id == "RGBA") {
            // The chunk holds 256 entries of red, green, blue and alpha: 1024 bytes.
            if (held < 1024) return shortContent(id, held, 1024);
            for (auto& colour : file.palette)
                for (uint8_t& component : colour) component = *content.at++;
            file.hasPalette = true;
        } else if (id == "nTRN" || id == "nGRP" || id == "nSHP") {
            return readNode(id, content);
        }
        // Other chunks (layers, materials, cameras, notes) do not change the cells.
        return true;
    }

    bool readNode(const std::string& id, Bytes content) {
        int32_t nodeId = 0;
        std::map<std::string, std::string> attributes;
        // Every node starts with its id and an attribute dictionary; the attributes are read and
        // then dropped.
        if (!content.int32(nodeId) || !content.dictionary(attributes)) return endsEarly(id);
        Node node{id == "nTRN"   ? Node::transform
                  : id == "nGRP" ? Node::group
                                 : Node::shape,
                  {},
                  {}};
        int32_t count = 0, value = 0;
        if (node.kind == Node::transform) {
            int32_t child = 0, reserved = 0, layer = 0, frames = 0;
            if (!content.int32(child) || !content.int32(reserved) || !content.int32(layer) ||
                !content.int32(frames))
                return endsEarly(id);
            node.children.push_back(child);
            // Only the first frame is read; any further frames are left unread in the content.
            if (frames > 0) {
                std::map<std::string, std::string> frame;
                if (!content.dictionary(frame)) return endsEarly(id);
                if (!readPlacement(nodeId, frame, node.placement)) return false;
            }
        } else if (node.kind == Node::group) {
            if (!content.int32(count) || count < 0) return endsEarly(id);
            for (int32_t n = 0; n < count; ++n) {
                if (!content.int32(value)) return endsEarly(id);
                node.children.push_back(value);
            }
        } else {
            std::map<std::string, std::string> modelAttributes;
            // A shape needs at least one model, and only the first model's id is kept.
            if (!content.int32(count) || count < 1 || !content.int32(value) ||
                !content.dictionary(modelAttributes))
                return endsEarly(id);
            node.children.push_back(value);
        }
        // Node ids must be unique. Links between nodes are resolved later, in visit.
        if (!nodes.emplace(nodeId, node).second)
            return fail("scene graph node " + std::to_string(nodeId) + " is defined twice");
        return true;
    }

    bool endsEarly(const std::string& id) {
        return fail("bad chunk size: " + id + " ends inside its data");
    }

    bool readPlacement(int nodeId, const std::map<std::string, std::string>& frame,
                       VoxFile::Transform& placement) {
        auto rotation = frame.find("_r");
        if (rotation != frame.end()) {
            std::istringstream in(rotation->second);
            int bits = -1;
            // The rotation is a decimal number of at most seven bits, which rotationFromByte
            // decodes.
            if (!(in >> bits) || bits < 0 || bits > 127 ||
                !VoxFile::rotationFromByte(static_cast<uint8_t>(bits), placement))
                return fail("scene graph node " + std::to_string(nodeId) +
                            " has a bad rotation \"" + rotation->second + "\"");
        }
        auto translation = frame.find("_t");
        if (translation != frame.end()) {
            std::istringstream in(translation->second);
            long long t[3];
            // Reads three whitespace-separated integers; any text after them is not checked.
            if (!(in >> t[0] >> t[1] >> t[2]))
                return fail("scene graph node " + std::to_string(nodeId) +
                            " has a bad translation \"" + translation->second + "\"");
            for (int a = 0; a < 3; ++a) {
                // Far beyond any grid, and kept so that sums of them cannot overflow.
                if (t[a] < -(1 << 24) || t[a] > (1 << 24))
                    return fail("scene graph node " + std::to_string(nodeId) +
                                " has a bad translation \"" + translation->second + "\"");
                placement.translation[a] = static_cast<int>(t[a]);
            }
        }
        return true;
    }

    // The instances: each shape node under the root, with the transforms above it composed.
    bool place() {
        // A file without scene nodes shows each model once, in file order, with a default
        // transform.
        if (nodes.empty()) {
            for (size_t m = 0; m < file.models.size(); ++m)
                file.instances.push_back({static_cast<int>(m), {}});
        } else {
            if (nodes.find(0) == nodes.end()) return fail("scene graph without its root node 0");
            if (!visit(0, VoxFile::Transform(), 0)) return false;
        }
        size_t placed = 0;
        for (const VoxFile::Instance& instance : file.instances)
            placed += file.models[size_t(instance.model)].voxels.size();
        // The cap counts every instance's voxels, so a model shown many times counts once per
        // showing.
        if (placed > VoxFile::maxPlacedVoxels)
            return fail("the scene places " + std::to_string(placed) + " voxels, more than " +
                        std::to_string(VoxFile::maxPlacedVoxels));
        return true;
    }

    bool visit(int id, const VoxFile::Transform& above, int depth) {
        // Letting a node be visited only once rejects both cycles and nodes shared by two parents.
        if (!visited.insert(id).second)
            return fail("scene graph node " + std::to_string(id) + " is reached twice");
        const Node& node = nodes.at(id);
        // Translations of at most 2^24 each stay far from overflow below this depth.
        if (depth > 64) return fail("scene graph deeper than 64 nodes");
        if (node.kind == Node::shape) {
            // readNode gave every shape exactly one model id as its child.
            const int model = node.children.front();
            if (model < 0 || static_cast<size_t>(model) >= file.models.size())
                return fail("scene graph node " + std::to_string(id) + " shows model " +
                            std::to_string(model) + " of " + std::to_string(file.models.size()));
            file.instances.push_back({model, above});
            return true;
        }
        const VoxFile::Transform here =
            node.kind == Node::transform ? above.then(node.placement) : above;
        for (int child : node.children) {
            // Children are checked before recursing, so nodes.at never misses; the root was
            // already checked in place().
            if (nodes.find(child) == nodes.end())
                return fail("scene graph node " + std::to_string(id) + " refers to node " +
                            std::to_string(child) + ", which does not exist");
            if (!visit(child, here, depth + 1)) return false;
        }
        return true;
    }

    static std::string sizeText(const VoxFile::Model& model) {
        return std::to_string(model.size[0]) + " x " + std::to_string(model.size[1]) + " x " +
               std::to_string(model.size[2]);
    }

    VoxFile& file;
    std::string& error;
    bool pendingSize = false;
    std::map<int, Node> nodes;
    std::set<int> visited;
};

}  // namespace

// Composes this transform outside inner: a point p maps to R(Ri p + ti) + t, so the rotation is
// R·Ri and the translation is R·ti + t.
VoxFile::Transform VoxFile::Transform::then(const Transform& inner) const {
    Transform out;
    for (int r = 0; r < 3; ++r) {
        out.translation[r] = translation[r];
        for (int c = 0; c < 3; ++c) {
            out.rotation[r][c] = 0;
            for (int k = 0; k < 3; ++k) out.rotation[r][c] += rotation[r][k] * inner.rotation[k][c];
            out.translation[r] += rotation[r][c] * inner.translation[c];
        }
    }
    return out;
}

// Bits 0-1 give the nonzero column of row 0, bits 2-3 that of row 1, and row 2 takes the column
// left over; bits 4-6 make rows 0 to 2 negative. For example, bits = 4 gives columns 0, 1 and 2,
// all positive: the identity.
bool VoxFile::rotationFromByte(uint8_t bits, Transform& out) {
    const int first = bits & 3, second = (bits >> 2) & 3;
    if (first > 2 || second > 2 || first == second) return false;
    // The three columns sum to 0 + 1 + 2 = 3, so the last one is 3 - first - second.
    const int column[3] = {first, second, 3 - first - second};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.rotation[r][c] = 0;
        out.rotation[r][column[r]] = (bits >> (4 + r)) & 1 ? -1 : 1;
    }
    return true;
}

// Integer halves: sides of 5 and 4 both give 2.
std::array<int, 3> VoxFile::pivot(const Model& model) {
    return {model.size[0] / 2, model.size[1] / 2, model.size[2] / 2};
}

bool VoxFile::read(const uint8_t* data, size_t size, std::string& error) {
    *this = VoxFile();
    Reader reader(*this, error);
    if (reader.read(data, size)) return true;
    *this = VoxFile();
    return false;
}

bool VoxFile::readFile(const std::string& name, std::string& error) {
    *this = VoxFile();
    InputFile file;
    if (!file.open(name, maxFileBytes, ".vox file", error)) return false;
    // The header first: a file of another format is not read any further.
    std::string bytes(8, '\0');
    file.stream().read(bytes.data(), 8);
    // A file shorter than four bytes, or one with another tag, stops here; read() checks the full
    // 8-byte header again later.
    if (file.stream().gcount() < 4 || std::memcmp(bytes.data(), "VOX ", 4) != 0) {
        error = name + ": " + notVox;
        return false;
    }
    // Keeps only the header bytes actually read; read() refuses fewer than 8.
    bytes.resize(size_t(file.stream().gcount()));
    if (!file.readRest(bytes, error)) return false;
    if (!read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

std::vector<VoxFile::PlacedVoxel> VoxFile::placedVoxels() const {
    std::vector<PlacedVoxel> placed;
    for (const Instance& instance : instances) {
        const Model& model = models[size_t(instance.model)];
        // For example, a 3 x 3 x 3 model has pivot (1, 1, 1), so its voxel (0, 0, 0) under an
        // identity rotation and translation (10, 0, 0) lands on (9, -1, -1).
        const std::array<int, 3> centre = pivot(model);
        const Transform& t = instance.transform;
        for (const Voxel& v : model.voxels) {
            const int local[3] = {v.x - centre[0], v.y - centre[1], v.z - centre[2]};
            int cell[3];
            for (int r = 0; r < 3; ++r)
                cell[r] = t.rotation[r][0] * local[0] + t.rotation[r][1] * local[1] +
                          t.rotation[r][2] * local[2] + t.translation[r];
            placed.push_back({cell[0], cell[1], cell[2], v.colour});
        }
    }
    return placed;
}

// Models go out as SIZE and XYZI pairs in order, so model n is the nth pair when the file is read
// back.
std::vector<uint8_t> VoxFile::write() const {
    std::vector<uint8_t> children;
    for (const Model& model : models) {
        std::vector<uint8_t> size, voxels;
        for (int side : model.size) put32(size, side);
        put32(voxels, static_cast<int32_t>(model.voxels.size()));
        for (const Voxel& v : model.voxels) voxels.insert(voxels.end(), {v.x, v.y, v.z, v.colour});
        putChunk(children, "SIZE", size);
        putChunk(children, "XYZI", voxels);
    }
    // Root transform 0 over group 1, then a transform and a shape per instance.
    std::vector<uint8_t> node;
    put32(node, 0);
    put32(node, 0);   // no attributes
    put32(node, 1);   // child
    put32(node, -1);  // reserved
    put32(node, -1);  // layer
    put32(node, 1);   // one frame, without attributes
    put32(node, 0);
    putChunk(children, "nTRN", node);
    node.clear();
    // Group 1 lists transform 2 + 2n for each instance n: instance 0 has transform 2 and shape 3,
    // and instance 1 has 4 and 5.
    put32(node, 1);
    put32(node, 0);
    put32(node, static_cast<int32_t>(instances.size()));
    for (size_t n = 0; n < instances.size(); ++n) put32(node, static_cast<int32_t>(2 + 2 * n));
    putChunk(children, "nGRP", node);
    for (size_t n = 0; n < instances.size(); ++n) {
        const int* t = instances[n].transform.translation;
        node.clear();
        put32(node, static_cast<int32_t>(2 + 2 * n));
        put32(node, 0);
        put32(node, static_cast<int32_t>(3 + 2 * n));
        put32(node, -1);
        // Layer 0, then one frame whose dictionary holds only the translation; no rotation is
        // written.
        put32(node, 0);
        put32(node, 1);
        put32(node, 1);
        putText(node, "_t");
        putText(node,
                std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]));
        putChunk(children, "nTRN", node);
        node.clear();
        put32(node, static_cast<int32_t>(3 + 2 * n));
        put32(node, 0);
        // One model, its index and no model attributes, the layout readNode expects of a shape.
        put32(node, 1);
        put32(node, instances[n].model);
        put32(node, 0);
        putChunk(children, "nSHP", node);
    }
    std::vector<uint8_t> rgba;
    for (const auto& colour : palette) rgba.insert(rgba.end(), colour.begin(), colour.end());
    // All 256 palette entries, the 1024 bytes an RGBA chunk must hold.
    putChunk(children, "RGBA", rgba);

    std::vector<uint8_t> out = {'V', 'O', 'X', ' '};
    // The version number follows the tag. MAIN holds no content, with every other chunk as its
    // children.
    put32(out, 200);
    putChunk(out, "MAIN", {}, children);
    return out;
}

bool VoxFile::writeFile(const std::string& name, std::string& error) const {
    const std::vector<uint8_t> bytes = write();
    return AtomicFile::writeWhole(name, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace velmur
