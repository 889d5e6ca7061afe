/*
 * Decides where the program reads shipped files and writes user files. forExecutable first uses a
 * path definition found by Application3D beside the executable or one folder up. Without one, it
 * uses the executable's own folder when there is no share/velmur beside bin, and otherwise builds
 * XDG folders from the environment reader passed in. isShipped and journalFor compare resolved
 * absolute names with data, so a file reached through links or ".." is judged by where it really
 * lies. makeWritableFolders creates logs, saves and journals.
 */
#include "app/FileLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/Application3D.h"
#include "app/ExecutablePath.h"

namespace velmur {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string folder) {
    // An empty folder stays empty rather than becoming "/", which would name the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The home folder: $HOME, else the user's entry in the password database.
std::string homeFolder(const FileLocations::Environment& environment) {
    const char* home = environment("HOME");
    // An empty $HOME counts as unset.
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* user = getpwuid(getuid());
    // The root folder is the last resort when the password database has no entry.
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// An XDG base directory: the variable when it holds an absolute path (a relative one is
// invalid and ignored), else the fallback below the home folder.
std::string baseFolder(const FileLocations::Environment& environment, const char* variable,
                       const std::string& home, const char* fallback) {
    const char* value = environment(variable);
    // Only an absolute value is taken; XDG_STATE_HOME=state, for example, is ignored and
    // home/.local/state/ is used instead.
    if (value != nullptr && value[0] == '/') return withSlash(value);
    return withSlash(home) + fallback;
}

// The file's absolute name with "." and ".." resolved, and links as far as they exist.
fs::path resolved(const std::string& file) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(file, error), error);
    // When resolving fails, only a lexical clean-up of the absolute name is returned.
    return error ? fs::absolute(file, error).lexically_normal() : full;
}

// Compares whole path elements rather than text, so /a/bc is not inside /a/b. The empty last
// element of a folder ending in "/" is skipped, and a file equal to the folder counts as within
// it.
bool isWithin(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        if (part->empty()) continue;  // the trailing "/" of a folder
        if (f == file.end() || *f != *part) return false;
    }
    return true;
}

// 64-bit FNV-1a: journals of files of one name in different folders get different names.
uint64_t hashOf(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// mkdir -p, each folder made with mode 0700.
bool makeFolder(const std::string& folder, std::string& why) {
    std::string path;
    for (size_t start = 0; start < folder.size();) {
        // Searching from start + 1 skips the separator that ended the previous step, so each step
        // adds one component. For example, "/a/b/" gives "/a", then "/a/b", then "/a/b/", which is
        // skipped for its trailing slash.
        size_t end = folder.find('/', start + 1);
        if (end == std::string::npos) end = folder.size();
        path = folder.substr(0, end);
        start = end;
        if (path.empty() || path.back() == '/') continue;
        // EEXIST is accepted so that existing folders pass; whether the name really is a folder is
        // checked after the loop.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make folder " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code error;
    // mkdir also reports EEXIST for a plain file, so the final name must be confirmed to be a
    // directory.
    if (!fs::is_directory(folder, error)) {
        why = "cannot make folder " + folder + ": a file has its name";
        return false;
    }
    return true;
}

}  // namespace

const char* FileLocations::defaultEnvironment(const char* name) { return std::getenv(name); }

FileLocations FileLocations::inFolder(const std::string& folder) {
    FileLocations locations;
    // One value serves data and every written folder; userConfig stays empty and installed stays
    // false.
    locations.data = locations.logs = locations.saves = locations.journals = withSlash(folder);
    return locations;
}

FileLocations FileLocations::forExecutable(const std::string& executableDirectory,
                                           const Environment& environment) {
    std::string named;
    // The executable's own folder is searched first, then its parent.
    if (Application3D::findPathDefinition(executableDirectory, named) ||
        Application3D::findPathDefinition(executableDirectory + "../", named))
        return inFolder(named);
    std::error_code error;
    // For example, "/usr/bin/" gives /usr/share/velmur once ".." is resolved lexically.
    const fs::path share = (fs::path(executableDirectory) / "../share/velmur").lexically_normal();
    // With an empty executable folder the locations are empty too, so file names stay relative.
    if (executableDirectory.empty() || !fs::is_directory(share, error))
        return inFolder(executableDirectory);

    FileLocations locations;
    locations.installed = true;
    locations.data = withSlash(share.string());
    const std::string home = homeFolder(environment);
    const std::string state = baseFolder(environment, "XDG_STATE_HOME", home, ".local/state/");
    // Logs and journals share the one state folder.
    locations.logs = locations.journals = state + "velmur/";
    locations.saves = baseFolder(environment, "XDG_DATA_HOME", home, ".local/share/") + "velmur/";
    locations.userConfig =
        baseFolder(environment, "XDG_CONFIG_HOME", home, ".config/") + "velmur/config.def";
    return locations;
}

FileLocations FileLocations::ofThisProgram() {
    return forExecutable(ExecutablePath::directoryOf(ExecutablePath::fullPath()));
}

bool FileLocations::isShipped(const std::string& file) const {
    // A copy that is not installed has no shipped files, so nothing counts as shipped for it.
    return installed && isWithin(resolved(file), resolved(data));
}

std::string FileLocations::journalFor(const std::string& file) const {
    const fs::path full = resolved(file);
    const std::string folder = full.parent_path().string();
    // The journal goes beside the file only when the file is not shipped and its folder is
    // writable; access checks the real user's permission.
    if (!isShipped(file) && access(folder.c_str(), W_OK) == 0) return file + ".journal";
    // Sixteen hex digits plus the terminating null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(hashOf(full.string())));
    // The hash is taken over the resolved full name, so two files named b in different folders
    // give b-<hash1>.journal and b-<hash2>.journal in journals.
    return journals + full.filename().string() + "-" + hash + ".journal";
}

bool FileLocations::makeWritableFolders(std::string& why) const {
    // Stops at the first folder that fails, with why describing it; logs and journals may be the
    // same folder, which is then simply made twice.
    for (const std::string* folder : {&logs, &saves, &journals})
        if (!makeFolder(*folder, why)) return false;
    return true;
}

}  // namespace velmur
