/*
 * Expands include directives in place, on a copy of the source. process finds the next directive
 * from position and cuts it out, and processInclude inserts the file's text at that spot. The scan
 * then resumes at the start of the inserted text. The chain holds each file whose inserted text
 * still surrounds the scan, with the offset where that text ends. These offsets shift with every
 * cut and insertion, and entries the scan has passed are dropped. A file already on the chain is
 * refused.
 */
#include "parser/Preprocessor.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/InputFile.h"
#include "parser/TextFile.h"

namespace velmur {

const char* Preprocessor::className = "Preprocessor";

namespace {
const std::string directive = "#include";
}

bool Preprocessor::process(std::string& out) {
    position = 0;
    chain.clear();
    if (source.empty()) {
        std::cout << "[Warning] stop pre-processing empty source" << std::endl;
        return true;
    }
    output = &out;
    out = source;

    for (;;) {
        // The name is whatever lies between the next two quotes after the directive, even when
        // line ends fall between them.
        const size_t start = out.find(directive, position);
        if (start == std::string::npos) return true;
        const size_t firstQuote = out.find('"', start + directive.size());
        if (firstQuote == std::string::npos) {
            std::cout << "[Error] preprocessing include with no defined file" << std::endl;
            return false;
        }
        const size_t secondQuote = out.find('"', firstQuote + 1);
        if (secondQuote == std::string::npos) {
            std::cout << "[Error] preprocessing include with ill-formed file name" << std::endl;
            return false;
        }
        const std::string fileName = out.substr(firstQuote + 1, secondQuote - firstQuote - 1);
        const size_t stop = secondQuote + 1;
        // Files whose text ends before the directive are no longer on the chain; a directive that
        // begins in an included text keeps that file on the chain even if its name runs past it.
        while (!chain.empty() && chain.back().end <= start) chain.pop_back();
        // Ends past the directive move back by its length: an end of 100 with the directive at 40
        // to 60 becomes 80. An end inside the directive, such as 50, becomes 40.
        for (Inclusion& open : chain)
            open.end = open.end >= stop ? open.end - (stop - start) : start;
        out.erase(start, stop - start);

        position = start;
        if (!processInclude(fileName)) return false;
        // The scan goes on at the start of the inserted text, so its own directives are expanded.
    }
}

std::string Preprocessor::identify(const std::string& path) const {
    std::error_code error;
    // Canonical forms let different spellings of one file match on the chain. When that fails, the
    // raw path is compared.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

bool Preprocessor::processInclude(const std::string& fileName) {
    if (!output) return false;  // a step of process(), which sets the output
    std::string path = directory + "/" + fileName;
    const std::string file = identify(path);
    const bool repeated = std::any_of(chain.begin(), chain.end(),
                                      [&](const Inclusion& open) { return open.file == file; });
    if (repeated) {
        std::cout << "[Error] preprocessing recursive include of file: " << fileName << std::endl;
        return false;
    }
    std::string text;
    if (!getStringFromFile(path, text)) {
        std::cout << "[Error] preprocessing cannot " << (refusedFile ? "read" : "find")
                  << " include file: " << fileName << std::endl;
        return false;
    }
    output->insert(position, text);
    // Every file on the chain encloses the insertion point, so each end grows by the inserted
    // length.
    for (Inclusion& inclusion : chain) inclusion.end += text.size();
    chain.push_back({file, position + text.size()});
    return true;
}

bool Preprocessor::getStringFromFile(std::string& fileName, std::string& out) {
    InputFile file;
    std::string error;
    // Cleared first so that it describes only this read.
    refusedFile = false;
    if (!file.open(fileName, maxTextFileBytes, "included file", error)) {
        refusedFile = file.refused();
        std::cout << "[Error] " << (refusedFile ? error : "unable to open file") << std::endl;
        return false;
    }
    appendLines(file.stream(), out);
    return true;
}

}  // namespace velmur
