// The chart of a series: what it takes from a run's final grid (points
// added up race by race, speeds race by race, best speeds, the standings'
// order) and what the chart view draws of it (the first ten, a player
// ticked in, the averages, the picture).

#include "app/SeriesChartView.h"
#include "export/SeriesChart.h"
#include "export/Workbook.h"
#include "grid/Grid.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QListWidget>
#include <QStackedBarSeries>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

using namespace tabulon;

namespace {

using Row = std::vector<std::string>;

// Turns rows of texts into a Grid. The first row sets the column count, so the list must not be
// empty and no row may be longer than the first. setCell takes the column before the row.
Grid gridOf(const std::vector<Row>& rows)
{
    Grid grid;
    grid.setColCount(static_cast<int>(rows.front().size()));
    grid.setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return grid;
}

// A points competition's final grid: two races of Позиция/ск/очки and the
// totals after them, whose "очки" headers must not count as races.
Grid pointsGrid(int players)
{
    std::vector<Row> rows{{"", "Ник", "Позиция", "ск", "очки", "Позиция", "ск", "очки", "обычный очки", "Итог очки"}};
    for (int i = 0; i < players; ++i) {
        // Points fall by one from player to player: p1 has 60 and 50, p2 has 59 and 49, p3 has 58
        // and an empty cell.
        const std::string first = std::to_string(60 - i);
        // Every third player missed the second race.
        const std::string second = i % 3 == 2 ? "" : std::to_string(50 - i);
        // The last column ignores a missed race: p3 gets "0106" there though its races add up to
        // 58. A chart that took its values from that column would not pass.
        rows.push_back({std::to_string(i + 1), "p" + std::to_string(i + 1), "1", "500", first, "2", "480", second, "0",
                        "0" + std::to_string(110 - 2 * i)});
    }
    return gridOf(rows);
}

// Takes the heights of a line's points in their order, so that a whole line can be compared with a
// list of numbers.
std::vector<double> ys(const QLineSeries* series)
{
    std::vector<double> values;
    for (const QPointF& p : series->points())
        values.push_back(p.y());
    return values;
}

// The horizontal counterpart of ys(); the values are race numbers.
std::vector<double> xs(const QLineSeries* series)
{
    std::vector<double> values;
    for (const QPointF& p : series->points())
        values.push_back(p.x());
    return values;
}

}  // namespace

// The tests call the chart functions on small hand-made grids, and where drawing matters pass the
// result on to a SeriesChartView. No state is kept in the class between them.
class TestSeriesChart : public QObject {
    Q_OBJECT

private slots:
    void pointsAddUpRaceByRace();
    void speedsRaceByRace_data();
    void speedsRaceByRace();
    void standingsOrderFromTheSheet();
    void bestSpeedsAsBars();
    void pentathlonByAverage();
    void firstTenThenATickedEleventh();
    void averageShownForTheChosenPlayer();
    void pictureAtTwiceTheResolution();
};

void TestSeriesChart::pointsAddUpRaceByRace()
{
    // An empty list of nicks gives no standings' order, so the players come in the order of the
    // grid.
    const SeriesChart chart = pointsAddedUpChart(pointsGrid(3), {});
    QCOMPARE(chart.kind, ChartKind::PointsAddedUp);
    // The header row holds "очки" four times within its texts, but only the two columns that
    // belong to a race may count.
    QCOMPARE(chart.races, (std::vector<int>{1, 2}));
    QCOMPARE(chart.lines.size(), std::size_t(3));
    QCOMPARE(chart.lines[0].nick, std::string("p1"));
    // Each value is the sum so far: 60 after the first race, 60 + 50 = 110 after the second.
    QCOMPARE(chart.lines[0].values, (std::vector<std::optional<double>>{60.0, 110.0}));
    // A race missed adds nothing; the line goes on.
    QCOMPARE(chart.lines[2].values, (std::vector<std::optional<double>>{58.0, 58.0}));
}

void TestSeriesChart::speedsRaceByRace_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<std::optional<double>>("speed");
    QTest::newRow("whole") << "612" << std::optional<double>(612);
    QTest::newRow("four digits") << "1065" << std::optional<double>(1065);
    QTest::newRow("comma") << "612,5" << std::optional<double>(612.5);
    // A zero, a blank and a text that is no number all give an empty value, so the line has a gap
    // there and not a drop to 0.
    QTest::newRow("not finished") << "0" << std::optional<double>();
    QTest::newRow("not driven") << " " << std::optional<double>();
    QTest::newRow("no number") << "12x" << std::optional<double>();
}

