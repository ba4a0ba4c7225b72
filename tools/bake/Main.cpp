// bake OUTDIR: writes every baked binary resource under OUTDIR by its resource path, after
// reading each one back as the game does. A violated check writes nothing and fails. A file
// whose bytes have not changed is left alone, so its time stamp does not change either.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/bake/Apartment.h"
#include "tools/output/GeneratedFolder.h"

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
        for (const auto& [name, data] : baked.files) bytes += data.size();
        devezer::tools::WriteChangedFiles(out, baked.files);
        std::printf("bake: %zu files, %zu bytes, checked, in %s\n", baked.files.size(), bytes, out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bake: %s\n", e.what());
        return 1;
    }
}
