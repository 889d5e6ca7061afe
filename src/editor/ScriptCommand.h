#pragma once

#include <string>
#include <vector>

namespace velmur {

// `--script SCRIPT.lua FILE`: runs a Lua script on the building in FILE (a new building with its
// first cube when there is none) and saves it. A script that fails, or is stopped by Ctrl+C,
// leaves FILE and its journal as they were: its message on standard error, exit code 1.
class ScriptCommand {
public:
    static int run(const std::vector<std::string>& arguments);
};

}  // namespace velmur
