#pragma once
// The services' settings from three places besides their defaults, each overriding the one
// before: a settings file (--config FILE: "name = value" lines, the options' names without
// their dashes, # comments), the environment (CARDIVO_SERVICES_<NAME>, the name upper-cased
// with - as _), and the command line. A secret such as a database address with a password can
// so stay off the command line, which every user of the machine can read.
//
// The settings are the options the help text lists ("  --name VALUE ..." or "  --name ...")
// except the actions (help, version, verify, config, backup), so an option added to the help
// is a setting everywhere. An option without a value ("--no-access-log") is set in the file or
// the environment by true or false.
#include <optional>
#include <string>
#include <vector>

namespace services {

struct GatheredSettings {
    std::vector<std::string> args;  // as "--name=value" or "--name", the command line's last
    std::string error;              // why they cannot be gathered; empty when they can
};

GatheredSettings GatherSettings(const std::string& help, const std::vector<std::string>& commandLine,
                                const std::vector<std::string>& environment);

}  // namespace services
