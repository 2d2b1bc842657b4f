#include "app/Options.h"

#include <charconv>

namespace app {

namespace {
bool ParseNumber(const std::string& text, double& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--landscape") {
            o.landscape = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--seconds" || a == "--frame-time") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            double d = 0;
            if (!ParseNumber(*v, d) || d < 0 || (a == "--frame-time" && d <= 0)) {
                error = a + ": not a valid number of seconds: " + *v;
                return std::nullopt;
            }
            if (a == "--seconds") o.seconds = d; else o.frameTime = d;
        } else {
            error = "unknown option: " + a + " (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

std::string HelpText() {
    return "usage: cardivo [options]\n"
           "  --headless          run without a window or sound\n"
           "  --seconds S         headless: stop after S seconds of game time\n"
           "  --frame-time S      headless: length of one frame (default 1/60)\n"
           "  --landscape         start in landscape\n"
           "  --data-dir DIR      keep stored data in DIR\n"
           "  --help              this text\n";
}

}  // namespace app
