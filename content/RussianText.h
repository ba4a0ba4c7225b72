#pragma once
// The Russian interface captions: English interface text to Russian text.
//
// Caption tables, read in this order: "Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu".
//   row  = ENGLISH TAB RUSSIAN [TAB ignored...]
//   In both cells the two characters backslash, n stand for a line break.
//   An English text appears once across all three tables.
// The Russian faces of the interface are the font resources named below; the drawing kit
// loads them and draws left-to-right study text in them while Russian notes are on.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Font.h"

namespace devezer {

class RussianText {
public:
    static constexpr std::string_view TextFont = "Study/BayitRuText";
    static constexpr std::string_view BoldFont = "Study/BayitRuBold";
    static constexpr std::string_view TitleFont = "Study/BayitRuTitle";
    static constexpr std::string_view CaptionTables[] = {"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"};

    // Loads the three Russian faces and reads the three caption tables; throws on a missing
    // font or table, a row without a TAB or an English text given twice.
    RussianText();
    // Reads the given tables alone, without the faces (tools, tests).
    explicit RussianText(const std::vector<std::string_view>& tables);
    // No tables at all: every text stays English.
    struct Empty {};
    explicit RussianText(Empty) {}

    // The Russian caption of an English text, else the English text itself; a null view
    // (data() == nullptr) gives a null view.
    std::string_view Get(std::string_view english) const;
    bool Has(std::string_view english) const { return captions.find(english) != captions.end(); }
    std::size_t Count() const { return captions.size(); }

    // "\n" written as two characters becomes a line break.
    static std::string Unescape(std::string_view cell);

    std::unique_ptr<platform::Font> text, bold, title;  // the faces of Russian study text

private:
    void Read(std::string_view table);
    std::map<std::string, std::string, std::less<>> captions;  // ordinal, byte for byte
};

}  // namespace devezer
