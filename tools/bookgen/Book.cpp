#include "tools/bookgen/Book.h"

#include <exception>
#include <future>
#include <stdexcept>

#include "content/OpenSiddur.h"
#include "content/PointedHebrew.h"
#include "platform/gui/Font.h"
#include "tools/bookgen/Atlas.h"
#include "tools/bookgen/Spreads.h"

namespace bookgen {

namespace {
std::unique_ptr<platform::Font> Face(const char* path) {
    std::unique_ptr<platform::Font> font = platform::Font::Load(path);
    if (!font) throw std::runtime_error(std::string("missing font ") + path);
    return font;
}
}  // namespace

Files MakeBook() {
    const std::vector<Prayer> prayers = ReadPrayers();
    // Setting the words shares the fonts, so it runs on this thread; the compression takes most
    // of the time and runs on threads of its own, one per file. The bytes are the same either way.
    const bake::VowelAtlasFile vowels = MakeAtlas(prayers, *Face("Fonts/SerifHebrew"));
    const Book book = PrintBook(prayers, *Face("Study/BayitTitle"));
    std::future<std::vector<std::uint8_t>> atlas =
        std::async(std::launch::async, [&vowels] { return bake::WriteVowelAtlas(vowels); });
    std::vector<std::future<std::vector<std::uint8_t>>> pictures;
    for (const platform::Image& spread : book.spreads)
        pictures.push_back(std::async(std::launch::async, [&spread] { return platform::EncodePng(spread); }));
    Files files;
    files["Study/PrintedLines"] = bake::WritePrintedLines(book.lines);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        files["Study/Reading" + std::to_string(i) + ".png"] = pictures[i].get();
    files["Study/Vowels"] = atlas.get();
    return files;
}

std::vector<std::string> CheckBook(const Files& files, const std::vector<Prayer>& prayers) {
    std::vector<std::string> problems;
    const auto file = [&](const std::string& name) -> const std::vector<std::uint8_t>* {
        const auto it = files.find(name);
        if (it == files.end()) problems.push_back(name + " was not made");
        return it == files.end() ? nullptr : &it->second;
    };
    try {
        if (const auto* bytes = file("Study/Vowels")) {
            const devezer::PointedHebrew::Contents atlas = devezer::PointedHebrew::Read(*bytes);
            for (const Prayer& p : prayers) {
                const auto page = atlas.pages.find(p.key);
                if (page == atlas.pages.end() || page->second.size() != p.pointed.size())
                    problems.push_back("Study/Vowels: " + p.key + " has not one picture per word");
            }
        }
        if (const auto* bytes = file("Study/PrintedLines")) {
            const devezer::PrintedLines lines = devezer::ReadPrintedLines(*bytes);
            for (const Prayer& p : prayers) {
                const auto found = lines.find(p.key);
                const int spread = SpreadOf(p);
                if (spread < 0) {
                    if (found != lines.end())
                        problems.push_back("Study/PrintedLines: " + p.key + " is printed");
                    continue;
                }
                std::size_t words = 0;
                if (found != lines.end())
                    for (const devezer::PrintedLine& line : found->second) {
                        words += line.words.size();
                        const bool placed = line.spread == spread && line.mark.x >= 0 &&
                                            line.mark.x < line.mark.z && line.mark.z < line.mark.w &&
                                            line.mark.w <= 1;
                        if (!placed)
                            problems.push_back("Study/PrintedLines: a line of " + p.key + " is out of place");
                        for (const platform::Vector2 w : line.words)
                            if (!(w.x >= 0 && w.x < w.y && w.y <= 1) || (w.x < 0.5f) != (line.mark.y < 0.5f))
                                problems.push_back("Study/PrintedLines: a word of " + p.key +
                                                   " is off its page");
                    }
                if (words != p.pointed.size())
                    problems.push_back("Study/PrintedLines: " + p.key +
                                       " has not one printed word per Hebrew word");
            }
        }
        for (int i = 0; i < 3; ++i)
            if (const auto* bytes = file("Study/Reading" + std::to_string(i) + ".png")) {
                const platform::Image image = platform::DecodePng(*bytes);
                if (image.width != SpreadWidth || image.height != SpreadHeight)
                    problems.push_back("Study/Reading" + std::to_string(i) + " is not a spread");
            }
    } catch (const std::exception& e) {
        problems.push_back(e.what());
    }
    return problems;
}

}  // namespace bookgen
