#pragma once

#include <functional>
#include <string>

namespace velmur {

// Where the program reads what it ships and writes what belongs to the user. A copy with a
// path.def (beside the executable or in the folder above) keeps everything in the folder that
// file names, as a build tree does. An installed copy reads <prefix>/share/velmur/ beside its
// bin/ and writes only into the user's folders of the XDG base directories. Every folder ends
// with "/".
struct FileLocations {
    // Reads an environment variable; null when it is not set.
    using Environment = std::function<const char*(const char*)>;

    // Shaders, configuration and the sample building: read, never written.
    std::string data;
    // Log files ($XDG_STATE_HOME/velmur/).
    std::string logs;
    // The default building and its journal ($XDG_DATA_HOME/velmur/).
    std::string saves;
    // Journals of buildings in folders that are not to be written ($XDG_STATE_HOME/velmur/).
    std::string journals;
    // A configuration over the shipped one ($XDG_CONFIG_HOME/velmur/config.def); empty: none.
    std::string userConfig;
    // True when data is an installation's share/velmur/ folder.
    bool installed = false;

    // Everything in one folder: what a path.def names, or a folder given by the caller.
    static FileLocations inFolder(const std::string& folder);
    // The locations of a program whose executable lies in that folder (with its "/").
    static FileLocations forExecutable(const std::string& executableDirectory,
                                       const Environment& environment = defaultEnvironment);
    // The locations of the running program.
    static FileLocations ofThisProgram();
    static const char* defaultEnvironment(const char* name);

    // The journal of the building in that file: beside it (FILE.journal), or in journals when
    // the file lies in the installed data or in a folder that cannot be written.
    std::string journalFor(const std::string& file) const;
    // Whether the file lies in the installed data, which the program never writes.
    bool isShipped(const std::string& file) const;
    // Makes the folders written into (mode 0700, as the XDG base directories ask); false, with
    // the folder and the reason in why, when one cannot be made.
    [[nodiscard]] bool makeWritableFolders(std::string& why) const;
};

}  // namespace velmur
