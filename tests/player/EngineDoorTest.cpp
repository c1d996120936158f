// The media controller is the player's only door to the engine: no player
// file outside player/media/ includes the engine's headers or xine's, neither
// directly nor through the headers it includes. Reads the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LYR_SOURCE_DIR;

// The first engine or xine header reached from `file`, as the chain of
// includes that leads to it; empty when there is none.
std::vector<std::string> engineChain(const fs::path &file, std::set<fs::path> &seen)
{
    if (!seen.insert(file).second)
        return {};
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("#include");
        if (at == std::string::npos || line.find_first_not_of(" \t") != at)
            continue;
        const std::size_t open = line.find_first_of("\"<", at);
        if (open == std::string::npos)
            continue;
        const std::size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
        const std::string name = line.substr(open + 1, close - open - 1);
        if (name.rfind("engine/", 0) == 0 || name.rfind("xine", 0) == 0)
            return {name};
        if (line[open] != '"')
            continue;
        for (const fs::path &base : {kSource / "player", file.parent_path()}) {
            const fs::path next = base / name;
            if (!fs::exists(next))
                continue;
            std::vector<std::string> chain = engineChain(fs::canonical(next), seen);
            if (!chain.empty()) {
                chain.insert(chain.begin(), name);
                return chain;
            }
            break;
        }
    }
    return {};
}

TEST(EngineDoor, OnlyTheMediaFolderIncludesTheEngine)
{
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(kSource / "player")) {
        const fs::path path = entry.path();
        const std::string relative = fs::relative(path, kSource).string();
        if (relative.rfind("player/media/", 0) == 0 ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        ++files;
        std::set<fs::path> seen;
        const std::vector<std::string> chain = engineChain(fs::canonical(path), seen);
        std::string shown;
        for (const std::string &name : chain)
            shown += " -> " + name;
        EXPECT_TRUE(chain.empty()) << relative << shown;
    }
    EXPECT_GT(files, 20); // the walk found the player's windows
}

} // namespace
