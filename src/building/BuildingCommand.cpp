/*
 * Builds edit commands through factory functions and turns each one into a one-line journal record
 * and back. The one-cell factories go through fill or clear and then relabel the kind, so every
 * command stores its box with the low corner first. bounds and cellCount measure what a command
 * may touch, walking a group's parts. record writes the kind's word and its numbers. fromRecord
 * reads them back, checks every number's range before calling the same factories, and splits a
 * group at the separator while refusing nested groups.
 */
#include "building/BuildingCommand.h"

#include <algorithm>
#include <climits>
#include <iomanip>
#include <limits>
#include <sstream>

#include "building/BuildingPalette.h"

namespace velmur {

namespace {

// Goes between a group's records, and fromRecord splits on exactly these three characters, so a
// part's own record must not contain them or the split would cut it in two.
constexpr const char* separator = " ; ";

// Reads exactly count integers and nothing else from in; false on anything else.
bool readIntegers(std::istream& in, long long* values, int count) {
    for (int n = 0; n < count; ++n)
        if (!(in >> values[n])) return false;
    return true;
}

// True only when nothing but whitespace is left, so a single extra word makes the whole record
// invalid.
bool atEnd(std::istream& in) {
    std::string rest;
    return !(in >> rest);
}

// Coordinates are read as long long so that a value outside int is caught here rather than
// wrapping in the int casts that fromRecord applies later.
bool isCell(long long v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

BuildingCommand BuildingCommand::add(int x, int y, int z, unsigned block, unsigned rotation,
                                     unsigned colour) {
    // Has the same fields as set; only the kind differs, and record writes it as a different word.
    BuildingCommand c = set(x, y, z, block, rotation, colour);
    c.kind = Kind::add;
    return c;
}

BuildingCommand BuildingCommand::set(int x, int y, int z, unsigned block, unsigned rotation,
                                     unsigned colour) {
    // A one-cell box, so x1 equals x0, and likewise on the other axes.
    BuildingCommand c = fill(x, y, z, x, y, z, block, rotation, colour);
    c.kind = Kind::set;
    return c;
}

BuildingCommand BuildingCommand::remove(int x, int y, int z) {
    // Block, rotation and colour all stay 0; only the kind marks this as a removal.
    BuildingCommand c = clear(x, y, z, x, y, z);
    c.kind = Kind::remove;
    return c;
}

BuildingCommand BuildingCommand::fill(int x0, int y0, int z0, int x1, int y1, int z1,
                                      unsigned block, unsigned rotation, unsigned colour) {
    BuildingCommand c;
    c.kind = Kind::fill;
    // Corners are sorted on each axis, and bounds and cellCount rely on that: fill(9,0,0, 2,5,5)
    // stores x0 = 2 and x1 = 9.
    c.x0 = std::min(x0, x1), c.y0 = std::min(y0, y1), c.z0 = std::min(z0, z1);
    c.x1 = std::max(x0, x1), c.y1 = std::max(y0, y1), c.z1 = std::max(z0, z1);
    c.block = block;
    c.rotation = rotation;
    c.colour = colour;
    return c;
}

BuildingCommand BuildingCommand::clear(int x0, int y0, int z0, int x1, int y1, int z1) {
    BuildingCommand c = fill(x0, y0, z0, x1, y1, z1, 0, 0, 0);
    c.kind = Kind::clear;
    return c;
}

BuildingCommand BuildingCommand::paint(int x0, int y0, int z0, int x1, int y1, int z1,
                                       unsigned colour) {
    // Block and rotation stay 0; record writes only the colour.
    BuildingCommand c = fill(x0, y0, z0, x1, y1, z1, 0, 0, colour);
    c.kind = Kind::paint;
    return c;
}

BuildingCommand BuildingCommand::paste(std::shared_ptr<const BuildingClip> clip, int x, int y,
                                       int z) {
    BuildingCommand c;
    c.kind = Kind::paste;
    // Without a clip the box is just the given cell.
    c.x0 = c.x1 = x;
    c.y0 = c.y1 = y;
    c.z0 = c.z1 = z;
    // A clip 4 cells wide placed at x 10 covers x 10 to 13, while a clip without cells (size 0)
    // gives x1 = x - 1, below x0, so cellCount is 0.
    if (clip) {
        // Past the int range the box is cut short: such a paste lies outside every grid anyway.
        c.x1 = static_cast<int>(std::min<long long>(INT_MAX, 1LL * x + clip->sizeX() - 1));
        c.y1 = static_cast<int>(std::min<long long>(INT_MAX, 1LL * y + clip->sizeY() - 1));
        c.z1 = static_cast<int>(std::min<long long>(INT_MAX, 1LL * z + clip->sizeZ() - 1));
    }
    c.clip = std::move(clip);
    return c;
}

BuildingCommand BuildingCommand::palette(unsigned code, const Vector4D& colour) {
    BuildingCommand c;
    c.kind = Kind::palette;
    // With the low corner left at 0, these make every high coordinate lie below its low one, so
    // cellCount gives 0.
    c.x1 = c.y1 = c.z1 = -1;
    // Here the colour field carries the palette code.
    c.colour = code;
    c.rgba = colour;
    return c;
}

BuildingCommand BuildingCommand::group(std::vector<BuildingCommand> parts) {
    BuildingCommand c;
    c.kind = Kind::group;
    for (BuildingCommand& part : parts) {
        // Flattening one level is enough for groups built by this function, since their parts were
        // already flattened.
        if (part.kind == Kind::group)
            for (BuildingCommand& inner : part.parts) c.parts.push_back(std::move(inner));
        else
            c.parts.push_back(std::move(part));
    }
    return c;
}

void BuildingCommand::bounds(int low[3], int high[3]) const {
    if (kind != Kind::group) {
        low[0] = x0, low[1] = y0, low[2] = z0;
        high[0] = x1, high[1] = y1, high[2] = z1;
        return;
    }
    // An empty group keeps these starting values, high below low, so its cellCount is 0.
    low[0] = low[1] = low[2] = INT_MAX;
    high[0] = high[1] = high[2] = INT_MIN;
    for (const BuildingCommand& part : parts) {
        int l[3], h[3];
        part.bounds(l, h);
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], l[a]);
            high[a] = std::max(high[a], h[a]);
        }
    }
}

