// Prints what the parser reads from race pages, one record per line, fields
// separated by TAB; author lines as "AUTHOR\tauthor\ttitle". Used by the
// checks against the sample series.

#include "common/FileIo.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: parse-page-tool full|lower PAGE...\n";
        return 2;
    }
    const auto variant =
        std::strcmp(argv[1], "lower") == 0 ? tabulon::ParserVariant::LowerAfterTime : tabulon::ParserVariant::Full;
    for (int i = 2; i < argc; ++i) {
        const auto bytes = tabulon::readWholeFile(argv[i]);
        if (!bytes) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        tabulon::AuthorTable authors;
        const auto records = tabulon::parseRacePage(tabulon::pageTextFromBytes(*bytes), variant, authors);
        std::cout << "PAGE\t" << argv[i] << "\n";
        if (authors.counter > 0)
            std::cout << "AUTHOR\t" << authors.grid.cell(0, 0) << "\t" << authors.grid.cell(1, 0) << "\n";
        for (const auto& r : records)
            std::cout << r.record << "\t" << r.position << "\t" << r.time << "\t" << r.speed << "\t" << r.errors << "\t"
                      << r.errorPct << "\t" << r.rank << "\t" << r.id << "\t" << r.nick << "\n";
    }
    return 0;
}
