// The tab-separated text tables of lessons and prayers: lines, cells, lesson keys and numbers.
#include "content/TextRows.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    for (const std::string& line : devezer::SplitLines(devezer::fuzz::Text(data, size)))
        for (const std::string& cell : devezer::SplitCells(line)) {
            devezer::IsBlank(cell);
            devezer::fuzz::Expect([&] { devezer::ParseLessonKey(cell); });
            devezer::fuzz::Expect([&] { devezer::ParseDecimal(cell); });
        }
    return 0;
}
