// voicegen ASSETS OUTDIR: makes the stand-in voices of the recitation from the prayer tables
// under ASSETS and writes them under OUTDIR by resource path, after reading every file back as
// the game does. A failed check writes nothing and fails. A file whose bytes have not changed is
// left alone, so its time stamp does not change either.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "platform/io/Resources.h"
#include "tools/output/GeneratedFolder.h"
#include "tools/voicegen/Voices.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: voicegen ASSETS OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[2];
    try {
        const auto begin = std::chrono::steady_clock::now();
        platform::Resources::SetRoots({argv[1]});
        const std::vector<voicegen::Prayer> prayers = voicegen::ReadPrayers();
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        const auto files = voicegen::MakeVoices(prayers, threads);
        const std::vector<std::string> problems = voicegen::CheckVoices(files, prayers);
        if (!problems.empty()) {
            for (const std::string& p : problems) std::fprintf(stderr, "voicegen: %s\n", p.c_str());
            std::fprintf(stderr, "voicegen: %zu checks failed; nothing written\n", problems.size());
            return 1;
        }
        std::size_t bytes = 0;
        for (const auto& [name, data] : files) bytes += data.size();
        const std::size_t written = devezer::tools::WriteChangedFiles(out, files);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf(
            "voicegen: %zu passages, %zu files (%zu changed), %zu bytes, checked, in %.1f s on %d threads\n",
            prayers.size(), files.size(), written, bytes, seconds, threads);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "voicegen: %s\n", e.what());
        return 1;
    }
}
