#include "script/ScriptRunner.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

#include "building/BuildingBlock.h"
#include "building/BuildingClip.h"
#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/BuildingPalette.h"
#include "building/BuildingVoxel.h"
#include "building/EditHistory.h"
#include "exchange/Palette.h"
#include "geometry/Material.h"

// Lua raises its errors with longjmp, which skips C++ destructors. The functions Lua calls below
// therefore hold no object with a destructor while they may raise one: what needs C++ objects,
// or may throw, happens in noexcept helpers that report failure, and the error is raised after
// they return.

namespace velmur {

const char* const ScriptRunner::blockNames[ScriptRunner::blockCount] = {
    "cube", "wedge", "corner", "cylinder5", "cylinder20", "sphere", "post", "rod", "plate"};

namespace {

// The names of the two types in messages ("clip expected, got table") and in tostring.
const char* const buildingType = "building";
const char* const clipType = "clip";

// What one run of a script shares with the functions Lua calls: the allocator's user data.
struct Session {
    ScriptRunner& runner;
    BuildingDocument& document;
    size_t limit;
    size_t used = 0;
    // The cells of the building's grid on each axis.
    int low = 0, high = 0;
    // Why the last C++ step failed.
    char failure[256] = "";
    // The limit: "512 MiB", or bytes when not a whole number of MiB.
    char limitText[32] = "";

    // Whether bytes more may be taken.
    bool fits(unsigned long long bytes) const {
        return used <= limit && bytes <= static_cast<unsigned long long>(limit - used);
    }
    void fail(const char* why) noexcept { std::snprintf(failure, sizeof failure, "%s", why); }
};

Session& session(lua_State* L) {
    void* data = nullptr;
    lua_getallocf(L, &data);
    return *static_cast<Session*>(data);
}

// Lua's allocator, which refuses what would take the script past its limit.
void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    Session& s = *static_cast<Session*>(data);
    const size_t old = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        s.used -= old;
        return nullptr;
    }
    if (newSize > old && !s.fits(newSize - old)) return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved == nullptr) return nullptr;
    s.used = s.used - old + newSize;
    return moved;
}

// Raises "interrupted" once the runner is asked to stop. From then on it looks at every
// instruction, so that a script catching the error with pcall is stopped again at once.
void interruptHook(lua_State* L, lua_Debug*) {
    ScriptRunner& runner = session(L).runner;
    if (!runner.wasInterrupted()) {
        if (runner.onRunning) runner.onRunning();
        return;
    }
    lua_sethook(L, &interruptHook, LUA_MASKCOUNT, 1);
    luaL_where(L, 0);
    lua_pushliteral(L, "interrupted");
    lua_concat(L, 2);
    lua_error(L);
}

// Turns any error value into a message.
int messageHandler(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        lua_tostring(L, 1);
        return 1;
    }
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    return 1;
}

// Arguments. Each raises the argument error of the function called when it is not what it
// should be.

int cellArgument(lua_State* L, int arg) {
    const Session& s = session(L);
    const lua_Integer value = luaL_checkinteger(L, arg);
    if (value < s.low || value > s.high)
        luaL_argerror(L, arg,
                      lua_pushfstring(L, "cell %I is outside the grid (%d to %d)",
                                      static_cast<LUAI_UACINT>(value), s.low, s.high));
    return static_cast<int>(value);
}

long long sideOf(int a, int b) { return (a < b ? 1LL * b - a : 1LL * a - b) + 1; }

// The box between two corner cells; function name refuses one of more than most cells, what one
// edit (or a clip) may cover.
void boxArguments(lua_State* L, int arg, int box[6], const char* name,
                  long long most = EditHistory::maxCells, const char* what = "one edit") {
    for (int i = 0; i < 6; ++i) box[i] = cellArgument(L, arg + i);
    const long long cells =
        sideOf(box[0], box[3]) * sideOf(box[1], box[4]) * sideOf(box[2], box[5]);
    if (cells > most)
        luaL_error(L, "%s: a box of %I cells is more than %s may cover (%I)", name,
                   static_cast<LUAI_UACINT>(cells), what, static_cast<LUAI_UACINT>(most));
}

