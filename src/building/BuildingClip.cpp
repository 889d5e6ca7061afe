/*
 * Holds a box of cells copied from a building, turns and mirrors it, and converts it to and from a
 * run-length text. Cells are stored with x fastest, then y, then z, the order that the loops of
 * copy and turn walk. copy fills cells from a building's voxels. turn and mirror move the cells
 * and then update each block's orientation through BlockOrientation. toText writes the size
 * followed by runs, which fromText reads back after checking every field against the limits and
 * the block catalog. A clip whose size was refused has no cells, and turn and mirror then do
 * nothing.
 */
#include "building/BuildingClip.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "building/BlockOrientation.h"
#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/Material.h"

namespace velmur {

namespace {

// The sides arrive as long long, so the sides that copy derives from int corners and the product
// here are computed without int overflow.
bool acceptableSize(long long sx, long long sy, long long sz) {
    for (long long side : {sx, sy, sz})
        if (side < 1 || side > BuildingClip::maxSide) return false;
    return sx * sy * sz <= BuildingClip::maxCells;
}

// The orientation of every block after a transform of the whole clip.
void transformOrientations(std::vector<ClipCell>& cells, BlockOrientation::Transform transform) {
    // Empty cells keep their rotation; only cells that hold a block are looked up.
    for (ClipCell& cell : cells)
        if (!cell.isEmpty())
            cell.rotation = static_cast<uint8_t>(
                BlockOrientation::transformed(cell.block, cell.rotation, transform));
}

// A field for an error message, cut short when long.
std::string quoted(const std::string& field) {
    // For example, a 30-character field is shown in quotes as its first 24 characters followed by
    // "...".
    return "\"" + (field.size() <= 24 ? field : field.substr(0, 24) + "...") + "\"";
}

// Splits the text of a clip into the fields between single spaces; a space at either end or next
// to another gives an empty field.
class FieldReader {
public:
    explicit FieldReader(const std::string& text) : text(text) {}

    // The last field sets done, so "" yields one empty field and "1 " yields "1" and then an empty
    // field.
    bool next(std::string& field) {
        if (done) return false;
        size_t end = text.find(' ', position);
        if (end == std::string::npos) {
            end = text.size();
            done = true;
        }
        start = position;
        field.assign(text, position, end - position);
        position = end + 1;
        return true;
    }

