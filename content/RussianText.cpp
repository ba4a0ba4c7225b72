#include "content/RussianText.h"

#include "content/TextRows.h"
#include "platform/core/Errors.h"

namespace devezer {

RussianText::RussianText() {
    text = RequiredFont(TextFont);
    bold = RequiredFont(BoldFont);
    title = RequiredFont(TitleFont);
    for (std::string_view table : CaptionTables) Read(table);
}

RussianText::RussianText(const std::vector<std::string_view>& tables) {
    for (std::string_view table : tables) Read(table);
}

void RussianText::Read(std::string_view table) {
    for (const Row& row : TextRows(std::string(table))) {
        if (row.size() < 2)
            throw platform::FormatError("Caption without a translation in " + std::string(table) + ": " + row[0]);
        std::string english = Unescape(row[0]);
        if (captions.find(english) != captions.end())
            throw platform::InvalidDataError("Caption given twice: " + english);
        captions.emplace(std::move(english), Unescape(row[1]));
    }
}

std::string_view RussianText::Get(std::string_view english) const {
    if (english.data() == nullptr) return {};
    const auto it = captions.find(english);
    return it != captions.end() ? std::string_view(it->second) : english;
}

std::string RussianText::Unescape(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += cell[i];
        }
    }
    return out;
}

}  // namespace devezer