unsigned int rangeArgument(lua_State* L, int arg, lua_Integer value, int count, const char* what) {
    if (value < 0 || value >= count)
        luaL_argerror(L, arg, lua_pushfstring(L, "%s from 0 to %d expected", what, count - 1));
    return static_cast<unsigned int>(value);
}

unsigned int blockArgument(lua_State* L, int arg) {
    if (lua_type(L, arg) == LUA_TNUMBER)
        return rangeArgument(L, arg, luaL_checkinteger(L, arg), ScriptRunner::blockCount,
                             "block id");
    if (lua_type(L, arg) != LUA_TSTRING) luaL_typeerror(L, arg, "block name or id");
    const char* name = lua_tostring(L, arg);
    for (int id = 0; id < ScriptRunner::blockCount; ++id)
        if (std::strcmp(name, ScriptRunner::blockNames[id]) == 0)
            return static_cast<unsigned int>(id);
    luaL_argerror(
        L, arg,
        lua_pushfstring(L,
                        "unknown block '%s' (cube, wedge, corner, cylinder5, cylinder20, sphere, "
                        "post, rod, plate, or an id from 0 to %d)",
                        name, ScriptRunner::blockCount - 1));
    return 0;
}

unsigned int orientationArgument(lua_State* L, int arg) {
    return rangeArgument(L, arg, luaL_optinteger(L, arg, 0),
                         static_cast<int>(BuildingVoxel::rotationCount), "orientation");
}

unsigned int colourArgument(lua_State* L, int arg) {
    return rangeArgument(L, arg, luaL_optinteger(L, arg, 0), BuildingPalette::size, "colour");
}

// A palette component as the script gives it: an integer from 0 to 255.
float componentArgument(lua_State* L, int arg) {
    return rangeArgument(L, arg, luaL_checkinteger(L, arg), 256, "colour component") / 255.0f;
}

int axisArgument(lua_State* L, int arg) {
    static const char* const axes[] = {"x", "y", "z", nullptr};
    return luaL_checkoption(L, arg, nullptr, axes);
}

void checkBuilding(lua_State* L) { luaL_checkudata(L, 1, buildingType); }

// A clip as Lua holds it: made in place in the userdata, destroyed by its __gc. Its cells count
// against the script's memory.
struct ClipHandle {
    using Pointer = std::shared_ptr<BuildingClip>;
    bool alive;
    size_t bytes;
    alignas(Pointer) unsigned char storage[sizeof(Pointer)];

    Pointer& clip() { return *std::launder(reinterpret_cast<Pointer*>(storage)); }
};

ClipHandle& clipArgument(lua_State* L, int arg) {
    auto* handle = static_cast<ClipHandle*>(luaL_checkudata(L, arg, clipType));
    if (!handle->alive) luaL_argerror(L, arg, "clip already collected");
    return *handle;
}

// C++ steps, which never throw: false with the reason in the session.

template <class Step>
bool attempt(Session& s, const Step& step) noexcept {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        s.fail("not enough memory");
    } catch (const std::exception& e) {
        s.fail(e.what());
    } catch (...) {
        s.fail("unexpected failure");
    }
    return false;
}

// Applies the command made by make as one edit of the document, or raises the error of function
// name.
template <class Make>
int edit(lua_State* L, const char* name, const Make& make) {
    Session& s = session(L);
    if (!attempt(s, [&] { s.document.apply(make()); }))
        return luaL_error(L, "%s: %s", name, s.failure);
    return 0;
}

// The building's methods.

int buildingSet(lua_State* L) {
    checkBuilding(L);
    const int x = cellArgument(L, 2), y = cellArgument(L, 3), z = cellArgument(L, 4);
    const unsigned int block = blockArgument(L, 5);
    const unsigned int rotation = orientationArgument(L, 6);
    const unsigned int colour = colourArgument(L, 7);
    return edit(L, "set", [&] { return BuildingCommand::set(x, y, z, block, rotation, colour); });
}

