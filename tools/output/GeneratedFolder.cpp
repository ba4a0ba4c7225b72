#include "tools/output/GeneratedFolder.h"

#include <fstream>
#include <stdexcept>

#include "platform/io/Resources.h"

namespace devezer::tools {

std::size_t WriteChangedFiles(const std::filesystem::path& folder,
                              const std::map<std::string, std::vector<std::uint8_t>>& files) {
    std::size_t written = 0;
    for (const auto& [name, data] : files) {
        const std::filesystem::path file = folder / name;
        std::filesystem::create_directories(file.parent_path());
        if (const auto old = platform::Resources::ReadFile(file); old && *old == data) continue;
        const std::filesystem::path temp = file.string() + ".tmp";
        {
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            if (!f) throw std::runtime_error("cannot write " + temp.string());
        }
        std::filesystem::rename(temp, file);
        ++written;
    }
    return written;
}

}  // namespace devezer::tools
