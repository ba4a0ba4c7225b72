#include "app/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace devezer {

namespace {
int ParseInt(const std::string& flag, const std::string& text, int lo, int hi) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", not \"" + text + "\"");
    return value;
}
}  // namespace

const char* Usage() {
    return "usage: devezer [--headless] [--frames N] [--phone] [--size WxH] [--assets DIR]\n"
           "               [--generated DIR] [--preferences FILE] [--screenshot PATH] [--screenshot-frame N]\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    auto& o = cl.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--phone") {
            o.phone = true;
        } else if (a == "--frames") {
            o.frames = ParseInt(a, value(), 0, 100000000);
        } else if (a == "--size") {
            const std::string& v = value();
            const auto x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--size needs WxH, not \"" + v + "\"");
            o.width = ParseInt(a, v.substr(0, x), 16, 16384);
            o.height = ParseInt(a, v.substr(x + 1), 16, 16384);
        } else if (a == "--assets") {
            o.assets = value();
        } else if (a == "--generated") {
            o.generated = value();
        } else if (a == "--preferences") {
            o.preferences = value();
            // A folder is never taken for the file: it would be set aside as a bad store.
            std::error_code ec;
            if (std::filesystem::is_directory(o.preferences, ec))
                throw std::invalid_argument("--preferences names a folder, not a file: \"" +
                                            o.preferences.string() + "\"");
        } else if (a == "--screenshot") {
            o.screenshot = value();
        } else if (a == "--screenshot-frame") {
            o.screenshotFrame = ParseInt(a, value(), 0, 100000000);
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else {
            throw std::invalid_argument("unknown argument \"" + a + "\"");
        }
    }
    return cl;
}

}  // namespace devezer
