#include <cstdio>
#include <iostream>

#include "app/Application3D.h"

namespace velmur {

std::string Application3D::logFileName(const std::string& path, const std::string& name,
                                       const std::tm& time) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d_%02d_%02d_%02d-%02d-%02d.log", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return path + name + stamp;
}

bool Application3D::initLog() {
    // A second call starts a new file rather than leaking the first stream.
    closeLogStream();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string fileName = logFileName(fileLocations().logs, name, local);
    std::printf("[information] log is now directed to file %s\n", fileName.c_str());
    std::fflush(stdout);
    logFile = new std::ofstream(fileName, std::ios::out | std::ios::trunc);
    // A file that cannot be opened is no error: the output stays on the console.
    if (logFile->is_open()) {
        consoleBuffer = std::cout.rdbuf(logFile->rdbuf());
        std::cout << "[information] Start logging events on 'out' flow stream" << std::endl;
    }
    return true;
}

bool Application3D::endLog() {
    if (logFile == nullptr) return false;
    std::cout << "[information] End logging events" << std::endl;
    closeLogStream();
    return true;
}

void Application3D::closeLogStream() {
    // std::cout gets its console buffer back before the file's buffer goes away, so later
    // output still reaches the console instead of a closed (or freed) file.
    if (consoleBuffer != nullptr) {
        std::cout.rdbuf(consoleBuffer);
        consoleBuffer = nullptr;
    }
    if (logFile != nullptr) {
        logFile->close();
        delete logFile;
        logFile = nullptr;
    }
}

}  // namespace velmur