    // Offset of the field last returned, used in error messages.
    size_t fieldStart() const { return start; }

private:
    // Holds a reference, so the text must outlive the reader.
    const std::string& text;
    size_t position = 0;
    size_t start = 0;
    bool done = false;
};

// A number of 1 to 10 digits, so that counts and their sums never overflow.
bool readNumber(const std::string& digits, long long& value) {
    // Ten digits stay below 10^10, so value * 10 never overflows a long long.
    if (digits.empty() || digits.size() > 10) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A field's cell: block:rotation:colour, checked against the catalog and the ranges.
bool readCell(const std::string& field, ClipCell& cell, std::string& error) {
    const size_t first = field.find(':');
    const size_t second = first == std::string::npos ? first : field.find(':', first + 1);
    // Exactly two colons are required; a missing colon and a third one give the same error.
    if (second == std::string::npos || field.find(':', second + 1) != std::string::npos) {
        error = "a cell is not block:rotation:colour: " + quoted(field);
        return false;
    }
    long long block = 0, rotation = 0, colour = 0;
    if (!readNumber(field.substr(0, first), block) ||
        !readNumber(field.substr(first + 1, second - first - 1), rotation) ||
        !readNumber(field.substr(second + 1), colour)) {
        error = "a cell is not block:rotation:colour: " + quoted(field);
        return false;
    }
    // The limit is capped at ClipCell::empty, the same bound copy applies to voxel ids, so an id
    // that does not fit below it is rejected even when the catalog is larger.
    const long long catalog = std::min<long long>(
        static_cast<long long>(BuildingStore::getInstance()->blocks.size()), ClipCell::empty);
    if (block >= catalog) {
        error = "unknown block " + std::to_string(block) + " (the catalog has " +
                std::to_string(catalog) + ")";
        return false;
    }
    if (rotation >= static_cast<long long>(BuildingVoxel::rotationCount)) {
        error = "rotation " + std::to_string(rotation) + " past 23";
        return false;
    }
    if (colour > 65535) {
        error = "colour " + std::to_string(colour) + " past 65535";
        return false;
    }
    cell.block = static_cast<uint8_t>(block);
    cell.rotation = static_cast<uint8_t>(rotation);
    cell.colour = static_cast<uint16_t>(colour);
    return true;
}

}  // namespace

// A refused size leaves the clip with no cells.
BuildingClip::BuildingClip(int sx, int sy, int sz) {
    if (!acceptableSize(sx, sy, sz)) return;
    size[0] = sx;
    size[1] = sy;
    size[2] = sz;
    cells.assign(static_cast<size_t>(sx) * sy * sz, ClipCell());
}

BuildingClip BuildingClip::copy(ObjectBuilt& building, int x0, int y0, int z0, int x1, int y1,
                                int z1) {
    // Corners may come in either order; low is the smaller corner and each side is the distance
    // plus one, so x0 = 5 and x1 = 2 give low 2 and side 4.
    const int low[3] = {std::min(x0, x1), std::min(y0, y1), std::min(z0, z1)};
    long long sides[3];
    const int a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
    for (int d = 0; d < 3; ++d)
        sides[d] = std::llabs(static_cast<long long>(a[d]) - static_cast<long long>(b[d])) + 1;
    if (!acceptableSize(sides[0], sides[1], sides[2])) return BuildingClip();

    BuildingClip clip(static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                      static_cast<int>(sides[2]));
    ClipCell* cell = clip.cells.data();
    for (int z = 0; z < clip.size[2]; ++z) {
        for (int y = 0; y < clip.size[1]; ++y) {
            for (int x = 0; x < clip.size[0]; ++x, ++cell) {
                const BuildingVoxel* voxel = building.getVoxel(low[0] + x, low[1] + y, low[2] + z);
                // Missing voxels, voxels without a block and ids too large for a cell all stay as
                // default cells.
                if (!voxel || !voxel->block || voxel->block->id >= ClipCell::empty) continue;
                cell->block = static_cast<uint8_t>(voxel->block->id);
                cell->rotation = static_cast<uint8_t>(voxel->rotationCode);
                const unsigned int code = voxel->material ? voxel->material->getCode() : 0;
                // A material code past 65535 is stored as colour 0, as is a voxel with no
                // material.
                cell->colour = static_cast<uint16_t>(code <= 65535 ? code : 0);
            }
        }
    }
    return clip;
}

void BuildingClip::turn(int axis, int quarters) {
    if (axis < 0 || axis > 2 || cells.empty()) return;
    // A quarter turn about the axis takes u to v and v to -u, (u, v) the other two axes in turn.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const auto transform = static_cast<BlockOrientation::Transform>(BlockOrientation::turnX + axis);
    // quarters is reduced to 0 to 3, negatives included: -1 gives three turns.
    for (int n = ((quarters % 4) + 4) % 4; n > 0; --n) {
        BuildingClip turned;
        turned.size[axis] = size[axis];
        turned.size[u] = size[v];
        turned.size[v] = size[u];
        turned.cells.resize(cells.size());
        int from[3], to[3];
        size_t i = 0;
        for (from[2] = 0; from[2] < size[2]; ++from[2]) {
            for (from[1] = 0; from[1] < size[1]; ++from[1]) {
                for (from[0] = 0; from[0] < size[0]; ++from[0], ++i) {
                    to[axis] = from[axis];
                    // Example with axis z (u = x, v = y) and size 3×2: cell (0,0) goes to (1,0)
                    // and cell (2,1) goes to (0,2), inside the turned size 2×3.
                    to[u] = size[v] - 1 - from[v];
                    to[v] = from[u];
                    // turned.index uses the new sizes, which are set before the loop.
                    turned.cells[turned.index(to[0], to[1], to[2])] = cells[i];
                }
            }
        }
        // Each quarter turn also turns every block's orientation once, so n turns apply the
        // transform n times.
        transformOrientations(turned.cells, transform);
        *this = std::move(turned);
    }
}

void BuildingClip::mirror(int axis) {
    if (axis < 0 || axis > 2 || cells.empty()) return;
    for (int z = 0; z < size[2]; ++z) {
        for (int y = 0; y < size[1]; ++y) {
            for (int x = 0; x < size[0]; ++x) {
                int other[3] = {x, y, z};
                other[axis] = size[axis] - 1 - other[axis];
                const size_t here = index(x, y, z);
                const size_t there = index(other[0], other[1], other[2]);
                // Swapping only when here < there exchanges each pair once; the middle layer of an
                // odd side maps onto itself and stays.
                if (here < there) std::swap(cells[here], cells[there]);
            }
        }
    }
    transformOrientations(
        cells, static_cast<BlockOrientation::Transform>(BlockOrientation::mirrorX + axis));
}

long long BuildingClip::blockCount() const {
    return std::count_if(cells.begin(), cells.end(),
                         [](const ClipCell& cell) { return !cell.isEmpty(); });
}

std::string BuildingClip::toText() const {
    std::string text =
        std::to_string(size[0]) + ' ' + std::to_string(size[1]) + ' ' + std::to_string(size[2]);
    for (size_t i = 0; i < cells.size();) {
        size_t end = i + 1;
        while (end < cells.size() && cells[end] == cells[i]) ++end;
        const size_t count = end - i;
        text += ' ';
        // A single block is written bare, but an empty cell always carries a count, even 1*,
        // because it has no block:rotation:colour. For example, size 2 1 1 with an empty cell then
        // block 0, rotation 0, colour 5 gives "2 1 1 1* 0:0:5".
        if (count > 1 || cells[i].isEmpty()) text += std::to_string(count) + '*';
        if (!cells[i].isEmpty())
            text += std::to_string(cells[i].block) + ':' + std::to_string(cells[i].rotation) + ':' +
                    std::to_string(cells[i].colour);
        i = end;
    }
    return text;
}

bool BuildingClip::fromText(const std::string& text, BuildingClip& clip, std::string& error) {
    // Only digits, spaces, '*' and ':' pass, checked before any field is parsed; the error gives
    // the character, or its code, and its offset.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c < '0' || c > '9') && c != ' ' && c != '*' && c != ':') {
            const bool printable = c > ' ' && c < 127;
            error = "unexpected character " +
                    (printable ? "'" + std::string(1, c) + "'"
                               : "of code " + std::to_string(static_cast<unsigned char>(c))) +
                    " at " + std::to_string(i);
            return false;
        }
    }
    // The first three fields are the sizes along x, y and z.
    FieldReader reader(text);
    std::string field;
    long long sides[3];
    static const char* const axes[3] = {"x", "y", "z"};
    for (int d = 0; d < 3; ++d) {
        if (!reader.next(field)) {
            error = std::string("no size along ") + axes[d];
            return false;
        }
        if (!readNumber(field, sides[d])) {
            error = std::string("the size along ") + axes[d] + " is not a number: " + quoted(field);
            return false;
        }
        if (sides[d] < 1 || sides[d] > maxSide) {
            error = std::string("the size along ") + axes[d] + ", " + std::to_string(sides[d]) +
                    ", is out of 1 to " + std::to_string(maxSide);
            return false;
        }
    }
    const long long total = sides[0] * sides[1] * sides[2];
    if (total > maxCells) {
        error = std::to_string(total) + " cells, more than " + std::to_string(maxCells);
        return false;
    }

