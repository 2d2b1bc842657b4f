// The include check of the game's layers: reads every #include "..." of the layered folders,
// draws the graph between the top-level folders and refuses
//   - an include into a folder of a higher layer, or into another folder of the same layer;
//   - a cycle between folders (with the layers held it cannot form; it is checked all the same,
//     so a mistake in the layer list cannot hide one);
//   - an include of a backend (engine/sdl, data/curl) from anywhere but the backend and app;
//   - an include from one screen family into another, but for the HUD (screens/hud), which the
//     other families build on.
// Usage: cardivo_layer_check SOURCE_DIR LAYER... [--graph]
//   each LAYER is one or more top-level folders, separated by spaces, lowest layer first.
// Prints the folder graph with --graph; exits 1 and names every offending line otherwise.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;  // relative to the source folder
    int line = 0;
    std::string target;  // as written
};

std::string TopOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// "screens/hud/UI.h" -> "hud"; "" outside screens.
std::string FamilyOf(const std::string& path) {
    if (path.rfind("screens/", 0) != 0) return "";
    const std::string rest = path.substr(8);
    const size_t slash = rest.find('/');
    return slash == std::string::npos ? "" : rest.substr(0, slash);
}

bool Within(const std::string& path, const std::string& folder) {
    return path.rfind(folder + "/", 0) == 0;
}

std::vector<Include> ReadIncludes(const fs::path& root, const std::vector<std::string>& folders) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const std::string& folder : folders) {
        const fs::path top = root / folder;
        if (!fs::is_directory(top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::string text;
            int n = 0;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            while (std::getline(in, text)) {
                ++n;
                std::smatch m;
                if (std::regex_search(text, m, include)) found.push_back({file, n, m[1]});
            }
        }
    }
    return found;
}

// A cycle in the folder graph, as a path that starts and ends at the same folder; empty if none.
std::vector<std::string> FindCycle(const std::map<std::string, std::set<std::string>>& graph) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path, cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        if (auto it = graph.find(node); it != graph.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    auto from = std::find(path.begin(), path.end(), next);
                    cycle.assign(from, path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, _] : graph)
        if (state[node] == 0 && visit(node)) return cycle;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: cardivo_layer_check SOURCE_DIR LAYER... [--graph]\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::map<std::string, int> rank;
    std::vector<std::string> folders;
    bool printGraph = false;
    int layer = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--graph") {
            printGraph = true;
            continue;
        }
        std::istringstream names(argv[i]);
        for (std::string name; names >> name;) {
            rank[name] = layer;
            folders.push_back(name);
        }
        ++layer;
    }
    const std::vector<std::pair<std::string, std::string>> backends = {{"engine/sdl", "app"},
                                                                       {"data/curl", "app"}};

    std::vector<std::string> faults;
    std::map<std::pair<std::string, std::string>, int> edges;
    std::map<std::string, std::set<std::string>> graph;
    for (const Include& inc : ReadIncludes(root, folders)) {
        const std::string from = TopOf(inc.file), to = TopOf(inc.target);
        if (!rank.count(to)) continue;  // a library's header, or one beside the file
        const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
        for (const auto& [backend, user] : backends)
            if (Within(inc.target, backend) && !Within(inc.file, backend) && from != user)
                faults.push_back(where + "includes the backend " + inc.target + ", which only " +
                                 user + " links");
        const std::string fromFamily = FamilyOf(inc.file), toFamily = FamilyOf(inc.target);
        if (!fromFamily.empty() && !toFamily.empty() && fromFamily != toFamily && toFamily != "hud")
            faults.push_back(where + "the screen family " + fromFamily + " includes " + inc.target +
                             " of the family " + toFamily);
        if (from == to) continue;
        ++edges[{from, to}];
        graph[from].insert(to);
        if (rank[to] > rank[from])
            faults.push_back(where + from + " includes " + inc.target + " of a higher layer");
        else if (rank[to] == rank[from])
            faults.push_back(where + from + " includes " + inc.target +
                             " of another folder of its own layer");
    }
    if (const std::vector<std::string> cycle = FindCycle(graph); !cycle.empty()) {
        std::string text = "the folders include each other in a circle:";
        for (const std::string& f : cycle) text += " " + f;
        faults.push_back(text);
    }

    if (printGraph) {
        std::cout << "folder -> folder includes\n";
        for (const auto& [edge, count] : edges)
            std::cout << std::left << std::setw(12) << edge.first << " -> " << std::setw(12)
                      << edge.second << std::right << std::setw(4) << count << "\n";
    }
    for (const std::string& fault : faults) std::cerr << fault << "\n";
    if (!faults.empty()) {
        std::cerr << faults.size() << " include(s) break the layers (see CMakeLists.txt)\n";
        return 1;
    }
    return 0;
}
