// Runs a fuzz harness over files as the fuzzer runs it over its corpus, so that the ordinary
// test run keeps every reproducer and seed passing: each file named, and each file in the
// folders named (searched to any depth), goes through the harness once. A harness that crashes,
// aborts or lets an unexpected error out fails the run.
//
//   fuzz_NAME_replay [--ext .png] [--max-bytes N] [--limit N] PATH...
//     --ext        only files of a folder that end so (files named outright are always run)
//     --max-bytes  files of a folder larger than this are passed over (default 1 MiB)
//     --limit      at most this many files of each folder (default 64)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
namespace fs = std::filesystem;

bool RunFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::string extension;
    std::uintmax_t maxBytes = 1u << 20;
    std::size_t limit = 64;
    std::size_t run = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--ext" || a == "--max-bytes" || a == "--limit") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--ext") extension = v;
            if (a == "--max-bytes") maxBytes = std::strtoull(v.c_str(), nullptr, 10);
            if (a == "--limit") limit = std::strtoull(v.c_str(), nullptr, 10);
            continue;
        }
        std::error_code ec;
        if (fs::is_regular_file(a, ec)) {
            ok = RunFile(a) && ok;
            ++run;
            continue;
        }
        if (!fs::is_directory(a, ec)) {
            // A seed folder of generated files is there once the assets are built.
            std::printf("no files at %s\n", a.c_str());
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(a, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const std::string name = e.path().filename().string();
            if (!extension.empty() &&
                (name.size() < extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension)))
                continue;
            if (name.front() == '.' || e.file_size(ec) > maxBytes) continue;
            files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        if (files.size() > limit) files.resize(limit);
        for (const fs::path& f : files) {
            ok = RunFile(f) && ok;
            ++run;
        }
    }
    std::printf("%zu inputs\n", run);
    return ok && run > 0 ? 0 : 1;
}
