#include "competitions/BigRaces.h"
#include "export/Layouts.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulon {
namespace {

using book::Edge;
using book::Value;
using exporting::ExportFrame;
using testing::gridOf;
using testing::RecordingHost;

constexpr std::uint32_t kGreyRgb = 0x808080;
constexpr std::uint32_t kRedRgb = 0xFF0000;

// Three races; the second player is above 1000 everywhere, has records in
// races 2 and 3, an unknown rank and a nick that looks like a formula; the
// third drove one race only.
RunState bigRacesState()
{
    RunState state;
    state.results = gridOf({
        {"Место", "Рекорд", "Ник", "ID", "Ранг", "ск", "ош", "%ош", "ск", "ош", "%ош", "ск", "ош", "%ош", "cр.ск",
         "ошибок", "ср % ош"},
        {"1", " ", "Иванов,Пётр", "11", "Маньяк", "500", "5", "1,0", "520", "4", "0,8", "480", "6", "1,2", "500", "15",
         "1"},
        {"2", "2|3|", "=cmd", "22", "Гость", "1200", "1", "0,1", "1100", "2", "0,2", "1300", "3", "0,3", "1200", "1234",
         "0,2"},
        {"3", " ", "solo", "33", "Новичок", " ", " ", " ", "400", "10", "2,5", " ", " ", " ", "400", "7", "2,5"},
        {"4", " ", "d", "44", "Профи", "300", "0", "0", "310", "1", "0,5", "305", "2", "0,9", "305", "3", "0,467"},
    });
    // The accuracy grid as its run leaves it, in an order the sheet's own
    // sort changes.
    accuracyStandings(state) = gridOf({
        {"Место", "Рекорд", "Ник", "ID", "Ранг", "ош", "%ош", "ош", "%ош", "ош", "%ош", "ошибок", "ср % ош"},
        {"1", " ", "Иванов,Пётр", "11", "Маньяк", "5", "1,0", "4", "0,8", "6", "1,2", "15", "1"},
        {"2", "2|3|", "=cmd", "22", "Гость", "1", "0,1", "2", "0,2", "3", "0,3", "1234", "0,2"},
        {"3", " ", "solo", "33", "Новичок", " ", " ", "10", "2,5", " ", " ", "7", "2,5"},
        {"4", " ", "d", "44", "Профи", "0", "0", "1", "0,5", "2", "0,9", "3", "0,467"},
    });
    return state;
}

RunInput bigRacesInput()
{
    RunInput input;
    input.site = "https://race.example";
    input.counts["races"] = "3";
    return input;
}

struct Written {
    RecordingHost host;
    ExportFrame frame{host};
};

void write(Written& w, const RunState& state, const RunInput& input = bigRacesInput())
{
    writeBigRacesWorkbook(w.frame, state, input);
}

std::vector<std::string> texts(const book::Sheet& s, int row, int col1, int col2)
{
    return testing::shownRange(s, row, col1, row, col2);
}

std::vector<std::string> column(const book::Sheet& s, int col, int row1, int row2)
{
    return testing::shownRange(s, row1, col, row2, col);
}

TEST(BigRacesWorkbook, SheetsHeadersAndWidths)
{
    Written w;
    write(w, bigRacesState());
    std::vector<std::string> names;
    for (int i = 1; i <= w.frame.workbook().sheetCount(); ++i)
        names.push_back(w.frame.sheet(i).name());
    EXPECT_EQ(names, (std::vector<std::string>{"Зачет по скорости", "Зачет по точности", "Ошибки", "Лист2", "Лист1"}));

    const struct {
        int sheet;
        const char* total;
    } sheets[] = {{1, "Средняя скорость"}, {2, "Средний % ошибок"}, {3, "Количество ошибок"}};
    for (const auto& c : sheets) {
        const book::Sheet& s = w.frame.sheet(c.sheet);
        EXPECT_EQ(texts(s, 2, 2, 11), (std::vector<std::string>{"ID Профиля", "Место", "Ник", c.total, "1", "2", "3",
                                                                "", "ССЫЛКИ", "КОД ДЛЯ ФОРУМА"}))
            << c.sheet;
        const std::map<int, double> widths{{1, 2}, {2, 15}, {3, 8}, {4, 18},  {5, 11},  {6, 6},
                                           {7, 6}, {8, 6},  {9, 2}, {10, 21}, {11, 120}};
        EXPECT_EQ(s.columnWidths(), widths) << c.sheet;
        EXPECT_EQ(s.rowHeights().at(2), 33);
        const book::Style& h = s.style(2, 3);
        EXPECT_TRUE(h.bold);
        EXPECT_EQ(h.fillIndex, 15);
        EXPECT_EQ(h.edge(Edge::Top).weight, book::weightFromCode(3));
        EXPECT_EQ(s.style(2, 2).edge(Edge::Left).weight, book::weightFromCode(3));
        EXPECT_TRUE(s.style(2, 5).wrap);
        EXPECT_EQ(s.style(2, 5).edge(Edge::Right).weight, book::weightFromCode(3));
        EXPECT_EQ(s.style(2, 8).edge(Edge::Right).weight, book::weightFromCode(3));  // the last race
        EXPECT_FALSE(s.style(2, 7).edge(Edge::Right).weight);
        EXPECT_EQ(s.style(2, 10).vertical, book::verticalFromCode(2));  // links: centring only
        EXPECT_FALSE(s.style(2, 10).fillIndex);
    }
    EXPECT_EQ(w.frame.sheet(1).style(3, 5).numberFormat, "0.00");
    EXPECT_EQ(w.frame.sheet(2).style(3, 5).numberFormat, "0.000");
    EXPECT_EQ(w.frame.sheet(3).style(3, 5).numberFormat, "");
}

TEST(BigRacesWorkbook, SpeedSheetMarks)
{
    Written w;
    write(w, bigRacesState());
    const book::Sheet& s = w.frame.sheet(1);

    // Row 3: best 520 bold, worst 480 italic grey; nick with a point, rank fill.
    EXPECT_EQ(s.value(3, 4).text, "Иванов.Пётр");
    EXPECT_EQ(s.style(3, 4).fillIndex, 38);
    EXPECT_TRUE(s.style(3, 7).bold);
    EXPECT_FALSE(s.style(3, 7).italic);
    EXPECT_TRUE(s.style(3, 8).italic);
    EXPECT_EQ(s.style(3, 8).fontRgb, kGreyRgb);
    EXPECT_FALSE(s.style(3, 6).bold || s.style(3, 6).italic);

    // Row 4: every speed above 1000 has no worst mark; records in races 2
    // and 3 are red; unknown rank: no fill and no forum code; the nick stays text.
    for (int c = 6; c <= 8; ++c) {
        EXPECT_FALSE(s.style(4, c).italic) << c;
        EXPECT_FALSE(s.style(4, c).fillIndex) << c;
    }
    EXPECT_TRUE(s.style(4, 8).bold);
    EXPECT_FALSE(s.style(4, 6).fontRgb);
    EXPECT_EQ(s.style(4, 7).fontRgb, kRedRgb);
    EXPECT_EQ(s.style(4, 8).fontRgb, kRedRgb);
    EXPECT_EQ(s.value(4, 4).kind, Value::Kind::Text);
    EXPECT_EQ(s.value(4, 4).text, "=cmd");
    EXPECT_FALSE(s.value(4, 4).isFormula());
    EXPECT_EQ(s.value(4, 11).kind, Value::Kind::Blank);
    EXPECT_TRUE(s.value(4, 10).isFormula());

    // Row 5: one race, bold and italic grey at once; " " is kept as a text.
    EXPECT_TRUE(s.style(5, 7).bold);
    EXPECT_TRUE(s.style(5, 7).italic);
    EXPECT_EQ(s.style(5, 7).fontRgb, kGreyRgb);
    EXPECT_EQ(s.value(5, 6).text, " ");
    EXPECT_FALSE(s.style(5, 6).bold);

    // Averages bold for places 1 to 3 only; the last row and the last race
    // column close the table with medium edges.
    for (int r = 3; r <= 5; ++r)
        EXPECT_TRUE(s.style(r, 5).bold) << r;
    EXPECT_FALSE(s.style(6, 5).bold);
    for (int c = 2; c <= 8; ++c)
        EXPECT_EQ(s.style(6, c).edge(Edge::Bottom).weight, book::weightFromCode(3)) << c;
    EXPECT_FALSE(s.style(5, 6).edge(Edge::Bottom).weight);
    EXPECT_EQ(s.style(4, 8).edge(Edge::Right).weight, book::weightFromCode(3));
    EXPECT_EQ(s.style(4, 2).horizontal, book::horizontalFromCode(4));
    EXPECT_EQ(s.style(4, 2).edge(Edge::Left).weight, book::weightFromCode(3));

    EXPECT_EQ(s.value(3, 11).text,
              "[url=\"https://race.example/profile/11/stats/?gametype=marathon\"][color=\"#BC0143\"]"
              "[b][u]Иванов,Пётр[/u][/b][/color][/url]");
    EXPECT_NE(std::find(w.host.captions.begin(), w.host.captions.end(),
                        "Tabulon [Режим Большие Гонки] поиск рекорда у игрока номер 2 в заезде номер 3"),
              w.host.captions.end());
}

TEST(BigRacesWorkbook, AccuracySheetSortedPlacesRewritten)
{
    Written w;
    write(w, bigRacesState());
    const book::Sheet& s = w.frame.sheet(2);
    // Sorted by the average error share; places read 1 … n from the top.
    EXPECT_EQ(column(s, 4, 3, 6), (std::vector<std::string>{"=cmd", "d", "Иванов.Пётр", "solo"}));
    EXPECT_EQ(column(s, 3, 3, 6), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(s, 2, 3, 6), (std::vector<std::string>{"22", "44", "11", "33"}));
    // The bold totals of places 1 to 3 were given before the sort and moved.
    EXPECT_TRUE(s.style(3, 5).bold);
    EXPECT_FALSE(s.style(4, 5).bold);
    EXPECT_TRUE(s.style(5, 5).bold);
    // Rows moved with their marks, fills, links and codes; no record marks.
    EXPECT_TRUE(s.style(5, 7).bold);    // Иванов: best 0,8
    EXPECT_TRUE(s.style(5, 8).italic);  // worst 1,2
    EXPECT_EQ(s.style(5, 4).fillIndex, 38);
    EXPECT_NE(s.value(5, 10).formula().find("/profile/11/"), std::string::npos);
    for (int r = 3; r <= 6; ++r)
        for (int c = 6; c <= 8; ++c)
            EXPECT_NE(s.style(r, c).fontRgb, kRedRgb) << r << "," << c;
    EXPECT_EQ(s.style(6, 3).edge(Edge::Bottom).weight, book::weightFromCode(3));
    EXPECT_TRUE(s.style(6, 3).bold);
}

TEST(BigRacesWorkbook, ErrorSheetOrderedByPaddedTotals)
{
    Written w;
    write(w, bigRacesState());
    const book::Sheet& s = w.frame.sheet(3);
    // "003" < "007" < "015" < "1234" as texts; the cells show the numbers.
    EXPECT_EQ(column(s, 4, 3, 6), (std::vector<std::string>{"d", "solo", "Иванов.Пётр", "=cmd"}));
    EXPECT_EQ(column(s, 5, 3, 6), (std::vector<std::string>{"3", "7", "15", "1234"}));
    EXPECT_EQ(s.value(4, 5).kind, Value::Kind::Number);
    EXPECT_EQ(column(s, 3, 3, 6), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_TRUE(s.style(4, 7).bold && s.style(4, 7).italic);  // solo's one race
    EXPECT_TRUE(s.style(3, 6).bold);                          // d: 0 errors, the fewest
    EXPECT_TRUE(s.style(3, 8).italic);                        // and 2 the most
}

TEST(BigRacesWorkbook, AuthorsOnTheFirstSheetOnly)
{
    RunState state = bigRacesState();
    Written plain;
    write(plain, state);
    EXPECT_EQ(plain.frame.sheet(1).lastRow(), 6);

    state.authors.grid.setCell(0, 0, "Лев Толстой");
    state.authors.grid.setCell(1, 0, "Война и мир");
    Written w;
    write(w, state);
    EXPECT_EQ(w.frame.sheet(1).value(9, 2).text, "Автор");  // 5 grid rows + 4
    EXPECT_EQ(w.frame.sheet(1).value(10, 4).text, "Война и мир");
    EXPECT_EQ(w.frame.sheet(2).lastRow(), 6);
}

TEST(BigRacesWorkbook, BadSpeedStopsNamingPlayerAndRace)
{
    RunState state = bigRacesState();
    state.results.setCell(8, 4, "fast");
    Written w;
    try {
        write(w, state);
        FAIL() << "no error";
    } catch (const exporting::ExportError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Зачет по скорости"), std::string::npos) << what;
        EXPECT_NE(what.find("\"d\""), std::string::npos) << what;
        EXPECT_NE(what.find("заезд"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace tabulon