void TestSeriesChart::speedsRaceByRace()
{
    QFETCH(QString, cell);
    QFETCH(std::optional<double>, speed);
    // Only the second race's speed changes from row to row; the first stays at 700 and the average
    // cell at 656,25.
    const Grid grid = gridOf(
        {{"Место", "Ник", "ск", "ош", "ск", "ош", "cр.ск"}, {"1", "a", "700", "3", cell.toStdString(), "1", "656,25"}});
    const SeriesChart chart = speedByRaceChart(grid, {});
    QCOMPARE(chart.kind, ChartKind::SpeedByRace);
    QCOMPARE(chart.races, (std::vector<int>{1, 2}));
    QCOMPARE(chart.lines.at(0).values, (std::vector<std::optional<double>>{700.0, speed}));
    // The average is read from its own column and not worked out from the races: 700 and 612 would
    // give 656, yet 656.25 is expected in every row.
    QCOMPARE(chart.lines.at(0).average, std::optional<double>(656.25));
}

// The standings' order is the first sheet's nick column under its (merged)
// header down to the first empty cell; players the sheet leaves out follow
// in the grid's order.
void TestSeriesChart::standingsOrderFromTheSheet()
{
    book::Workbook book;
    book::Sheet& sheet = book.addSheet();
    // The header covers rows 2 and 3, so the first nick is to be looked for in row 4, not in the
    // covered cell below the text.
    sheet.range(2, 3, 3, 3).merge();
    sheet.cell(2, 3).setValue("Ник");
    sheet.cell(4, 3).setValue("p3");
    sheet.cell(5, 3).setValue("p1");
    // Row 6 is left empty and ends the list, which keeps this text in row 7 from being taken for a
    // player.
    sheet.cell(7, 3).setValue("Автор");
    QCOMPARE(standingsNicks(book), (std::vector<std::string>{"p3", "p1"}));

    // The sheet names p3 and p1 only; p2 is in the grid alone and has to come after them.
    const SeriesChart chart = pointsAddedUpChart(pointsGrid(3), standingsNicks(book));
    std::vector<std::string> nicks;
    for (const ChartLine& line : chart.lines)
        nicks.push_back(line.nick);
    QCOMPARE(nicks, (std::vector<std::string>{"p3", "p1", "p2"}));
}

void TestSeriesChart::bestSpeedsAsBars()
{
    const Grid grid = gridOf({{"", "Рекорд", "Ранг", "ID", "Ник", "Скорость"},
                              {"1", "", "Профи", "7", "first", "673"},
                              {"2", "", "Профи", "8", "second", "639"},
                              {"3", "", "Профи", "9", "third", "490"},
                              {"4", "", "Профи", "10", "fourth", "426"}});
    SeriesChartView view;
    view.setChart(bestSpeedChart(grid, {}));
    // Four players, three prize places: the fourth is there to show where the second bar set takes
    // over.
    QCOMPARE(view.data().prizePlaces, 3);
    const auto* bars = qobject_cast<QStackedBarSeries*>(view.chart()->series().value(0));
    QVERIFY(bars);
    // Both sets have a place for each player. The fourth has 0 among the prizes and 426 among the
    // others, so the stacked pair looks like a single bar in the second set's colour.
    QCOMPARE(bars->barSets().size(), 2);
    QBarSet* prizes = bars->barSets()[0];
    QBarSet* others = bars->barSets()[1];
    QCOMPARE(prizes->label(), QStringLiteral("Призовые места"));
    QCOMPARE(prizes->at(0), 673.0);
    QCOMPARE(prizes->at(2), 490.0);
    QCOMPARE(prizes->at(3), 0.0);
    QCOMPARE(others->at(3), 426.0);
    auto* axis = qobject_cast<QBarCategoryAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // The prize winners' labels carry their place, while the fourth player's is the nick alone.
    QCOMPARE(axis->categories(), (QStringList{QStringLiteral("1. first"), QStringLiteral("2. second"),
                                              QStringLiteral("3. third"), QStringLiteral("fourth")}));
}

// Pentathlon's table has a row a result: the races are its race numbers,
// the players go by their average over the races they drove.
void TestSeriesChart::pentathlonByAverage()
{
    // Race 2 is missing on purpose of the check: the axis must hold the numbers 1 and 3 found in
    // the table, not a count from 1 to 2.
    const Grid table = gridOf({{"Заезд", "Профиль", "Ник", "Место", "Рекорд", "Время", "Скорость"},
                               {"1", "1", "slow", "2", "", "01:00", "300"},
                               {"1", "2", "fast", "1", "", "00:50", "400"},
                               {"3", "1", "slow", "1", "", "01:00", "460"}});
    const SeriesChart chart = pentathlonChart(table);
    QCOMPARE(chart.races, (std::vector<int>{1, 3}));
    QCOMPARE(chart.lines.size(), std::size_t(2));
    // "fast" has 400 from its one race, "slow" (300 + 460) / 2 = 380. Had the race not driven
    // counted as 0, "fast" would have 200 and come second.
    QCOMPARE(chart.lines[0].nick, std::string("fast"));
    // The values run parallel to chart.races, so a race not driven keeps its place as an empty
    // value.
    QCOMPARE(chart.lines[0].values, (std::vector<std::optional<double>>{400.0, std::nullopt}));
    QCOMPARE(chart.lines[1].values, (std::vector<std::optional<double>>{300.0, 460.0}));
}

