// bookgen ASSETS OUTDIR: sets the pointed words of the prayers ("Study/Vowels") and prints the
// prayer book on the desk ("Study/Reading0".."2" and "Study/PrintedLines") from the prayer tables
// under ASSETS and the fonts under OUTDIR, reads every file back as the game does and writes
// them under OUTDIR by resource path. A failed check writes nothing and fails. A file whose bytes
// have not changed is left alone, so its time stamp does not change either.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/io/Resources.h"
#include "tools/bookgen/Book.h"
#include "tools/output/GeneratedFolder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bookgen ASSETS OUTDIR\n", stderr);
        return 2;
    }
    try {
        const auto begin = std::chrono::steady_clock::now();
        platform::Resources::SetRoots({argv[1], argv[2]});
        const bookgen::Files files = bookgen::MakeBook();
        const std::vector<std::string> problems = bookgen::CheckBook(files, bookgen::ReadPrayers());
        if (!problems.empty()) {
            for (const std::string& p : problems) std::fprintf(stderr, "bookgen: %s\n", p.c_str());
            std::fprintf(stderr, "bookgen: %zu checks failed; nothing written\n", problems.size());
            return 1;
        }
        const std::size_t written = devezer::tools::WriteChangedFiles(argv[2], files);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("bookgen: %zu files (%zu changed), checked, in %.2f s\n", files.size(), written, seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bookgen: %s\n", e.what());
        return 1;
    }
}
