#include "run/SeriesTable.h"
#include "run/TableColumns.h"

#include "grid/GridOps.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using testing::row;

PlayerRecord record(const std::string& nick, const std::string& speed, bool personalRecord = false)
{
    PlayerRecord r;
    r.nick = nick;
    r.id = "id-" + nick + "-" + speed;
    r.speed = speed;
    r.record = personalRecord ? kRecordYes : kRecordNo;
    return r;
}

// Each placement policy over the same races: A in races 1, 2 and twice in 3,
// B in races 1 and 3.
TEST(SeriesTable, PlacementPolicies)
{
    struct Case {
        PlacementPolicy policy;
        const char* recordsOfA;
        bool spareAfterRace2;
    };
    const Case cases[] = {
        {{PlacementPolicy::RecordList::Bars, PlacementPolicy::SpareRow::Never}, "1|3|3|", false},
        {{PlacementPolicy::RecordList::Commas, PlacementPolicy::SpareRow::AfterKnownPlayer}, "1, 3, 3", true},
    };
    for (const Case& c : cases) {
        SeriesTable table(c.policy);
        EXPECT_EQ(table.place(1, record("A", "100", true)), 0u);
        EXPECT_EQ(table.place(1, record("B", "200")), 1u);
        EXPECT_EQ(table.gridRows(), 2);
        EXPECT_EQ(table.place(2, record("A", "110")), 0u);
        EXPECT_EQ(table.spareRow(), c.spareAfterRace2);
        EXPECT_EQ(table.gridRows(), c.spareAfterRace2 ? 3 : 2);
        table.place(3, record("A", "120", true));
        table.place(3, record("A", "x", true));  // a nick twice on a page: the last one counts
        table.place(3, record("a", "130"));      // nicks match exactly
        EXPECT_FALSE(table.spareRow());
        ASSERT_EQ(table.size(), 3u);

        const SeriesPlayer& a = table.player(0);
        EXPECT_EQ(table.recordList(a), c.recordsOfA);
        EXPECT_EQ(a.id, "id-A-x");
        ASSERT_NE(a.entry(3), nullptr);
        EXPECT_EQ(a.entry(3)->speed, "x");
        EXPECT_EQ(a.entry(3)->speedNumber(), std::nullopt);
        EXPECT_EQ(a.entry(2)->speedNumber(), 110);
        EXPECT_EQ(table.player(1).entry(2), nullptr);
        EXPECT_EQ(a.entries().size(), 3u);
    }
}

// Many players, placed by copy and by move: each nick finds its own player
// race after race, however many came before it, long nicks and nicks that
// differ in their last byte included.
TEST(SeriesTable, FindsEachOfManyPlayers)
{
    SeriesTable table({});
    const auto nickOf = [](int i) { return (i % 3 == 0 ? "Гонщик-длинный-ник-" : "n") + std::to_string(i); };
    constexpr int kPlayers = 2000;
    for (int race = 1; race <= 3; ++race) {
        for (int i = 0; i < kPlayers; i += race) {
            const PlayerRecord r = record(nickOf(i), std::to_string(race));
            const std::size_t index = race == 2 ? table.place(race, r) : table.place(race, PlayerRecord(r));
            ASSERT_EQ(index, static_cast<std::size_t>(i)) << nickOf(i) << " in race " << race;
        }
    }
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kPlayers));
    for (int i = 0; i < kPlayers; ++i) {
        const SeriesPlayer& p = table.player(static_cast<std::size_t>(i));
        EXPECT_EQ(p.nick, nickOf(i));
        EXPECT_EQ(p.entries().size(), 1u + (i % 2 == 0) + (i % 3 == 0)) << p.nick;
    }
}

// The text sort of typed rows orders them as the row sort orders the same
// cells in a grid: the key, an at sign and the row's text, as one text.
TEST(TableColumns, TextOrderIsTheRowSortsOrder)
{
    // Key, then a second cell that breaks ties.
    const std::vector<std::vector<std::string>> cases = {
        {"099", "b"},
        {"099,5", "a"},
        {"1000", "c"},
        {"999", "d"},
        {"", "e"},
        {"099", "a"},
        {"099", "a"},
        {"10,00", "x"},
        {"9,5", "y"},
        {"-5", "z"},
        {" ", "s"},
        {"Ab", "t"},
        {"aB", "t"},
        {"ab@", "u"},
        {"ab", "v"},
        {"12 3", "w"},
        {"123", "w"},
        {"0", "B"},
        {"0", "b"},
        {"0", "Б"},
        {"00", "b"},
        {"1|2|", "r"},
        {"1, 2", "r"},
        // Keys about as long as a number holds (fifteen characters and an at
        // sign), next to their starts and to longer ones.
        {"123456789012345", "p"},
        {"1234567890123456", "p"},
        {"12345678901234", "q"},
        {"123456789012345", "o"},
        {"999999999999999", "k"},
        {"-12345678901,23", "m"},
        {"99999999999999 9", "k"},
    };
    struct Row {
        std::string key;
        std::string other;
        int id;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < cases.size(); ++i)
        rows.push_back({cases[i][0], cases[i][1], static_cast<int>(i)});
    TableColumns<Row> table;
    table.add("n", [](const Row& r, std::string& cell) { cell = std::to_string(r.id); });
    table.add("key", [](const Row& r, std::string& cell) { cell = r.key; });
    table.add("other", [](const Row& r, std::string& cell) { cell = r.other; });

    for (const bool descending : {false, true}) {
        Grid grid = table.grid(rows);
        for (int r = 1; r < grid.rowCount(); ++r)
            grid.setCell(0, r, "");  // the row sort's place column is empty before it
        TableColumns<Row> sorted = table;
        sorted.columns()[0].write = [](const Row&, std::string&) {};
        sortRows(grid, 1, descending);

        std::vector<std::string> keys;
        for (const Row& r : rows)
            keys.push_back(r.key);
        const auto order = orderRowsByText(
            keys, [&](std::size_t i) { return sorted.rowText(rows[i]); }, descending);
        ASSERT_EQ(order.size(), rows.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Row& r = rows[order[k]];
            EXPECT_EQ((r.key.empty() ? " " : r.key) + "/" + r.other,
                      grid.cell(1, static_cast<int>(k) + 1) + "/" + grid.cell(2, static_cast<int>(k) + 1))
                << "place " << k + 1 << (descending ? ", descending" : "");
        }
    }
}

// Numbers first, a missing one lowest, then the rows' texts.
TEST(TableColumns, OrderByNumbersThenText)
{
    const std::vector<std::optional<int>> keys = {5, std::nullopt, 7, 5, std::nullopt};
    const std::vector<std::string> texts = {"b", "z", "a", "a", "y"};
    const auto order = orderRows(
        keys.size(), [&](std::size_t a, std::size_t b) { return compareNumbers(keys[a], keys[b]); },
        [&](std::size_t i) { return texts[i]; }, true);
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 0, 3, 1, 4}));
}

}  // namespace
}  // namespace tabulon
