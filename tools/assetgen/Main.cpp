// assetgen OUTDIR: writes every generated asset under OUTDIR. A file whose bytes have not changed
// is left alone, so its time stamp does not change either.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/assetgen/Generator.h"
#include "tools/output/GeneratedFolder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: assetgen OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        const assetgen::Outputs files = assetgen::GenerateAll();
        devezer::tools::WriteChangedFiles(out, files);
        std::printf("assetgen: %zu files in %s\n", files.size(), out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
}