long long BuildingCommand::cellCount() const {
    int low[3], high[3];
    bounds(low, high);
    long long count = 1;
    for (int a = 0; a < 3; ++a) {
        // Any axis with high below low means the box has no cells; otherwise, for example, the box
        // 0 to 9 on every axis gives 10 × 10 × 10 = 1000.
        if (high[a] < low[a]) return 0;
        count *= static_cast<long long>(high[a]) - low[a] + 1;
    }
    return count;
}

std::string BuildingCommand::record() const {
    std::ostringstream out;
    auto box = [&] { out << x0 << ' ' << y0 << ' ' << z0 << ' ' << x1 << ' ' << y1 << ' ' << z1; };
    switch (kind) {
        case Kind::add:
        case Kind::set:
            out << (kind == Kind::add ? "add " : "set ") << x0 << ' ' << y0 << ' ' << z0 << ' '
                << block << ' ' << rotation << ' ' << colour;
            break;
        case Kind::remove:
            out << "remove " << x0 << ' ' << y0 << ' ' << z0;
            break;
        case Kind::fill:
            out << "fill ";
            box();
            out << ' ' << block << ' ' << rotation << ' ' << colour;
            break;
        case Kind::clear:
            out << "clear ";
            box();
            break;
        case Kind::paint:
            out << "paint ";
            box();
            out << ' ' << colour;
            break;
        case Kind::paste:
            out << "paste " << x0 << ' ' << y0 << ' ' << z0 << ' '
                << (clip ? clip->toText() : std::string());
            break;
        case Kind::palette:
            // Enough digits that the values read back as the same floats.
            out << std::setprecision(std::numeric_limits<float>::max_digits10) << "palette "
                << colour << ' ' << rgba.x << ' ' << rgba.y << ' ' << rgba.z << ' ' << rgba.w;
            break;
        case Kind::group:
            out << "group";
            for (size_t n = 0; n < parts.size(); ++n)
                out << (n == 0 ? " " : separator) << parts[n].record();
            break;
    }
    return out.str();
}

