// bake OUTDIR: writes every baked binary resource under OUTDIR by its resource path, after
// reading each one back as the game does. A violated check writes nothing and fails. A file
// whose bytes have not changed is left alone, so its time stamp does not change either.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/io/Resources.h"
#include "tools/bake/Apartment.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bake OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        const bake::BakeInputs inputs = bake::ApartmentInputs();
        const bake::Baked baked = bake::BakeAll(inputs);
        std::vector<std::string> notes;
        const std::vector<std::string> problems = bake::CheckBake(baked, inputs, &notes);
        for (const std::string& n : notes) std::printf("bake: note: %s\n", n.c_str());
        if (!problems.empty()) {
            for (const std::string& p : problems) std::fprintf(stderr, "bake: %s\n", p.c_str());
            std::fprintf(stderr, "bake: %zu checks failed; nothing written\n", problems.size());
            return 1;
        }
        std::size_t bytes = 0;
        for (const auto& [name, data] : baked.files) {
            bytes += data.size();
            const std::filesystem::path file = out / name;
            std::filesystem::create_directories(file.parent_path());
            if (const auto old = platform::Resources::ReadFile(file); old && *old == data) continue;
            const std::filesystem::path temp = file.string() + ".tmp";
            {
                std::ofstream f(temp, std::ios::binary | std::ios::trunc);
                f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                if (!f) throw std::runtime_error("cannot write " + temp.string());
            }
            std::filesystem::rename(temp, file);
        }
        std::printf("bake: %zu files, %zu bytes, checked, in %s\n", baked.files.size(), bytes, out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bake: %s\n", e.what());
        return 1;
    }
}