int buildingRemove(lua_State* L) {
    checkBuilding(L);
    const int x = cellArgument(L, 2), y = cellArgument(L, 3), z = cellArgument(L, 4);
    return edit(L, "remove", [&] { return BuildingCommand::remove(x, y, z); });
}

int buildingGet(lua_State* L) {
    checkBuilding(L);
    const int x = cellArgument(L, 2), y = cellArgument(L, 3), z = cellArgument(L, 4);
    const BuildingVoxel* voxel = session(L).document.building().getVoxel(x, y, z);
    if (voxel == nullptr || voxel->block == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    const unsigned int id = voxel->block->id;
    if (id < static_cast<unsigned int>(ScriptRunner::blockCount))
        lua_pushstring(L, ScriptRunner::blockNames[id]);
    else
        lua_pushinteger(L, id);
    lua_pushinteger(L, voxel->rotationCode);
    lua_pushinteger(L, voxel->material != nullptr ? voxel->material->getCode() : 0);
    return 3;
}

int buildingPalette(lua_State* L) {
    checkBuilding(L);
    const unsigned int code =
        rangeArgument(L, 2, luaL_checkinteger(L, 2), BuildingPalette::size, "colour");
    const Vector4D& c = session(L).document.building().getPalette().colour(code);
    for (float v : {c.x, c.y, c.z}) lua_pushinteger(L, std::lround(v * 255.0f));
    return 3;
}

int buildingSetPalette(lua_State* L) {
    checkBuilding(L);
    const unsigned int code =
        rangeArgument(L, 2, luaL_checkinteger(L, 2), BuildingPalette::size, "colour");
    Vector4D c = session(L).document.building().getPalette().colour(code);
    c.x = componentArgument(L, 3);
    c.y = componentArgument(L, 4);
    c.z = componentArgument(L, 5);
    return edit(L, "set_palette", [&] { return BuildingCommand::palette(code, c); });
}

int buildingCount(lua_State* L) {
    checkBuilding(L);
    lua_pushinteger(L, session(L).document.building().getBlockCount());
    return 1;
}

int buildingFill(lua_State* L) {
    checkBuilding(L);
    int b[6];
    boxArguments(L, 2, b, "fill");
    const unsigned int block = blockArgument(L, 8);
    const unsigned int rotation = orientationArgument(L, 9);
    const unsigned int colour = colourArgument(L, 10);
    return edit(L, "fill", [&] {
        return BuildingCommand::fill(b[0], b[1], b[2], b[3], b[4], b[5], block, rotation, colour);
    });
}

int buildingClear(lua_State* L) {
    checkBuilding(L);
    int b[6];
    boxArguments(L, 2, b, "clear");
    return edit(L, "clear",
                [&] { return BuildingCommand::clear(b[0], b[1], b[2], b[3], b[4], b[5]); });
}

int buildingPaint(lua_State* L) {
    checkBuilding(L);
    int b[6];
    boxArguments(L, 2, b, "paint");
    const unsigned int colour = colourArgument(L, 8);
    return edit(L, "paint",
                [&] { return BuildingCommand::paint(b[0], b[1], b[2], b[3], b[4], b[5], colour); });
}

int buildingCopy(lua_State* L) {
    checkBuilding(L);
    int b[6];
    boxArguments(L, 2, b, "copy", BuildingClip::maxCells, "a clip");
    Session& s = session(L);
    const long long cells = sideOf(b[0], b[3]) * sideOf(b[1], b[4]) * sideOf(b[2], b[5]);
    const unsigned long long bytes = static_cast<unsigned long long>(cells) * sizeof(ClipCell);
    // Clips that are garbage hold memory Lua's collector does not know of: collect them first.
    if (!s.fits(bytes)) lua_gc(L, LUA_GCCOLLECT);
    if (!s.fits(bytes))
        return luaL_error(L, "copy: not enough memory for a clip of %I cells (a script may use %s)",
                          static_cast<LUAI_UACINT>(cells), s.limitText);
    auto* handle = static_cast<ClipHandle*>(lua_newuserdatauv(L, sizeof(ClipHandle), 0));
    handle->alive = false;
    handle->bytes = 0;
    luaL_setmetatable(L, clipType);
    const bool copied = attempt(s, [&] {
        auto clip = std::make_shared<BuildingClip>(
            BuildingClip::copy(s.document.building(), b[0], b[1], b[2], b[3], b[4], b[5]));
        new (handle->storage) ClipHandle::Pointer(std::move(clip));
        handle->alive = true;
        handle->bytes = handle->clip()->cells.capacity() * sizeof(ClipCell);
        s.used += handle->bytes;
    });
    if (!copied) return luaL_error(L, "copy: %s", s.failure);
    // The collector paces itself on what Lua allocates: tell it of the clip's cells.
    lua_gc(L, LUA_GCSTEP, static_cast<int>(std::min<size_t>(handle->bytes >> 10, INT_MAX)));
    return 1;
}

int buildingPaste(lua_State* L) {
    checkBuilding(L);
    ClipHandle& handle = clipArgument(L, 2);
    const int x = cellArgument(L, 3), y = cellArgument(L, 4), z = cellArgument(L, 5);
    const BuildingClip& clip = *handle.clip();
    const Session& s = session(L);
    if (1LL * x + clip.sizeX() - 1 > s.high || 1LL * y + clip.sizeY() - 1 > s.high ||
        1LL * z + clip.sizeZ() - 1 > s.high)
        return luaL_error(L, "paste: a clip of %dx%dx%d at (%d, %d, %d) reaches past the grid (%d)",
                          clip.sizeX(), clip.sizeY(), clip.sizeZ(), x, y, z, s.high);
    const long long cells = 1LL * clip.sizeX() * clip.sizeY() * clip.sizeZ();
    if (cells > EditHistory::maxCells)
        return luaL_error(L, "paste: a clip of %I cells is more than one edit may cover (%I)",
                          static_cast<LUAI_UACINT>(cells),
                          static_cast<LUAI_UACINT>(EditHistory::maxCells));
    return edit(L, "paste", [&] { return BuildingCommand::paste(handle.clip(), x, y, z); });
}

// The clip's methods. A clip already pasted is shared with the document's command: it is
// copied before it changes.

template <class Change>
int changeClip(lua_State* L, ClipHandle& handle, const char* name, const Change& change) {
    Session& s = session(L);
    const bool changed = attempt(s, [&] {
        ClipHandle::Pointer& clip = handle.clip();
        if (clip.use_count() > 1) clip = std::make_shared<BuildingClip>(*clip);
        change(*clip);
    });
    if (!changed) return luaL_error(L, "%s: %s", name, s.failure);
    lua_settop(L, 1);
    return 1;
}

int clipTurn(lua_State* L) {
    ClipHandle& handle = clipArgument(L, 1);
    const int axis = axisArgument(L, 2);
    const lua_Integer quarters = luaL_optinteger(L, 3, 1);
    const int turns = static_cast<int>((quarters % 4 + 4) % 4);
    return changeClip(L, handle, "turn", [&](BuildingClip& clip) { clip.turn(axis, turns); });
}

int clipMirror(lua_State* L) {
    ClipHandle& handle = clipArgument(L, 1);
    const int axis = axisArgument(L, 2);
    return changeClip(L, handle, "mirror", [&](BuildingClip& clip) { clip.mirror(axis); });
}

int clipSize(lua_State* L) {
    const BuildingClip& clip = *clipArgument(L, 1).clip();
    lua_pushinteger(L, clip.sizeX());
    lua_pushinteger(L, clip.sizeY());
    lua_pushinteger(L, clip.sizeZ());
    return 3;
}

int clipCollect(lua_State* L) {
    auto* handle = static_cast<ClipHandle*>(luaL_checkudata(L, 1, clipType));
    if (!handle->alive) return 0;
    handle->alive = false;
    session(L).used -= handle->bytes;
    handle->clip().~shared_ptr();
    return 0;
}

const luaL_Reg buildingMethods[] = {{"set", buildingSet},
                                    {"remove", buildingRemove},
                                    {"get", buildingGet},
                                    {"count", buildingCount},
                                    {"fill", buildingFill},
                                    {"clear", buildingClear},
                                    {"paint", buildingPaint},
                                    {"copy", buildingCopy},
                                    {"paste", buildingPaste},
                                    {"palette", buildingPalette},
                                    {"set_palette", buildingSetPalette},
                                    {nullptr, nullptr}};

const luaL_Reg clipMethods[] = {
    {"turn", clipTurn}, {"mirror", clipMirror}, {"size", clipSize}, {nullptr, nullptr}};

// A metatable whose methods are reached through __index and which scripts cannot read or
// replace.
void newType(lua_State* L, const char* name, const luaL_Reg* methods) {
    luaL_newmetatable(L, name);
    lua_newtable(L);
    luaL_setfuncs(L, methods, 0);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__metatable");
}

// The sandbox: the safe libraries, the two types and the global `building`. Run protected.
int prepare(lua_State* L) {
    const luaL_Reg libraries[] = {
        {LUA_GNAME, luaopen_base},       {LUA_STRLIBNAME, luaopen_string},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
        {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine},
    };
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    // Reading files and loading code, bytecode above all, stay out of reach.
    for (const char* name : {"dofile", "loadfile", "load", "require", "collectgarbage"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);

    newType(L, clipType, clipMethods);
    lua_pushcfunction(L, clipCollect);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    newType(L, buildingType, buildingMethods);
    lua_pop(L, 1);
    lua_newuserdatauv(L, 0, 0);
    luaL_setmetatable(L, buildingType);
    lua_setglobal(L, "building");
    return 0;
}

}  // namespace

bool ScriptRunner::run(const std::string& text, const std::string& path) {
    error.clear();
    if (wasInterrupted()) {
        error = path + ": interrupted";
        return false;
    }
    Session s{*this, document, memoryLimit};
    const size_t mib = size_t{1} << 20;
    if (memoryLimit % mib == 0)
        std::snprintf(s.limitText, sizeof s.limitText, "%zu MiB", memoryLimit / mib);
    else
        std::snprintf(s.limitText, sizeof s.limitText, "%zu bytes", memoryLimit);
    const ObjectBuilt& building = document.building();
    const long long half =
        static_cast<long long>(building.voxels.size) * building.voxels.clusterSize;
    s.low = static_cast<int>(std::max<long long>(-half, INT_MIN));
    s.high = static_cast<int>(std::min<long long>(half - 1, INT_MAX));

    lua_State* L = lua_newstate(&allocate, &s);
    if (L == nullptr) {
        error = path + ": not enough memory to start the script";
        return false;
    }
    const std::string chunkName = "@" + path;
    lua_pushcfunction(L, prepare);
    int status = lua_pcall(L, 0, 0, 0);
    bool loading = status == LUA_OK;
    if (loading) status = luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t");
    if (status == LUA_OK) {
        loading = false;
        lua_sethook(L, &interruptHook, LUA_MASKCOUNT, checkInterval);
        lua_pushcfunction(L, messageHandler);
        lua_insert(L, -2);
        status = lua_pcall(L, 0, 0, -2);
    }
    if (status != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        error = message != nullptr ? message : "error without a message";
        // Lua's memory errors, and those of its buffers, say no more than this.
        if (status == LUA_ERRMEM || error == "not enough memory")
            error = path + ": not enough memory (a script may use " + s.limitText + ")";
        else if (loading && text.compare(0, 1, LUA_SIGNATURE, 1) == 0)
            error = path + ": " + error;  // bytecode refused
    }
    lua_close(L);
    if (status == LUA_OK && wasInterrupted()) error = path + ": interrupted";
    return error.empty();
}

bool ScriptRunner::readFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = "cannot read " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool ScriptRunner::runFile(const std::string& path) {
    std::string text;
    return readFile(path, text, error) && run(text, path);
}

}  // namespace velmur