    // The runs are read whole before any cell is made: a bad text costs no more than its length.
    std::vector<std::pair<long long, ClipCell>> runs;
    long long count = 0;
    while (reader.next(field)) {
        if (field.empty()) {
            error = "an empty field at " + std::to_string(reader.fieldStart());
            return false;
        }
        long long repeat = 1;
        ClipCell cell;
        const size_t star = field.find('*');
        std::string rest = field;
        if (star != std::string::npos) {
            // The digits before '*' are the run's count; 0 is refused.
            if (!readNumber(field.substr(0, star), repeat) || repeat < 1) {
                error = "the count of a run is not a whole number from 1: " + quoted(field);
                return false;
            }
            rest = field.substr(star + 1);
        }
        // "n*" with nothing after the star is a run of empty cells; a field without a star is a
        // single cell that must parse.
        if (star == std::string::npos || !rest.empty()) {
            if (!readCell(rest, cell, error)) return false;
        }
        // Checking against the cells still left, before adding, keeps count within total, so a
        // text cannot claim more cells than the box holds.
        if (repeat > total - count) {
            error = "more cells than the size holds (" + std::to_string(total) + ")";
            return false;
        }
        count += repeat;
        runs.emplace_back(repeat, cell);
    }
    // Too few cells is also an error: the runs must fill the box exactly.
    if (count != total) {
        error = "the runs fill " + std::to_string(count) + " of the " + std::to_string(total) +
                " cells";
        return false;
    }

    BuildingClip read;
    for (int d = 0; d < 3; ++d) read.size[d] = static_cast<int>(sides[d]);
    read.cells.reserve(static_cast<size_t>(total));
    // Each insert appends repeat copies, and total was reserved, so the vector does not
    // reallocate.
    for (const auto& [repeat, cell] : runs) read.cells.insert(read.cells.end(), repeat, cell);
    // clip is replaced only on success; on any earlier return it keeps its previous contents and
    // error holds the reason.
    clip = std::move(read);
    error.clear();
    return true;
}

}  // namespace velmur
