#include "render/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace velmur {

int LoadedLibraries::keepUntilExit() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The main program has an empty name; the vDSO is not a file.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    int kept = 0;
    // Not loading anything new: the flag only marks libraries already there as never unloaded.
    for (const std::string& name : names)
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) ++kept;
    return kept;
}

}  // namespace velmur