void TestSeriesChart::firstTenThenATickedEleventh()
{
    SeriesChartView view;
    view.setChart(pointsAddedUpChart(pointsGrid(12), {}));
    QCOMPARE(view.playerList()->count(), 12);
    // The list offers all twelve players, but lines are drawn for the first ten until more are
    // ticked.
    QCOMPARE(view.playerLines().size(), std::size_t(10));
    QCOMPARE(view.playerLines()[0]->name(), QStringLiteral("p1"));
    QCOMPARE(xs(view.playerLines()[0]), (std::vector<double>{1, 2}));
    QCOMPARE(ys(view.playerLines()[0]), (std::vector<double>{60, 110}));
    // p10 has 60 - 9 = 51 points, then 50 - 9 = 41 more, which makes 92.
    QCOMPARE(ys(view.playerLines()[9]), (std::vector<double>{51, 92}));

    // Players are counted from 0 here, so 10 is p11, with 50 and then 50 + 40 = 90 points.
    view.setShown(10, true);
    QCOMPARE(view.playerLines().size(), std::size_t(11));
    QCOMPARE(view.playerLines()[10]->name(), QStringLiteral("p11"));
    QCOMPARE(ys(view.playerLines()[10]), (std::vector<double>{50, 90}));
    // Colours stay with the players: the first keeps its colour.
    const QColor first = view.playerLines()[0]->color();
    // Unticking p2 takes its line out of playerLines(), and p3 moves up to position 1. Positions
    // in that list are therefore not player numbers.
    view.setShown(1, false);
    QCOMPARE(view.playerLines().size(), std::size_t(10));
    QCOMPARE(view.playerLines()[0]->color(), first);
    QCOMPARE(view.playerLines()[1]->name(), QStringLiteral("p3"));
}

void TestSeriesChart::averageShownForTheChosenPlayer()
{
    const Grid grid = gridOf({{"Ник", "ск", "ск", "cр.ск"}, {"a", "700", "600", "650"}, {"b", "500", "400", "450"}});
    SeriesChartView view;
    view.setChart(speedByRaceChart(grid, {}));
    // Finds the average lines by their dashed pen. The chart is searched anew at each call, so no
    // pointer from an earlier call is relied on.
    const auto averages = [&view] {
        std::vector<QLineSeries*> dashed;
        for (QAbstractSeries* s : view.chart()->series())
            if (auto* line = qobject_cast<QLineSeries*>(s); line && line->pen().style() == Qt::DashLine)
                dashed.push_back(line);
        return dashed;
    };
    QCOMPARE(averages().size(), std::size_t(2));
    // An average is drawn as a level line, with the same 450 at both races.
    QCOMPARE(ys(averages()[1]), (std::vector<double>{450, 450}));
    // The average lines are in the chart from the start but hidden; choosing a player in the list
    // shows that player's line only.
    QVERIFY(!averages()[0]->isVisible() && !averages()[1]->isVisible());
    view.playerList()->setCurrentRow(1);
    QVERIFY(!averages()[0]->isVisible() && averages()[1]->isVisible());
}

void TestSeriesChart::pictureAtTwiceTheResolution()
{
    SeriesChartView view;
    view.resize(640, 400);
    view.setChart(pointsAddedUpChart(pointsGrid(4), {}));
    view.show();
    // The chart view gets its final size when the window is laid out, so the picture is taken
    // after that.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage picture = view.image();
    // The viewport's size is in logical pixels; the screen's ratio turns it into real ones before
    // it is doubled for the comparison.
    const QSize shown = view.chartView()->viewport()->size() * view.devicePixelRatioF();
    QCOMPARE(picture.size(), shown * 2);
    // Something was drawn besides the white.
    QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() / 2) != QColor(Qt::white) ||
            picture.pixelColor(picture.width() / 3, picture.height() / 3) != QColor(Qt::white) || !picture.allGray());
}

QTEST_MAIN(TestSeriesChart)
#include "TestSeriesChart.moc"
