// The options are written once, in the table that makes the parser and
// --help; the options table of the docs must name the same options.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "AppOptions.h"

namespace {

namespace fs = std::filesystem;

/// "--name ARG" of every row of the "| option | meaning |" table in the
/// README or docs/, with the markdown's "\|" read as "|".
std::set<std::string> DocumentedOptions() {
    const fs::path root = fs::path(CATGAME_RESOURCE_DIR).parent_path();
    std::vector<fs::path> files = {root / "README.md"};
    std::error_code ec;
    // Looks only at the top level of docs. With `ec` passed, a missing folder gives an empty loop
    // instead of an exception.
    for (const auto& e : fs::directory_iterator(root / "docs", ec))
        if (e.path().extension() == ".md")
            files.push_back(e.path());
    std::set<std::string> out;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        bool inTable = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "| option | meaning |") {
                inTable = true;
                continue;
            }
            // The first line without a leading bar ends the table. The dashed row under the
            // heading keeps it open but is passed over by the next test.
            if (inTable && line.rfind("|", 0) != 0)
                inTable = false;
            if (!inTable || line.rfind("| `--", 0) != 0)
                continue;
            // Skips the three characters before the name and stops at the closing backtick: in "|
            // `--fps N` |" that one is at 10, so 7 characters give "--fps N".
            std::string cell = line.substr(3, line.find('`', 3) - 3);
            for (std::size_t at; (at = cell.find("\\|")) != std::string::npos;)
                cell.erase(at, 1);
            out.insert(cell);
        }
    }
    return out;
}

TEST(OptionsTableTest, TheDocsListEveryOptionOfTheParserAndNoOther) {
    std::set<std::string> parsed;
    for (const app::Option& opt : app::Options())
        parsed.insert(std::string(opt.name) + (opt.arg.empty() ? "" : " " + std::string(opt.arg)));
    // Sets compare both ways, so an undocumented option fails as surely as a documented one the
    // parser lacks.
    EXPECT_EQ(DocumentedOptions(), parsed);
}

TEST(OptionsTableTest, AUsageErrorIsOneLinePointingAtHelp) {
    for (const char* args : {"--no-such-option", "--frames", "--fps 0"}) {
        SCOPED_TRACE(args);
        // popen's pipe carries standard output alone, so standard error is merged into it.
        const std::string command = std::string(CATGAME_EXE) + " " + args + " 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, out))
            text += buf;
        const int status = ::pclose(out);
        EXPECT_EQ(WEXITSTATUS(status), 2);
        // The first newline must also be the last character. Empty output would pass, since npos
        // equals 0 - 1 in size_t, but then fails the next check.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_NE(text.find("; see --help"), std::string::npos) << text;
        EXPECT_EQ(text.find("Usage:"), std::string::npos) << text;
    }
}

}  // namespace
