/*
 * Checks the modal list in which players are ticked for the table: which entries it shows, where
 * they stand, and how the ticks get back into a PlayerSelection. formula2Selection() prepares a
 * selection and chooseWith() passes it to choose(), running a step while the dialog is up. The
 * step reads or changes the list and must also close the dialog, because choose() blocks until
 * then. Ticks land in the selection passed by reference, so tests ask its excluded() afterwards,
 * while values seen on screen are copied to locals inside the step.
 */
#include "WidgetParts.h"
#include "app/PlayerSelectionDialog.h"

#include "run/PlayerSelection.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tabulon;
using tabulon::testing::part;

namespace {

// The selection a Formula-2 run builds from its player rows.
PlayerSelection formula2Selection(const std::vector<std::string>& nicks)
{
    // Ticks are set in one go once all nicks are in, which leaves the host as the only unticked
    // entry. Without the host among the nicks, everyone is ticked.
    PlayerSelection selection;
    for (const auto& nick : nicks)
        selection.add(nick);
    selection.tickAllExcept(kFormula2Host);
    return selection;
}

// Matches the whole text and its case. No match or several give null, and callers use the result
// unchecked, so they must name exactly one entry.
QListWidgetItem* itemOf(const PlayerSelectionDialog& dialog, const QString& text)
{
    const auto found =
        part<QListWidget>(dialog, "playerList")->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.size() == 1 ? found.front() : nullptr;
}

// Runs choose() with `step` acting on the dialog while it is up.
void chooseWith(PlayerSelectionDialog& dialog, PlayerSelection& selection, std::function<void()> step)
{
    // Shows that the step really ran; otherwise a test could go on to compare locals that were
    // never filled.
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        step();
    });
    dialog.choose(selection);
    // A failure here returns from this helper only: the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(ran);
}

}  // namespace

class TestPlayerSelectionDialog : public QObject {
    Q_OBJECT
private slots:
    void listsTheSelectionInOrderWithTheHostUnticked();
    void everyWayOfClosingConfirmsAndWritesTheTicksBack_data();
    void everyWayOfClosingConfirmsAndWritesTheTicksBack();
    void nicksDifferingInCaseAreSeparateEntries();
    void entriesRunDownTheFirstColumnThenTheSecond_data();
    void entriesRunDownTheFirstColumnThenTheSecond();
    void entriesFillTwoColumns();
    void aSecondFillShowsOnlyItsOwnPlayers();
};

void TestPlayerSelectionDialog::listsTheSelectionInOrderWithTheHostUnticked()
{
    // Added out of alphabetical order on purpose: the list is expected to show Алексей, Борис,
    // Формула-2.
    PlayerSelection selection = formula2Selection({"Борис", "Формула-2", "Алексей"});
    PlayerSelectionDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор игроков"));
    QCOMPARE(part<QPushButton>(dialog, "okButton")->text(), QStringLiteral("ОК"));
    QCOMPARE(part<QLabel>(dialog, "promptLabel")->text(),
             QStringLiteral("Отметьте игроков, которые должны быть в таблице (по умолчанию\n"
                            "отмечены все, кроме ведущего):"));

    QStringList shown;
    std::vector<bool> ticks;
    bool modal = false;
    chooseWith(dialog, selection, [&] {
        modal = QApplication::activeModalWidget() == &dialog;
        for (int i = 0; i < part<QListWidget>(dialog, "playerList")->count(); ++i) {
            shown << part<QListWidget>(dialog, "playerList")->item(i)->text();
            ticks.push_back(part<QListWidget>(dialog, "playerList")->item(i)->checkState() == Qt::Checked);
        }
        part<QPushButton>(dialog, "okButton")->click();
    });

    QVERIFY(modal);
    QCOMPARE(shown, (QStringList{"Алексей", "Борис", "Формула-2"}));
    QCOMPARE(ticks, (std::vector<bool>{true, true, false}));
    // excluded() is the opposite of a tick, so the unticked host is excluded and the ticked player
    // is not.
    QVERIFY(!selection.excluded("Алексей"));
    QVERIFY(selection.excluded("Формула-2"));
}

void TestPlayerSelectionDialog::everyWayOfClosingConfirmsAndWritesTheTicksBack_data()
{
    // The number picks a case of the switch in the test. A new row needs its own case there, or
    // nothing closes the dialog and choose() never returns.
    QTest::addColumn<int>("how");
    QTest::newRow("ОК") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Escape") << 2;
}

void TestPlayerSelectionDialog::everyWayOfClosingConfirmsAndWritesTheTicksBack()
{
    QFETCH(int, how);

    // Starts with A and B ticked and the host unticked. The step flips A and the host and leaves B
    // alone, so a tick removed, a tick kept and a tick added are all checked.
    PlayerSelection selection = formula2Selection({"A", "B", "Формула-2"});
    PlayerSelectionDialog dialog;
    chooseWith(dialog, selection, [&] {
        itemOf(dialog, "A")->setCheckState(Qt::Unchecked);
        // The organiser may also rank the host after all.
        itemOf(dialog, "Формула-2")->setCheckState(Qt::Checked);
        switch (how) {
        case 0: part<QPushButton>(dialog, "okButton")->click(); break;
        case 1: dialog.close(); break;
        case 2: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        }
    });

    // A plain QDialog reports Rejected for the close box and Escape. Here there is no way to
    // cancel, so all three rows must end in Accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(selection.excluded("A"));
    QVERIFY(!selection.excluded("B"));
    QVERIFY(!selection.excluded("Формула-2"));
}

