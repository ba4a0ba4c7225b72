// assetgen OUTDIR: writes every generated asset under OUTDIR. A file whose bytes have not changed
// is left alone, so its time stamp does not change either.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/io/Resources.h"
#include "tools/assetgen/Generator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: assetgen OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        const assetgen::Outputs files = assetgen::GenerateAll();
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path file = out / name;
            std::filesystem::create_directories(file.parent_path());
            if (const auto old = platform::Resources::ReadFile(file); old && *old == bytes) continue;
            const std::filesystem::path temp = file.string() + ".tmp";
            {
                std::ofstream f(temp, std::ios::binary | std::ios::trunc);
                f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                if (!f) throw std::runtime_error("cannot write " + temp.string());
            }
            std::filesystem::rename(temp, file);
        }
        std::printf("assetgen: %zu files in %s\n", files.size(), out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
}
