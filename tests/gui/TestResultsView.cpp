// The standings view: cell texts as a spreadsheet shows them, the sheet's
// look carried into the table, the rows and columns kept in view, the
// selection copied, and the forum code's preview.

#include "app/ForumCodePreview.h"
#include "app/ResultsView.h"
#include "app/SheetTableModel.h"
#include "export/ExportCommon.h"
#include "export/Workbook.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

using namespace tabulon;

namespace {

// Rows 1–2 a header: "НИК" spans both rows of column 3, "ОЧКИ" spans
// columns 4–5 of row 1. Rows 3–4 two players with padded grid texts.
std::unique_ptr<book::Workbook> standingsFixture()
{
    // Sheet rows and columns count from 1 here, while the table model counts from 0: sheet cell
    // (3, 4) with "0200" is model index (2, 3) in the tests below.
    auto workbook = std::make_unique<book::Workbook>();
    book::Sheet& sheet = workbook->sheet(1);
    sheet.cell(1, 2).setValue("МЕСТО");
    sheet.cell(1, 3).setValue("НИК");
    sheet.range(1, 3, 2, 3).merge();
    sheet.cell(1, 4).setValue("ОЧКИ");
    sheet.range(1, 4, 1, 5).merge();
    // Only the top-left cell of the merged pair gets the fill and the red bold font; the model
    // test expects the yellow on the covered cell beside it as well.
    sheet.cell(1, 4).interior().setColorIndex(book::colour::LightYellow);
    sheet.cell(1, 4).font().setBold(true).setColor(exporting::kRed);
    sheet.cell(2, 4).setValue("всего");
    sheet.cell(2, 5).setValue("ср.ск");
    // The texts keep the grid's leading zeros and its decimal comma. A text with a comma would
    // stay text in a cell, so the last one goes through pointed(), and "090,5" then shows as 90,50
    // under the "0.00" format.
    const char* rows[2][4] = {{"01", "Быстрый", "0200", "098,33"}, {"02", "Медленный", "0150", "090,5"}};
    for (int r = 0; r < 2; ++r) {
        sheet.cell(r + 3, 2).setValue(rows[r][0]);
        sheet.cell(r + 3, 3).setValue(rows[r][1]);
        sheet.cell(r + 3, 4).setValue(rows[r][2]);
        sheet.cell(r + 3, 5).setValue(exporting::pointed(rows[r][3]));
        sheet.cell(r + 3, 5).setNumberFormat("0.00");
    }
    // Column 3 must come out more than twice as wide as column 6, whose width is left alone;
    // viewSpansWidthsAndFrozenParts compares the two.
    sheet.setColumnWidth(3, 18);
    // Filling row 3 out to column 30 fixes the model's column count and makes the table far wider
    // than the 400 pixel view, so there is something to scroll.
    for (int c = 6; c <= 30; ++c)
        sheet.cell(3, c).setValue(std::to_string(c));
    return workbook;
}

// Builds a number without going through Value::typed, so a double such as 1/3 reaches
// sheetCellText in full precision.
book::Value number(double n)
{
    book::Value v;
    v.kind = book::Value::Kind::Number;
    v.number = n;
    return v;
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The class has
// no fields: each test makes its own workbook, model or view.
class TestResultsView : public QObject {
    Q_OBJECT
private slots:
    void cellTexts_data()
    {
        QTest::addColumn<QString>("typed");  // as a layout gives it to a cell
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // A point goes in and a comma comes out: what a layout types is read as a number and
        // written back with the decimal comma, which drops the leading zero.
        QTest::newRow("padded decimal") << "098.33"
                                        << ""
                                        << "98,33";
        QTest::newRow("padded whole") << "0200"
                                      << ""
                                      << "200";
        QTest::newRow("padded place") << "05"
                                      << ""
                                      << "5";
        QTest::newRow("negative") << "-3.5"
                                  << ""
                                  << "-3,5";
        QTest::newRow("two decimals") << "7.5"
                                      << "0.00"
                                      << "7,50";
        // The "0.00" format cuts the shown text to two decimals, 98.333 to 98,33, and fills up a
        // shorter one, 7.5 to 7,50.
        QTest::newRow("two decimals rounded") << "98.333"
                                              << "0.00"
                                              << "98,33";
        QTest::newRow("no decimals") << "12"
                                     << "0"
                                     << "12";
        QTest::newRow("percentage") << "0.25"
                                    << "0%"
                                    << "25%";
        // Only the point makes a number. With a comma the value stays text, which shows in the
        // leading zero being kept.
        QTest::newRow("decimal comma stays text") << "098,33"
                                                  << ""
                                                  << "098,33";
        QTest::newRow("text") << "ск ош %ош"
                              << ""
                              << "ск ош %ош";
        // A number format has no effect on text, even on one that begins with a digit.
        QTest::newRow("text with digits") << "1-е место"
                                          << "0.00"
                                          << "1-е место";
        // A blank cell has to stay blank under a number format instead of showing 0,00.
        QTest::newRow("blank") << ""
                               << "0.00"
                               << "";
    }
    void cellTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        // Two steps are checked at once: Value::typed decides between number and text, and
        // sheetCellText then applies the format.
        QCOMPARE(sheetCellText(book::Value::typed(typed.toStdString()), format.toStdString()), shown);
    }

    void generalFormatKeepsTenDigits()
    {
        // One third has no end in decimals, so the general format stops after ten digits; the
        // whole number on the next line gets neither a comma nor padding.
        QCOMPARE(sheetCellText(number(1.0 / 3), ""), QStringLiteral("0,3333333333"));
        QCOMPARE(sheetCellText(number(123456), ""), QStringLiteral("123456"));
    }

    // A formula shows its cached result.
    void formulaShowsItsResult()
    {
        book::Workbook workbook;
        // The second argument is the result stored beside the formula, and value() must hand back
        // that text and not the formula.
        workbook.sheet(1).cell(1, 1).setFormula("=HYPERLINK(\"x\",\"Написать\")", "Написать");
        QCOMPARE(sheetCellText(workbook.sheet(1).value(1, 1), ""), QStringLiteral("Написать"));
    }

    void modelCarriesTheSheetsLook()
    {
        SheetTableModel model;
        model.setWorkbook(standingsFixture());
        // Two header rows and two players make four rows; the thirty columns come from the filler
        // in row 3.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 30);
        QCOMPARE(model.text(2, 3), QStringLiteral("200"));
        QCOMPARE(model.text(2, 4), QStringLiteral("98,33"));
        // The grid text "090,5" has become the number 90.5, and the cell's "0.00" format adds the
        // second decimal.
        QCOMPARE(model.text(3, 4), QStringLiteral("90,50"));
        QCOMPARE(model.text(2, 1), QStringLiteral("1"));
        // Index (0, 3) is sheet cell (1, 4), the "ОЧКИ" header that carries the fill, the colour
        // and the bold font.
        const QModelIndex points = model.index(0, 3);
        QCOMPARE(model.data(points, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0x99));
        QCOMPARE(model.data(points, Qt::ForegroundRole).value<QBrush>().color(), QColor(0xFF, 0, 0));
        QVERIFY(model.data(points, Qt::FontRole).value<QFont>().bold());
        // The merged area took the top-left cell's look.
        QCOMPARE(model.data(model.index(0, 4), Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0x99));
        // A cell without a fill gives an invalid variant, which leaves the background to the view
        // itself.
        QVERIFY(!model.data(model.index(2, 2), Qt::BackgroundRole).isValid());
        // Numbers lean right, texts left, as in the spreadsheet.
        QVERIFY(model.data(model.index(2, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QVERIFY(model.data(model.index(2, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    }

    void viewSpansWidthsAndFrozenParts()
    {
        // The window is shown and waited for because scroll ranges and the visibility of the
        // frozen parts are settled only once it has been laid out. Its 400 pixels are too narrow
        // for thirty columns.
        ResultsView view;
        view.resize(400, 300);
        view.setWorkbook(standingsFixture());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        FrozenTableView* table = view.sheetTable();
        // The spans are the fixture's merges counted from 0: "НИК" covers two rows at (0, 2),
        // "ОЧКИ" two columns at (0, 3), and a player's cell covers just itself.
        QCOMPARE(table->rowSpan(0, 2), 2);
        QCOMPARE(table->columnSpan(0, 3), 2);
        QCOMPARE(table->columnSpan(2, 3), 1);
        QVERIFY(table->columnWidth(2) > 2 * table->columnWidth(5));
        // The header rows and the columns through the nick stay in view.
        QCOMPARE(table->frozenRows(), 2);
        // The three columns are the empty first one, the place and the nick.
        QCOMPARE(table->frozenColumns(), 3);
        // With the table scrolled fully to the right, the nick column can only be seen through a
        // frozen part.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QVERIFY(table->horizontalScrollBar()->value() > 0);
        const QList<QTableView*> parts = table->findChildren<QTableView*>();
        QCOMPARE(parts.size(), 3);
        // The frozen parts line up with the table row for row, column for column.
        for (QTableView* part : parts) {
            for (int r = 0; r < table->model()->rowCount(); ++r)
                QCOMPARE(part->rowHeight(r), table->rowHeight(r));
            for (int c = 0; c < table->model()->columnCount(); ++c)
                QCOMPARE(part->columnWidth(c), table->columnWidth(c));
        }
        // Counts the visible parts that are not scrolled sideways and whose area shows index (2,
        // 2), the first player's nick. At least one must, although the table itself stands at its
        // far right.
        int coveringNick = 0;
        for (QTableView* part : parts)
            if (part->isVisible() && part->visualRect(part->model()->index(2, 2)).intersects(part->rect()) &&
                part->horizontalScrollBar()->value() == 0)
                ++coveringNick;
        QVERIFY(coveringNick >= 1);
    }

    void copiesTheSelectedCells()
    {
        ResultsView view;
        view.setWorkbook(standingsFixture());
        FrozenTableView* table = view.sheetTable();
        // The selection is the rectangle from the first player's place to the second player's
        // average, two rows of four cells.
        QItemSelection cells(table->model()->index(2, 1), table->model()->index(3, 4));
        table->selectionModel()->select(cells, QItemSelectionModel::Select);
        // Cells are parted by tabs and rows by a line break, with none after the last row. The
        // texts are the shown ones, 200 and not 0200.
        QCOMPARE(view.selectedText(), QStringLiteral("1\tБыстрый\t200\t98,33\n2\tМедленный\t150\t90,50"));
        // The key press is sent to the table, so the way from Ctrl+C to the clipboard is covered
        // as well as selectedText().
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), view.selectedText());
    }

    // Without a workbook the results grid is what shows.
    void noWorkbookShowsTheGrid()
    {
        ResultsView view;
        // A null workbook is a valid argument and brings the raw grid to the front; setting a
        // workbook afterwards must switch the current tab to the sheet.
        view.setWorkbook(nullptr);
        const auto* tabs = view.findChild<QTabWidget*>(QStringLiteral("resultsTabs"));
        QCOMPARE(tabs->currentWidget(), view.rawTable());
        view.setWorkbook(standingsFixture());
        QCOMPARE(tabs->currentWidget(), view.sheetTable());
        QCOMPARE(tabs->tabText(tabs->indexOf(view.rawTable())), QStringLiteral("Исходная таблица"));
        // "График" stands between them, off until a run brings a chart.
        QCOMPARE(tabs->tabText(1), QStringLiteral("График"));
        QVERIFY(!tabs->isTabEnabled(1));
    }

    void forumPreview_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain text escaped") << "a < b & c"
                                            << "a &lt; b &amp; c";
        QTest::newRow("bold") << "[b]Ник[/b]"
                              << "<b>Ник</b>";
        QTest::newRow("underline") << "[u]x[/u]"
                                   << "<u>x</u>";
        QTest::newRow("link unquoted") << "[url=http://127.0.0.1:7/t/2]тема[/url]"
                                       << "<a href=\"http://127.0.0.1:7/t/2\">тема</a>";
        // Nested tags become nested elements in the same order. The "&" of the address is written
        // as &amp; inside the href, and the quotes around the tag's value are not part of it.
        QTest::newRow("player as written")
            << "[url=\"http://127.0.0.1/u/1/stats/?a=1&b=2\"][color=\"#FF0000\"][b][u]Ник[/u][/b][/color][/url]"
            << "<a href=\"http://127.0.0.1/u/1/stats/?a=1&amp;b=2\"><span style=\"color:#FF0000\"><b><u>Ник</u></b>"
               "</span></a>";
        QTest::newRow("colour unquoted") << "[color=red]x[/color]"
                                         << "<span style=\"color:red\">x</span>";
        // The preview puts the picture's address as text and makes no img element.
        QTest::newRow("image as its address") << "[img]http://127.0.0.1/blitz1.png[/img]"
                                              << "http://127.0.0.1/blitz1.png";
        // The quote within the address becomes &quot;, as a bare one would end the href attribute
        // too early.
        QTest::newRow("quote in an address") << "[url=\"a\"b\"]x[/url]"
                                             << "<a href=\"a&quot;b\">x</a>";
        // Tags the preview does not know come out unchanged, whether or not they are closed.
        QTest::newRow("unknown tag as it stands") << "[i]x[/i] [s]"
                                                  << "[i]x[/i] [s]";
        QTest::newRow("tags in upper case") << "[B]x[/B]"
                                            << "<b>x</b>";
        // CR LF counts as one line break, so it gives one <br> just as a bare LF does.
        QTest::newRow("lines") << "a\r\nb\nc"
                               << "a<br>b<br>c";
    }
    void forumPreview()
    {
        QFETCH(QString, code);
        QFETCH(QString, html);
        QCOMPARE(forumCodeHtml(code), html);
    }

    void forumPaneShowsCodeAndPreview()
    {
        ResultsView view;
        // The list holds the parts of the code, which the edit shows joined by a line break. The
        // flag decides whether the pane is shown, as the second call with false confirms.
        view.setForumCode({QStringLiteral("[b]Ник[/b]"), QStringLiteral("два")}, true);
        QCOMPARE(view.findChild<QPlainTextEdit*>(QStringLiteral("forumCodeEdit"))->toPlainText(),
                 QStringLiteral("[b]Ник[/b]\nдва"));
        QVERIFY(view.findChild<QPlainTextEdit*>(QStringLiteral("forumCodeEdit"))->isReadOnly());
        // The browser's plain text has lost the [b] tags, so it was given the converted HTML and
        // not the code itself.
        QCOMPARE(view.findChild<QTextBrowser*>(QStringLiteral("forumPreview"))->toPlainText(),
                 QStringLiteral("Ник\nдва"));
        QVERIFY(view.copyForumCodeButton()->parentWidget() == view.findChild<QWidget*>(QStringLiteral("forumPane")));
        view.setForumCode({}, false);
        // isHidden() is asked because the view was not shown: isVisible() would be false here
        // whatever setForumCode did.
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("forumPane"))->isHidden());
    }
};

QTEST_MAIN(TestResultsView)
#include "TestResultsView.moc"
