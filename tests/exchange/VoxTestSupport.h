/*
 * Builds byte images of .vox files for the exchange tests, one helper per piece of the format.
 * Integers are written as four little-endian bytes, strings as a length followed by their raw
 * bytes, and dictionaries as a pair count followed by key and value strings. Each chunk is a
 * four-character id, the content size, the children size, then the content and the children. The
 * data and scene-node helpers each return a finished chunk, and file concatenates them in the
 * caller's order as the children of one MAIN chunk. MAIN itself has empty content.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace velmur::test {

// .vox files written by hand from the format's chunk layout.
class VoxBytes {
public:
    using Bytes = std::vector<uint8_t>;

    // The value is copied bit for bit into an unsigned integer, so negative numbers keep their
    // two's-complement bytes. Bytes are pushed lowest first: 150 becomes 96 00 00 00 in hex, and
    // -1 becomes FF FF FF FF.
    static void int32(Bytes& out, int32_t v) {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    // No terminator is written, so "ab" takes six bytes: 02 00 00 00, then 'a' and 'b'.
    static void text(Bytes& out, const std::string& s) {
        int32(out, static_cast<int32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // std::map iterates in key order, so the pairs come out sorted by key whatever order the
    // caller listed them in.
    static void dictionary(Bytes& out, const std::map<std::string, std::string>& values) {
        int32(out, static_cast<int32_t>(values.size()));
        for (const auto& [key, value] : values) {
            text(out, key);
            text(out, value);
        }
    }
    // id must point to at least four characters, and only the first four are copied. For example,
    // chunk("SIZE", ints({x, y, z})) is 24 bytes: 4 for the id, 4 and 4 for the sizes, and 12 for
    // the content.
    static Bytes chunk(const char* id, const Bytes& content, const Bytes& children = {}) {
        Bytes out(id, id + 4);
        int32(out, static_cast<int32_t>(content.size()));
        int32(out, static_cast<int32_t>(children.size()));
        out.insert(out.end(), content.begin(), content.end());
        out.insert(out.end(), children.begin(), children.end());
        return out;
    }
    static Bytes ints(std::initializer_list<int32_t> values) {
        Bytes out;
        for (int32_t v : values) int32(out, v);
        return out;
    }
    static Bytes size(int x, int y, int z) { return chunk("SIZE", ints({x, y, z})); }
    // Voxels as x, y, z, colour.
    static Bytes xyzi(const std::vector<std::array<uint8_t, 4>>& voxels) {
        // The voxel count comes first, then exactly four bytes per voxel, with no padding.
        Bytes content = ints({static_cast<int32_t>(voxels.size())});
        for (const auto& v : voxels) content.insert(content.end(), v.begin(), v.end());
        return chunk("XYZI", content);
    }
    // Palette entries by colour index (1 …), the others black.
    static Bytes rgba(const std::map<int, std::array<uint8_t, 3>>& colours) {
        // The palette is 256 entries of four bytes, and index i fills bytes 4*(i-1) to 4*(i-1)+2.
        // Index 1 therefore starts at byte 0, and the fourth byte of every entry stays 0. Indices
        // from 1 to 256 keep the writes inside the 1024 bytes.
        Bytes content(1024, 0);
        for (const auto& [index, c] : colours)
            for (int k = 0; k < 3; ++k) content[size_t(4 * (index - 1) + k)] = c[size_t(k)];
        return chunk("RGBA", content);
    }
    static Bytes transform(int id, int child, const std::map<std::string, std::string>& frame) {
        // The layout is the node id, an empty attribute dictionary, the child id, three fixed
        // integers and finally the single frame dictionary.
        Bytes content = ints({id});
        dictionary(content, {});
        int32(content, child);
        int32(content, -1);
        int32(content, 0);
        int32(content, 1);
        dictionary(content, frame);
        return chunk("nTRN", content);
    }
    // The child count is written before the child ids, so an empty vector writes only the count 0.
    static Bytes group(int id, const std::vector<int32_t>& children) {
        Bytes content = ints({id});
        dictionary(content, {});
        int32(content, static_cast<int32_t>(children.size()));
        for (int32_t c : children) int32(content, c);
        return chunk("nGRP", content);
    }
    static Bytes shape(int id, int model) {
        Bytes content = ints({id});
        dictionary(content, {});
        // The 1 precedes the single model id and its empty dictionary.
        int32(content, 1);
        int32(content, model);
        dictionary(content, {});
        return chunk("nSHP", content);
    }
    // "VOX ", version 150, MAIN holding the chunks.
    static Bytes file(const std::vector<Bytes>& chunks) {
        Bytes children;
        for (const Bytes& c : chunks) children.insert(children.end(), c.begin(), c.end());
        Bytes out = {'V', 'O', 'X', ' '};
        int32(out, 150);
        // MAIN has no content of its own, so its content size is 0 and its children size is the
        // total length of all chunks.
        const Bytes main = chunk("MAIN", {}, children);
        out.insert(out.end(), main.begin(), main.end());
        return out;
    }
};

}  // namespace velmur::test
