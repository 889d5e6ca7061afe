#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "building/BuildingStore.h"
#include "core/ProgressBar.h"
#include "geometry/MaterialManager.h"
#include "render/ShaderProgramManager.h"

namespace velmur {

// What the commands run without a window share.
namespace command {

inline const char* const program = "velmur-addshape";

// One line on standard error; the exit code of a failure.
inline int failure(const std::string& message) {
    std::cerr << program << ": " << message << std::endl;
    return 1;
}

// The same once the progress bar's line is ended.
inline int failure(ProgressBar& bar, const std::string& message) {
    bar.abandon();
    return failure(message);
}

// The engine logs to standard output, which belongs to the command's report here: its lines
// are kept aside while the command runs.
class QuietEngine {
public:
    QuietEngine() : previous(std::cout.rdbuf(captured.rdbuf())), report(previous) {}
    ~QuietEngine() { std::cout.rdbuf(previous); }
    QuietEngine(const QuietEngine&) = delete;
    QuietEngine& operator=(const QuietEngine&) = delete;

    // The first error line the engine logged, or empty.
    std::string firstError() const {
        std::istringstream lines(captured.str());
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("[ERROR]", 0) == 0 || line.rfind("[Error", 0) == 0) return line;
        return std::string();
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;

public:
    std::ostream report;
};

// The registries the commands fill, emptied when the command ends.
struct Services {
    Services() = default;
    ~Services() {
        BuildingStore::endService();
        ShaderProgramManager::endService();
        MaterialManager::endService();
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
};

}  // namespace command

}  // namespace velmur
