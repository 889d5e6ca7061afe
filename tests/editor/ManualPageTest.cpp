#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/ApplicationAddShape.h"
#include "editor/CommandLine.h"

// The manual page, data/velmur-addshape.1, says what --help says: the tests below fail when one
// of them gains or loses an option, a command, a key or a file the other does not.

namespace velmur::test {

namespace {

const std::string manualFile = std::string(VELMUR_SOURCE_DIR) + "/data/velmur-addshape.1";

std::string squeezed(const std::string& text) {
    std::istringstream words(text);
    std::string result;
    for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
    return result;
}

// The escapes the page uses, as they read.
std::string unescaped(const std::string& roff) {
    static const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\(ti", "~"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\ ", " "}, {"\\fB", ""},
        {"\\fI", ""}, {"\\fR", ""},   {"\\fP", ""},    {"\\%", ""},   {"\\&", ""}};
    std::string text;
    for (size_t i = 0; i < roff.size();) {
        const auto* found = std::find_if(std::begin(escapes), std::end(escapes), [&](auto& e) {
            return roff.compare(i, e.first.size(), e.first) == 0;
        });
        if (found == std::end(escapes)) {
            text += roff[i++];
            continue;
        }
        text += found->second;
        i += found->first.size();
    }
    return text;
}

// The page's words as a reader meets them: without comments and macro names, escapes undone,
// each run of blanks one space.
std::string manualText() {
    std::ifstream in(manualFile);
    EXPECT_TRUE(in) << "cannot read " << manualFile;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".\\\"", 0) == 0) continue;
        if (!line.empty() && line[0] == '.') {
            const size_t space = line.find(' ');
            line = space == std::string::npos ? "" : line.substr(space + 1);
        }
        text += line + "\n";
    }
    return squeezed(unescaped(text));
}

std::string usage() {
    std::ostringstream out;
    CommandLine::printUsage(out, "velmur-addshape");
    return out.str();
}

// "-h", "--size": the words that start with one or two dashes and a letter.
std::set<std::string> optionsIn(const std::string& text) {
    static const std::regex option(R"((?:^|[\s\[(|])(--?[A-Za-z][A-Za-z0-9-]*))");
    std::set<std::string> options;
    for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
        options.insert((*i)[1]);
    return options;
}

// The entries of a table of CommandLine. After its title line an entry starts at column 2 and
// its description at the column of the continuation lines; an entry that reaches that column
// takes its line whole.
std::vector<std::string> entriesOf(const std::string& table) {
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the title
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    size_t column = std::string::npos;
    for (const std::string& line : lines) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent != std::string::npos && indent > 2) column = std::min(column, indent);
    }
    std::vector<std::string> entries;
    for (const std::string& line : lines) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const bool described = line.size() > column && line[column - 1] == ' ';
        entries.push_back(squeezed(line.substr(2, described ? column - 2 : std::string::npos)));
    }
    return entries;
}

// The words of the text that name files or folders: with a "/" or an inner ".".
std::vector<std::string> pathsIn(const std::string& text) {
    std::vector<std::string> paths;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const size_t first = word.find_first_not_of('(');
        const size_t last = word.find_last_not_of("),.:;");
        if (first == std::string::npos || last == std::string::npos || last < first) continue;
        word = word.substr(first, last - first + 1);
        if (word.find_first_of("/.") != std::string::npos) paths.push_back(word);
    }
    return paths;
}

void expectInManual(const std::string& what, const std::vector<std::string>& names) {
    const std::string page = manualText();
    for (const std::string& name : names)
        EXPECT_NE(page.find(squeezed(name)), std::string::npos)
            << what << " \"" << name << "\" is not in " << manualFile;
}

}  // namespace

TEST(ManualPage, NamesEveryOptionAndCommandOfTheUsage) {
    const std::set<std::string> options = optionsIn(usage());
    ASSERT_FALSE(options.empty()) << usage();
    expectInManual("option", {options.begin(), options.end()});

    std::vector<std::string> commands;
    for (const CommandLine::Command& command : CommandLine::commands())
        commands.push_back(std::string(command.name) + " " + command.arguments);
    expectInManual("command", commands);
}

TEST(ManualPage, NamesNoOptionTheUsageDoesNot) {
    const std::set<std::string> known = optionsIn(usage());
    for (const std::string& option : optionsIn(manualText()))
        if (option.rfind("--", 0) == 0) {
            EXPECT_EQ(known.count(option), 1u) << "option " << option << " is not in --help";
        }
}

TEST(ManualPage, NamesEveryKeyAndFileOfTheUsage) {
    const std::vector<std::string> keys = entriesOf(CommandLine::keyTable());
    ASSERT_FALSE(keys.empty()) << CommandLine::keyTable();
    expectInManual("key", keys);

    const std::vector<std::string> files = pathsIn(CommandLine::filesTable());
    ASSERT_FALSE(files.empty()) << CommandLine::filesTable();
    expectInManual("file", files);
}

TEST(ManualPage, TitleCarriesTheVersion) {
    std::ifstream in(manualFile);
    std::string title;
    while (std::getline(in, title) && title.rfind(".TH ", 0) != 0) {
    }
    EXPECT_NE(title.find(std::string("\"velmur ") + ApplicationAddShape::versionText + "\""),
              std::string::npos)
        << title;
}

TEST(ManualPage, FormatsWithoutWarnings) {
    FILE* pipe = popen(("groff -man -Tutf8 -ww -z '" + manualFile + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 127) GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output, "");
}

}  // namespace velmur::test
