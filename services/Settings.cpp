#include "services/Settings.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace services {
namespace {

// Options the help names that do something rather than set something.
bool IsAction(const std::string& name) {
    return name == "help" || name == "version" || name == "verify" || name == "config" ||
           name == "backup";
}

// name -> whether it takes a value, from the help's option lines: "  --name VALUE  text",
// "  --name  text", or several on one line ("  --a N, --b N").
std::map<std::string, bool> SettingsOf(const std::string& help) {
    std::map<std::string, bool> settings;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        // The options end where two spaces part them from their text.
        const std::string names = line.substr(0, line.find("  ", 2));
        for (size_t at = names.find("--"); at != std::string::npos; at = names.find("--", at)) {
            size_t end = at + 2;
            while (end < names.size() && (std::islower(static_cast<unsigned char>(names[end])) ||
                                          std::isdigit(static_cast<unsigned char>(names[end])) ||
                                          names[end] == '-'))
                ++end;
            const std::string name = names.substr(at + 2, end - at - 2);
            // "--name VALUE": one space, then a placeholder in capitals.
            const bool takesValue = end + 1 < names.size() && names[end] == ' ' &&
                                    std::isupper(static_cast<unsigned char>(names[end + 1]));
            if (!name.empty() && !IsAction(name)) settings[name] = takesValue;
            at = end;
        }
    }
    return settings;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string EnvironmentName(const std::string& name) {
    std::string out = "CARDIVO_SERVICES_";
    for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return out;
}

// One setting as an argument; false (with `error`) for a bad switch value.
bool Append(std::vector<std::string>& args, const std::string& name, bool takesValue,
            const std::string& value, const std::string& where, std::string& error) {
    if (takesValue) {
        args.push_back("--" + name + "=" + value);
        return true;
    }
    if (value == "true" || value == "yes" || value == "1") {
        args.push_back("--" + name);
        return true;
    }
    if (value == "false" || value == "no" || value == "0") return true;
    error = where + ": " + name + " is true or false";
    return false;
}

}  // namespace

GatheredSettings GatherSettings(const std::string& help, const std::vector<std::string>& commandLine,
                                const std::vector<std::string>& environment) {
    GatheredSettings out;
    const auto settings = SettingsOf(help);

    std::optional<std::string> file;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const std::string& arg = commandLine[i];
        if (arg.rfind("--config=", 0) == 0) file = arg.substr(9);
        if (arg == "--config") {
            if (i + 1 >= commandLine.size()) {
                out.error = "--config needs a value";
                return out;
            }
            file = commandLine[++i];
        }
    }
    for (const std::string& entry : environment)
        if (entry.rfind("CARDIVO_SERVICES_CONFIG=", 0) == 0 && !file) file = entry.substr(24);

    if (file) {
        std::ifstream in(*file);
        if (!in) {
            out.error = "cannot read the settings file " + *file;
            return out;
        }
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string where = *file + ":" + std::to_string(number);
            line = Trimmed(line);
            if (line.empty() || line[0] == '#') continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) {
                out.error = where + ": a setting is \"name = value\"";
                return out;
            }
            const std::string name = Trimmed(line.substr(0, eq));
            const auto it = settings.find(name);
            if (it == settings.end()) {
                out.error = where + ": no setting is called \"" + name + "\"";
                return out;
            }
            if (!Append(out.args, name, it->second, Trimmed(line.substr(eq + 1)), where, out.error))
                return out;
        }
    }

    std::map<std::string, std::string> variables;
    for (const std::string& entry : environment)
        if (const size_t eq = entry.find('='); eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    for (const auto& [name, takesValue] : settings) {
        const std::string variable = EnvironmentName(name);
        if (const auto it = variables.find(variable); it != variables.end())
            if (!Append(out.args, name, takesValue, it->second, variable, out.error)) return out;
    }

    // The command line last, without --config, which has been read.
    for (size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] == "--config") {
            ++i;
            continue;
        }
        if (commandLine[i].rfind("--config=", 0) == 0) continue;
        out.args.push_back(commandLine[i]);
    }
    return out;
}

}  // namespace services