void TestPlayerSelectionDialog::nicksDifferingInCaseAreSeparateEntries()
{
    PlayerSelection selection = formula2Selection({"Racer", "racer"});
    PlayerSelectionDialog dialog;
    int count = 0;
    chooseWith(dialog, selection, [&] {
        count = part<QListWidget>(dialog, "playerList")->count();
        // If case were ignored, the two nicks would merge into one entry or lose their ticks
        // together.
        itemOf(dialog, "racer")->setCheckState(Qt::Unchecked);
        dialog.close();
    });

    QCOMPARE(count, 2);
    QVERIFY(selection.excluded("racer"));
    QVERIFY(!selection.excluded("Racer"));
}

void TestPlayerSelectionDialog::entriesRunDownTheFirstColumnThenTheSecond_data()
{
    // firstColumn is half the players, rounded up: 21 players give 11 and 10. It is also the index
    // of the second column's first entry.
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("firstColumn");
    QTest::newRow("two") << 2 << 1;
    QTest::newRow("three") << 3 << 2;
    // A series' worth: few enough to fit one column of the whole height.
    QTest::newRow("sixteen") << 16 << 8;
    QTest::newRow("twenty") << 20 << 10;
    QTest::newRow("twenty-one") << 21 << 11;
}

void TestPlayerSelectionDialog::entriesRunDownTheFirstColumnThenTheSecond()
{
    QFETCH(int, players);
    QFETCH(int, firstColumn);
    std::vector<std::string> nicks;
    // Counting from 10 keeps every number at two digits, up to racer30 for 21 players, so sorting
    // by text keeps the order of creation.
    for (int i = 0; i < players; ++i)
        nicks.push_back("racer" + std::to_string(10 + i));
    PlayerSelection selection = formula2Selection(nicks);
    PlayerSelectionDialog dialog;

    QList<QRect> rects;
    QRect view;
    chooseWith(dialog, selection, [&] {
        QListWidget* list = part<QListWidget>(dialog, "playerList");
        // Taken while the dialog is up, when the layout is final. visualItemRect() uses viewport
        // coordinates too, so the rectangles compare directly.
        view = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i)
            rects.append(list->visualItemRect(list->item(i)));
        dialog.close();
    });

    QCOMPARE(int(rects.size()), players);
    for (int i = 0; i < players; ++i) {
        const QRect& r = rects.at(i);
        QVERIFY2(view.contains(r), qPrintable(QStringLiteral("entry %1 out of sight").arg(i)));
        const bool startsColumn = i == 0 || i == firstColumn;
        // The first entry of the column that entry i belongs to. With 3 players and firstColumn 2,
        // entries 0 and 1 are measured against entry 0, and entry 2 against itself.
        const QRect& head = rects.at(i < firstColumn ? 0 : firstColumn);
        QCOMPARE(r.left(), head.left());
        // A column's first entry must be level with entry 0; any other must start below the bottom
        // of the one before it, so that entries never overlap.
        if (startsColumn)
            QCOMPARE(r.top(), rects.at(0).top());
        else
            QVERIFY2(r.top() > rects.at(i - 1).bottom(), qPrintable(QStringLiteral("entry %1").arg(i)));
    }
    // The second column begins right of the first one's entries.
    QVERIFY(rects.at(firstColumn).left() > rects.at(0).right());
}

void TestPlayerSelectionDialog::entriesFillTwoColumns()
{
    std::vector<std::string> nicks;
    for (int i = 0; i < 60; ++i)
        nicks.push_back("player" + std::to_string(100 + i));
    PlayerSelection selection = formula2Selection(nicks);
    PlayerSelectionDialog dialog;

    // Collects the distinct left edges, one per column, so its size is the number of columns in
    // view.
    std::set<int> visibleColumns;
    int firstColumnLast = -1;
    chooseWith(dialog, selection, [&] {
        QListWidget* list = part<QListWidget>(dialog, "playerList");
        const QRect view = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            // Only entries wholly inside the viewport count; a column that is cut off or scrolled
            // away adds nothing.
            if (view.contains(r)) {
                visibleColumns.insert(r.left());
                if (r.left() == list->visualItemRect(list->item(0)).left())
                    firstColumnLast = i;
            }
        }
        dialog.close();
    });

    // Entries run down the first column before the second begins.
    QCOMPARE(int(visibleColumns.size()), 2);
    // Above 0 means that entry 0 is not alone in its column, and -1, the value kept if nothing was
    // visible, fails as well. Below 59 means that the last of the 60 entries is not in that
    // column.
    QVERIFY(firstColumnLast > 0);
    QVERIFY(firstColumnLast < 59);
}

void TestPlayerSelectionDialog::aSecondFillShowsOnlyItsOwnPlayers()
{
    PlayerSelection first = formula2Selection({"A", "B"});
    PlayerSelection second = formula2Selection({"C"});
    PlayerSelectionDialog dialog;
    // The dialog is reused on purpose: if choose() did not clear the list, the second showing
    // would count A, B and C, 3 instead of 1.
    chooseWith(dialog, first, [&] { dialog.close(); });
    int count = 0;
    chooseWith(dialog, second, [&] {
        count = part<QListWidget>(dialog, "playerList")->count();
        dialog.close();
    });
    QCOMPARE(count, 1);
}

QTEST_MAIN(TestPlayerSelectionDialog)
#include "TestPlayerSelectionDialog.moc"
