// The engine layer sits below the plug-ins: nothing in engine/ or include/engine/
// includes a plug-in's header, and the engine's libraries link no plug-in library.
// Reads the sources and the build files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LYR_SOURCE_DIR;

std::string readAll(const fs::path &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every quoted include of the engine's files resolves inside the engine layer.
TEST(EngineLayering, EngineFilesIncludeNoPluginHeader)
{
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    int files = 0;
    for (const fs::path &root : {kSource / "engine", kSource / "include" / "engine"}) {
        for (const auto &entry : fs::recursive_directory_iterator(root)) {
            const fs::path path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h")
                continue;
            ++files;
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include))
                    continue;
                const std::string name = m[1];
                const bool inLayer =
                    fs::exists(path.parent_path() / name) || fs::exists(kSource / "include" / name);
                EXPECT_TRUE(inLayer)
                    << fs::relative(path, kSource).string() << " includes " << name;
            }
        }
    }
    EXPECT_GT(files, 10);
}

// No library or plug-in file that a plug-in folder defines is named in the engine's build
// file.
TEST(EngineLayering, EngineLinksNoPluginLibrary)
{
    const std::regex library(R"((?:add_library|lyr_add_component)\(\s*([A-Za-z0-9_]+))");
    std::set<std::string> pluginLibraries;
    for (const auto &entry : fs::recursive_directory_iterator(kSource / "plugins")) {
        if (entry.path().filename() != "CMakeLists.txt")
            continue;
        const std::string text = readAll(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), library), end; it != end; ++it)
            pluginLibraries.insert((*it)[1]);
    }
    EXPECT_GT(pluginLibraries.size(), 3u);
    const std::string engine = readAll(kSource / "engine" / "CMakeLists.txt");
    const std::regex word(R"([A-Za-z0-9_]+)");
    for (std::sregex_iterator it(engine.begin(), engine.end(), word), end; it != end; ++it)
        EXPECT_EQ(pluginLibraries.count(it->str()), 0u)
            << "engine/CMakeLists.txt names " << it->str();
}

} // namespace