bool BuildingCommand::fromRecord(const std::string& text, BuildingCommand& command,
                                 std::string& error) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word == "group") {
        std::vector<BuildingCommand> parts;
        // Skips "group" and the one space after it; the min covers a bare "group", whose rest is
        // then empty and fails as an unknown record.
        std::string rest = text.substr(std::min(text.size(), word.size() + 1));
        size_t start = 0;
        while (start <= rest.size()) {
            const size_t end = rest.find(separator, start);
            const std::string piece =
                rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            BuildingCommand part;
            // Checked before recursing, because the recursive call would otherwise accept a nested
            // group through the branch above.
            if (piece.rfind("group", 0) == 0) {
                error = "a group inside a group";
                return false;
            }
            if (!fromRecord(piece, part, error)) return false;
            parts.push_back(std::move(part));
            if (end == std::string::npos) break;
            // Steps over the separator's three characters.
            start = end + 3;
        }
        command = group(std::move(parts));
        return true;
    }
    long long v[9] = {};
    auto bad = [&](const char* why) {
        error = std::string(why) + ": " + text.substr(0, 80);
        return false;
    };
    auto cells = [&](int count) {
        for (int n = 0; n < count; ++n)
            if (!isCell(v[n])) return false;
        return true;
    };
    // Checks a block id, a rotation and a colour held at v[at], v[at+1] and v[at+2]: the id must
    // be below 256, the rotation 0 to 23 and the colour 0 to 65535.
    auto block = [&](int at) {
        return v[at] >= 0 && v[at] < 256 && v[at + 1] >= 0 && v[at + 1] < 24 && v[at + 2] >= 0 &&
               v[at + 2] <= 65535;
    };
    using U = unsigned;
    if (word == "add" || word == "set") {
        // For "add 1 0 0 0 5 2", v holds {1,0,0,0,5,2}: cells(3) checks the cell 1 0 0, and
        // block(3) checks block 0, rotation 5 and colour 2.
        if (!readIntegers(in, v, 6) || !atEnd(in) || !cells(3) || !block(3))
            return bad("bad cell record");
        command = word == "add" ? add(int(v[0]), int(v[1]), int(v[2]), U(v[3]), U(v[4]), U(v[5]))
                                : set(int(v[0]), int(v[1]), int(v[2]), U(v[3]), U(v[4]), U(v[5]));
        return true;
    }
    if (word == "remove") {
        if (!readIntegers(in, v, 3) || !atEnd(in) || !cells(3)) return bad("bad cell record");
        command = remove(int(v[0]), int(v[1]), int(v[2]));
        return true;
    }
    if (word == "fill") {
        if (!readIntegers(in, v, 9) || !atEnd(in) || !cells(6) || !block(6))
            return bad("bad box record");
        command = fill(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]), U(v[6]),
                       U(v[7]), U(v[8]));
        return true;
    }
    if (word == "clear" || word == "paint") {
        // A clear record has six numbers and a paint record seven, the seventh being a colour.
        const int count = word == "clear" ? 6 : 7;
        if (!readIntegers(in, v, count) || !atEnd(in) || !cells(6) ||
            (count == 7 && (v[6] < 0 || v[6] > 65535)))
            return bad("bad box record");
        command =
            word == "clear"
                ? clear(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]))
                : paint(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]), U(v[6]));
        return true;
    }
    if (word == "paste") {
        // There is no end check here, because the rest of the line is the clip's text, which
        // getline takes whole after skipping whitespace.
        if (!readIntegers(in, v, 3) || !cells(3)) return bad("bad paste record");
        std::string rest;
        std::getline(in >> std::ws, rest);
        auto clip = std::make_shared<BuildingClip>();
        std::string why;
        if (!BuildingClip::fromText(rest, *clip, why)) {
            error = "bad clip: " + why;
            return false;
        }
        command = paste(std::move(clip), int(v[0]), int(v[1]), int(v[2]));
        return true;
    }
    if (word == "palette") {
        Vector4D c;
        // The code must be below BuildingPalette::size, and the four floats must pass isColour.
        if (!readIntegers(in, v, 1) || !(in >> c.x >> c.y >> c.z >> c.w) || !atEnd(in) ||
            v[0] < 0 || v[0] >= BuildingPalette::size || !BuildingPalette::isColour(c))
            return bad("bad palette record");
        command = palette(U(v[0]), c);
        return true;
    }
    return bad("unknown record");
}

}  // namespace velmur
