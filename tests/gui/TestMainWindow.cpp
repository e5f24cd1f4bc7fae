#include "WidgetParts.h"
#include "app/MainWindow.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/ResultsView.h"
#include "app/SheetTableModel.h"
#include "export/Layouts.h"
#include "registry/Competition.h"
#include "settings/IniFile.h"

#include "LoopbackSite.h"
#include "TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

using namespace tabulon;
using tabulon::testing::part;

namespace {

// The window with its desktop answered by the test.
struct Harness {
    testing::TempDir dir;
    std::filesystem::path settings = dir.path() / "Settings.ini";
    QStringList messages, errors, opened;
    int restarts = 0;
    QString raceFile, saveFile, imageFile;
    QStringList folders, proposals;            // what the file dialogs were given
    QStringList folderMessages;                // messages with a button to a folder: text, then folder
    QStringList questions;                     // what the addresses dialog was asked
    std::optional<Addresses> addressesAnswer;  // the dialog's answer: none is "cancelled"
    bool openerTakesFiles = true;              // a program for workbooks is registered
    std::unique_ptr<MainWindow> window;

    explicit Harness(const std::string& ini = {})
    {
        if (!ini.empty())
            dir.write("Settings.ini", ini);
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((dir.path() / "cache").string()));
        reopen();
    }

    // A fresh window over the same settings file, as the restart gives.
    void reopen()
    {
        window = std::make_unique<MainWindow>(settings);
        WindowServices& s = window->services();
        s.pickRaceFile = [this](QWidget*, const QString& folder) {
            folders << folder;
            return raceFile;
        };
        s.pickSaveFile = [this](QWidget*, bool, const QString& proposed) {
            proposals << proposed;
            return saveFile;
        };
        s.pickImageFile = [this](QWidget*, const QString& proposed) {
            proposals << proposed;
            return imageFile;
        };
        s.message = [this](const QString& t) { messages << t; };
        s.error = [this](const QString& t) { errors << t; };
        s.messageWithFolder = [this](const QString& t, const QString& folder) { folderMessages << t << folder; };
        s.addressMessage = [this](const QString& t) {
            messages << t;
            return false;
        };
        s.editAddresses = [this](QWidget*, const Addresses&, const QString& question, int) {
            questions << question;
            return addressesAnswer;
        };
        s.openFile = [this](const QString& p, std::function<void(bool)> done) {
            opened << p;
            done(openerTakesFiles);
        };
        s.startAgain = [this] {
            ++restarts;
            return true;
        };
        window->show();
    }

    IniFile stored() const { return IniFile::load(settings); }

    // Runs the current tab's competition over an example series, closing
    // the player selection as the organiser would.
    QString run(QPushButton* button, const char* series)
    {
        raceFile = QString::fromUtf8(TABULON_EXAMPLES) + "/" + series + "/1.html";
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<PlayerSelectionDialog*>(QApplication::activeModalWidget()))
                dialog->close();
        });
        closer.start(20);
        QSignalSpy finished(window.get(), &MainWindow::runFinished);
        button->click();
        if (!finished.wait(60000))
            return "the run did not finish";
        return finished.at(0).at(0).toString();
    }
};

// Starts Survival over the example series and returns once its profile
// lookups are on their way to `site`.
void startSurvivalLookups(Harness& h, const testing::RawListener& site)
{
    MainWindow& w = *h.window;
    part<QTabWidget>(w, "tabs")->setCurrentIndex(3);
    part<QSpinBox>(w, "survival.races")->setValue(5);
    h.raceFile = QString::fromUtf8(TABULON_EXAMPLES) + "/survival/1.html";
    part<QPushButton>(w, "survival.run")->click();
    QTRY_VERIFY_WITH_TIMEOUT(site.connectionCount() > 0, 15000);
    QTRY_VERIFY(part<QPushButton>(w, "cancelLookupsButton")->isVisible());
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutSettings()
    {
        Harness h;
        MainWindow& w = *h.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tabulon"));
        QCOMPARE(part<QTabWidget>(w, "tabs")->currentIndex(), 0);
        QCOMPARE(part<QSpinBox>(w, "big-races.races")->value(), 7);
        QVERIFY(part<QAction>(w, "autoUpdateAction")->isChecked());
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(w.height(), w.smallHeight());
        QVERIFY(w.width() >= 448);
        QVERIFY(w.log().value(0).startsWith(QStringLiteral("Запуск программы версия ")));
        const QStringList captions = {"Большие гонки",  "Формула-2",         "Лига Маньяков", "Гонки на выживание",
                                      "English Xpress", "Blitz / No Limits", "Пентатлон"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(part<QTabWidget>(w, "tabs")->tabText(i), captions[i]);
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 part<QProgressBar>(w, "progressBar"), part<QToolButton>(w, "openButton"),
                 part<QToolButton>(w, "backButton"), part<QToolButton>(w, "saveAndOpenButton"),
                 part<QLabel>(w, "forumLinkLabel"), part<QLineEdit>(w, "forumLinkEdit"),
                 part<QTableView>(w, "resultsTable"), part<QPushButton>(w, "english.settings")})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(part<QToolButton>(w, "openButton")->toolTip(),
                 QStringLiteral("Открыть книгу в программе для таблиц, не сохраняя её"));
        QCOMPARE(part<QToolButton>(w, "saveAndOpenButton")->toolTip(), QStringLiteral("Сохранить результат в файл"));
        QCOMPARE(part<QSpinBox>(w, "blitz.race-number")->minimum(), 10);
        // The automatic update check is due once, two seconds after start.
        QVERIFY(part<QTimer>(w, "updateCheckTimer")->isActive() && part<QTimer>(w, "updateCheckTimer")->isSingleShot());
        QCOMPARE(part<QTimer>(w, "updateCheckTimer")->interval(), 2000);
        QCOMPARE(part<QSpinBox>(w, "survival.races")->maximum(), 20);
    }

    // Tab walks a tab's row as it reads, then the support link, and comes
    // back to the tab bar; nothing else of the window is in the way.
    void tabChainOfTheStartState()
    {
        Harness h;
        MainWindow& w = *h.window;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tabs = part<QTabWidget>(w, "tabs");
        QCOMPARE(testing::tabChain(tabs), (QStringList{"tabBar", "big-races.races", "big-races.run", "supportLink"}));
        tabs->setCurrentIndex(1);
        QCOMPARE(testing::tabChain(tabs), (QStringList{"tabBar", "formula2.normal", "formula2.no-error",
                                                       "formula2.settings", "formula2.run", "supportLink"}));
        tabs->setCurrentIndex(5);
        QCOMPARE(testing::tabChain(tabs), (QStringList{"tabBar", "blitz.races", "blitz.race-number", "blitz.forum-link",
                                                       "blitz.run", "supportLink"}));
    }

    void menuOnTheLogoArea()
    {
        Harness h;
        MainWindow& w = *h.window;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                          part<QWidget>(w, "logoCorner")->mapToGlobal(QPointF(5, 5)), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(part<QWidget>(w, "logoCorner"), &press);
        QVERIFY(part<QMenu>(w, "logoMenu")->isVisible());
        QCOMPARE(part<QAction>(w, "updateAction")->text(), QStringLiteral("Обновление..."));
        QCOMPARE(part<QAction>(w, "aboutAction")->text(), QStringLiteral("О программе..."));
        QCOMPARE(part<QAction>(w, "addressesAction")->text(), QStringLiteral("Адреса сайтов..."));
        part<QMenu>(w, "logoMenu")->close();
        QVERIFY(!part<QMenu>(w, "logoMenu")->isVisible());
        // The keyboard opens it too.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(part<QMenu>(w, "logoMenu")->isVisible());
        part<QMenu>(w, "logoMenu")->close();
        part<QAction>(w, "autoUpdateAction")->trigger();
        QVERIFY(!part<QAction>(w, "autoUpdateAction")->isChecked());
        w.close();
        QCOMPARE(h.stored().readBool("Update", "auto", true), false);
    }

    void tabChangeLoadsOutputSettings()
    {
        Harness h("[F2]\r\nspeed=365\r\n5=0\r\n[Liga]\r\nspeed=360\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(part<OutputSettingsDialog>(w)->currentSettings().speedLimit, std::string("365"));
        QVERIFY(!part<OutputSettingsDialog>(w)->currentSettings().columns[4]);
        part<QTabWidget>(w, "tabs")->setCurrentIndex(2);
        QCOMPARE(part<OutputSettingsDialog>(w)->currentSettings().speedLimit, std::string("360"));
        QVERIFY(part<OutputSettingsDialog>(w)->currentSettings().columns[4]);
    }

    void closingWritesTheActiveTab()
    {
        Harness h("[BG]\r\nzaezdov=9\r\n");
        MainWindow& w = *h.window;
        QCOMPARE(part<QSpinBox>(w, "big-races.races")->value(), 9);
        part<QTabWidget>(w, "tabs")->setCurrentIndex(5);
        part<QSpinBox>(w, "blitz.races")->setValue(7);
        part<QSpinBox>(w, "blitz.race-number")->setValue(33);
        w.close();
        const IniFile ini = h.stored();
        QCOMPARE(ini.readInteger("Settings", "r", -1), 5);
        QCOMPARE(ini.readString("Blitz", "zaezdov", ""), std::string("7"));
        QCOMPARE(ini.readString("Blitz", "nomer", ""), std::string("33"));
        QCOMPARE(ini.readString("BG", "zaezdov", ""), std::string("9"));
        QCOMPARE(ini.readInteger("Position", "H", 0), 542);  // the small window stands for "never enlarged"
    }

    // [Liga] keeps the no-error races (the first part) under "obych" and the
    // normal ones under "bezosh"; fields, run and file must agree on it.
    void leagueCountsUnderTheirKeys()
    {
        Harness h("[Settings]\r\nr=2\r\n[Liga]\r\nobych=3\r\nbezosh=2\r\n");
        MainWindow& w = *h.window;
        QCOMPARE(part<QSpinBox>(w, "league.no-error")->value(), 3);
        QCOMPARE(part<QSpinBox>(w, "league.normal")->value(), 2);
        QCOMPARE(h.run(part<QPushButton>(w, "league.run"), "league"), QString());

        // The grid the window's run left is the one of B = 3, O = 2.
        auto rows = [](const Grid& grid) {
            std::vector<std::vector<std::string>> all;
            for (int r = 0; r < grid.rowCount(); ++r)
                all.push_back(testing::row(grid, r));
            return all;
        };
        auto gridOf = [](int noError, int normal) {
            RunInput input;
            input.firstRaceFile = std::filesystem::path(TABULON_EXAMPLES) / "league" / "1.html";
            input.counts = {{"no-error", std::to_string(noError)}, {"normal", std::to_string(normal)}};
            testing::RecordingHost host;
            RunState state;
            competitionOfTab(kTabLeague)->run(input, host, state);
            return state.results;
        };
        const auto expected = rows(gridOf(3, 2));
        QVERIFY(expected != rows(gridOf(2, 3)));
        QVERIFY(rows(w.runState()->results) == expected);

        part<QToolButton>(w, "backButton")->click();  // "Назад" writes the settings
        const IniFile ini = h.stored();
        QCOMPARE(ini.readString("Liga", "obych", ""), std::string("3"));
        QCOMPARE(ini.readString("Liga", "bezosh", ""), std::string("2"));
        QCOMPARE(ini.readString("Liga", "zaezdov", ""), std::string("5"));
    }

    void leagueFieldsWrittenUnderTheirKeys()
    {
        Harness h("[Settings]\r\nr=2\r\n[Liga]\r\nobych=3\r\nbezosh=9\r\n");
        MainWindow& w = *h.window;
        QCOMPARE(part<QSpinBox>(w, "league.no-error")->value(), 3);
        QCOMPARE(part<QSpinBox>(w, "league.normal")->value(), 9);
        part<QSpinBox>(w, "league.no-error")->setValue(4);
        w.close();
        const IniFile ini = h.stored();
        QCOMPARE(ini.readString("Liga", "obych", ""), std::string("4"));
        QCOMPARE(ini.readString("Liga", "bezosh", ""), std::string("9"));
    }

    // The points competitions' counts are up-down fields like the others,
    // loaded from the file whenever their tab is chosen.
    void partCountsAreUpDownFieldsLoadedOnTabChange()
    {
        Harness h("[F2]\r\nobych=250\r\nbezosh=-4\r\n[English]\r\nobych=8\r\nbezosh=шесть\r\n");
        MainWindow& w = *h.window;
        for (QSpinBox* box : {part<QSpinBox>(w, "formula2.normal"), part<QSpinBox>(w, "formula2.no-error"),
                              part<QSpinBox>(w, "league.no-error"), part<QSpinBox>(w, "league.normal"),
                              part<QSpinBox>(w, "english.short"), part<QSpinBox>(w, "english.normal"),
                              part<QSpinBox>(w, "english.mini")}) {
            QCOMPARE(box->minimum(), 0);
            QCOMPARE(box->maximum(), 100);
        }
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(part<QSpinBox>(w, "formula2.normal")->value(), 100);  // out of range: the nearer end
        QCOMPARE(part<QSpinBox>(w, "formula2.no-error")->value(), 0);
        QVERIFY(h.errors.isEmpty());

        part<QTabWidget>(w, "tabs")->setCurrentIndex(4);
        QCOMPARE(part<QSpinBox>(w, "english.short")->value(), 8);
        QCOMPARE(part<QSpinBox>(w, "english.normal")->value(),
                 5);  // no number: the default, and one message naming the key
        QCOMPARE(part<QSpinBox>(w, "english.mini")->value(), 5);
        QTRY_COMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("[English] bezosh")));

        // Written meanwhile (as the output settings dialog or another
        // instance may): the next switch to the tab shows it.
        IniFile ini = h.stored();
        ini.writeString("F2", "obych", "7");
        QVERIFY(ini.save(h.settings));
        part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(part<QSpinBox>(w, "formula2.normal")->value(), 7);
        part<QTabWidget>(w, "tabs")->setCurrentIndex(4);
        QCOMPARE(h.errors.size(), 1);  // told once
    }

    // A field emptied while typing is named before anything else happens;
    // the tabs stay, and nothing empty reaches the settings file.
    void countThatIsNoNumberIsToldBeforeTheRun()
    {
        Harness h("[Settings]\r\nr=1\r\n[F2]\r\nzaezdov=9\r\nobych=4\r\nbezosh=5\r\n");
        MainWindow& w = *h.window;
        int asked = 0;
        w.services().pickRaceFile = [&](QWidget*, const QString&) {
            ++asked;
            return QString();
        };
        part<QSpinBox>(w, "formula2.no-error")->findChild<QLineEdit*>()->setText(QString());
        w.chooseFirstRace();
        QCOMPARE(asked, 0);
        QCOMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("\"безошибочных\"")));
        QVERIFY(part<QTabWidget>(w, "tabs")->isVisible());
        QVERIFY(!part<QToolButton>(w, "backButton")->isVisible());
        QVERIFY(!w.running());
        w.close();
        const IniFile ini = h.stored();
        QCOMPARE(ini.readString("F2", "zaezdov", ""), std::string("9"));
        QCOMPARE(ini.readString("F2", "obych", ""), std::string("4"));
        QCOMPARE(ini.readString("F2", "bezosh", ""), std::string("5"));
    }

    // A settings file that is there but cannot be read (here a folder in its
    // place) is named once; the window goes on with the defaults and leaves
    // the file as it is.
    void unreadableSettingsFileToldOnce()
    {
        testing::TempDir dir;
        const auto settings = dir.path() / "Settings.ini";
        std::filesystem::create_directory(settings);
        MainWindow w(settings);
        QStringList errors;
        w.services().error = [&](const QString& t) { errors << t; };
        w.show();
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(QString::fromStdString(settings.string())));
        QCOMPARE(part<QSpinBox>(w, "big-races.races")->value(), 7);
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(part<QSpinBox>(w, "formula2.normal")->value(), 6);
        w.close();
        QCoreApplication::processEvents();
        QCOMPARE(errors.size(), 1);
        QVERIFY(std::filesystem::is_directory(settings));
    }

    void windowKeepsItsLimits()
    {
        Harness h;
        MainWindow& w = *h.window;
        w.setFixedSize(300, w.height());
        QCOMPARE(w.width(), 448);
    }

    void enterClicksTheTabsRunButton()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(3);
        int asked = 0;
        w.services().pickRaceFile = [&](QWidget*, const QString&) {
            ++asked;
            return QString();  // cancelled: nothing else happens
        };
        QTest::keyClick(part<QSpinBox>(w, "survival.races"), Qt::Key_Return);
        QCOMPARE(asked, 1);
        QVERIFY(part<QTabWidget>(w, "tabs")->isVisible());
        QVERIFY(!w.log().join('\n').contains(QStringLiteral("Выбран режим")));
    }

    // A run that read no race has no forum code: the copy button is off.
    // Counts that add up to no race are told before the file dialog; a run
    // that reads no player leaves no code to copy.
    void nothingToCopyAfterARunOfNoRace()
    {
        Harness h("[Addresses]\r\nsite=http://127.0.0.1:9\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        part<QSpinBox>(w, "formula2.normal")->setValue(0);
        part<QSpinBox>(w, "formula2.no-error")->setValue(0);
        part<QPushButton>(w, "formula2.run")->click();
        QCOMPARE(h.messages, QStringList{QStringLiteral("Количество заездов равно нулю: читать нечего.")});
        QVERIFY(h.folders.isEmpty());
        QVERIFY(!w.running() && part<QTabWidget>(w, "tabs")->isVisible());

        part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        part<QSpinBox>(w, "big-races.races")->setValue(1);
        h.raceFile = QString::fromStdString((h.dir.path() / "1.html").string());  // not there
        QSignalSpy finished(&w, &MainWindow::runFinished);
        part<QPushButton>(w, "big-races.run")->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(h.messages.value(1), QStringLiteral("Выбрано 1 заездов, но файлов только 0!\n"
                                                     "Не найден файл заезда: 1.html."));
        auto* copy = part<QPushButton>(w, "copyForumCodeButton");
        QVERIFY(copy->isVisible());
        QVERIFY(!copy->isEnabled());
        QVERIFY(part<QLabel>(w, "copyStatusLabel")->text().isEmpty());
    }

    void pentathlonRunAndExports()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(6);
        part<QSpinBox>(w, "pentathlon.races")->setValue(6);
        QCOMPARE(h.run(part<QPushButton>(w, "pentathlon.run"), "pentathlon"), QString());
        QVERIFY(part<QTableView>(w, "resultsTable")->isVisible());
        QVERIFY(part<QTableView>(w, "resultsTable")->model()->rowCount() > 10);
        QVERIFY(!part<QPushButton>(w, "copyForumCodeButton")->isVisible());  // the table has no forum code
        QVERIFY(w.resultsShown());
        QVERIFY(part<QToolButton>(w, "openButton")->isVisible() &&
                part<QToolButton>(w, "saveAndOpenButton")->isVisible());
        QVERIFY(w.height() >= 193);
        QVERIFY(!part<QTabWidget>(w, "tabs")->isVisible());
        QVERIFY(w.log().contains(QStringLiteral("Выбран режим Пентатлон")));

        // "Открыть" only says to save; no restart.
        part<QToolButton>(w, "openButton")->click();
        QCOMPARE(h.messages.value(0), QStringLiteral("Воспользуйтесь кнопкой \"Сохранить и открыть\""));
        QCOMPARE(h.restarts, 0);

        // A cancelled save dialog changes nothing.
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QCOMPARE(h.restarts, 0);

        // A pipe picked in the save dialog is refused before anything is
        // written; the exports stay at hand.
        const auto pipe = h.dir.path() / "pipe.csv";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        h.saveFile = QString::fromStdString(pipe.string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QCOMPARE(h.errors,
                 QStringList{QStringLiteral("Не удалось сохранить файл %1: это не обычный файл").arg(h.saveFile)});
        QVERIFY(std::filesystem::is_fifo(pipe));
        QVERIFY(part<QToolButton>(w, "saveAndOpenButton")->isVisible());
        QCOMPARE(h.restarts, 0);

        h.saveFile = QString::fromStdString((h.dir.path() / "table.csv").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QVERIFY(std::filesystem::exists(h.dir.path() / "table.csv"));
        QCOMPARE(h.restarts, 1);
        QVERIFY(h.opened.isEmpty());  // the table is not opened
        QVERIFY(!w.isVisible());
    }

    // After a run the table is the workbook's first sheet as the export
    // builds it: no sort padding, the race numbers in the headers, the
    // header rows and the columns through the nick kept in view; the forum
    // pane holds the code.
    void formula2StandingsAreTheWorkbooksFirstSheet()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        part<QSpinBox>(w, "formula2.normal")->setValue(3);
        part<QSpinBox>(w, "formula2.no-error")->setValue(2);
        QCOMPARE(h.run(part<QPushButton>(w, "formula2.run"), "formula2"), QString());
        auto* table = part<FrozenTableView>(w, "resultsTable");
        const auto book = competitionOfTab(kTabFormula2)->buildWorkbook(*w.runState(), RunInput{});
        const book::Sheet& sheet = book->sheet(1);
        QCOMPARE(table->model()->rowCount(), sheet.lastRow());
        const QRegularExpression padded(QStringLiteral("^0\\d"));
        bool rawPadded = false;
        for (int r = 0; r < w.runState()->results.rowCount(); ++r)
            for (int c = 0; c < w.runState()->results.colCount(); ++c)
                rawPadded =
                    rawPadded || padded.match(QString::fromStdString(w.runState()->results.cell(c, r))).hasMatch();
        QVERIFY(rawPadded);  // the grid holds sort padding the sheet does not show
        for (int r = 0; r < std::min(sheet.lastRow(), 8); ++r)
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                const QString shown = table->model()->index(r, c).data().toString();
                QCOMPARE(shown, sheetCellText(sheet.value(r + 1, c + 1), sheet.style(r + 1, c + 1).numberFormat));
                QVERIFY2(!padded.match(shown).hasMatch(), qPrintable(shown));
            }
        QCOMPARE(sheet.value(2, 3).text, std::string("НИК"));
        QCOMPARE(table->frozenColumns(), 3);
        QCOMPARE(table->frozenRows(), 3);
        QCOMPARE(table->rowSpan(1, 2), 2);
        const QStringList code = w.forumCodeLines();
        QVERIFY(!code.isEmpty());
        QCOMPARE(part<QPlainTextEdit>(w, "forumCodeEdit")->toPlainText(), code.join('\n'));
        QVERIFY(part<QTextBrowser>(w, "forumPreview")->isVisible());
    }

    void formula2RunWithSelectionAndWorkbook()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        part<QSpinBox>(w, "formula2.normal")->setValue(3);
        part<QSpinBox>(w, "formula2.no-error")->setValue(2);
        QCOMPARE(h.run(part<QPushButton>(w, "formula2.run"), "formula2"), QString());
        QCOMPARE(w.partsTotal(1), QStringLiteral("5"));
        QVERIFY(w.runState()->results.rowCount() > 5);
        // The standings are the workbook's first sheet, the window grown for them.
        auto* table = part<QTableView>(w, "resultsTable");
        QVERIFY(table->isVisible());
        const auto book = competitionOfTab(kTabFormula2)->buildWorkbook(*w.runState(), RunInput{});
        const book::Sheet& sheet = book->sheet(1);
        QCOMPARE(table->model()->rowCount(), sheet.lastRow());
        QVERIFY(w.height() > w.smallHeight());
        // Ctrl+C in the table copies the selected cells as tab-separated lines.
        table->setFocus();
        table->selectionModel()->select(QItemSelection(table->model()->index(1, 1), table->model()->index(5, 4)),
                                        QItemSelectionModel::Select);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QStringList selected = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(selected.size(), 5);
        for (int r = 0; r < 5; ++r) {
            const QStringList cells = selected[r].split('\t');
            QCOMPARE(cells.size(), 4);
            for (int c = 0; c < 4; ++c)
                QCOMPARE(cells[c], sheetCellText(sheet.value(r + 2, c + 2), sheet.style(r + 2, c + 2).numberFormat));
        }
        // The grid as the run left it is on the second tab; Ctrl+C there
        // copies all of it.
        auto* raw = part<QTableView>(w, "rawResultsTable");
        part<QTabWidget>(w, "resultsTabs")->setCurrentWidget(raw);
        QCOMPARE(raw->model()->rowCount(), w.runState()->results.rowCount());
        raw->setFocus();
        QTest::keyClick(raw, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.size(), raw->model()->rowCount());
        const QStringList first = lines[0].split('\t');
        QCOMPARE(first.size(), raw->model()->columnCount());
        for (int c = 0; c < raw->model()->columnCount(); ++c)
            QCOMPARE(first[c], QString::fromStdString(w.runState()->results.cell(c, 0)));
        // The forum code as the workbook's column holds it, one line each.
        part<QPushButton>(w, "copyForumCodeButton")->click();
        const auto codes = formula2ForumCode(*w.runState(), RunInput{});
        QVERIFY(!codes.empty());
        QStringList expectedCode;
        for (const std::string& code : codes)
            expectedCode << QString::fromStdString(code);
        QCOMPARE(QGuiApplication::clipboard()->text(), expectedCode.join('\n'));
        // Enabled, since there is code to copy; the copy is told.
        QVERIFY(part<QPushButton>(w, "copyForumCodeButton")->isEnabled());
        QVERIFY(part<QLabel>(w, "copyStatusLabel")
                    ->text()
                    .startsWith(QStringLiteral("Код для форума скопирован: %1 стро").arg(codes.size())));
        QVERIFY(part<QToolButton>(w, "saveAndOpenButton")->isVisible());

        // The chart's picture: a file that cannot be written is told by
        // name and the results stay; then it is written as PNG.
        const QString series = QFileInfo(h.raceFile).absolutePath();
        const QString proposedStem =
            QDir(series).filePath(QStringLiteral("Формула-2 ") + QDate::currentDate().toString(Qt::ISODate));
        h.imageFile = QString::fromStdString((h.dir.path() / "no-such-folder" / "f2.png").string());
        part<QPushButton>(w, "saveChartButton")->click();
        QCOMPARE(h.errors.size(), 1);
        QVERIFY2(h.errors[0].startsWith(QStringLiteral("Не удалось сохранить график в файл ") +
                                        QDir::toNativeSeparators(h.imageFile)),
                 qPrintable(h.errors[0]));
        h.errors.clear();
        h.imageFile = QString::fromStdString((h.dir.path() / "f2.png").string());
        part<QPushButton>(w, "saveChartButton")->click();
        QVERIFY(h.errors.isEmpty());
        QCOMPARE(QImage(h.imageFile).format() != QImage::Format_Invalid, true);
        QCOMPARE(h.proposals,
                 (QStringList{proposedStem + QStringLiteral(".png"), proposedStem + QStringLiteral(".png")}));
        h.proposals.clear();
        QVERIFY(w.resultsShown());

        h.saveFile = QString::fromStdString((h.dir.path() / "f2.xlsx").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QVERIFY(h.errors.isEmpty());
        QVERIFY(std::filesystem::exists(h.dir.path() / "f2.xlsx"));
        QCOMPARE(h.opened, QStringList{h.saveFile});
        QCOMPARE(h.restarts, 1);
        QVERIFY(w.log().contains(QStringLiteral("Закончили сохранять в эксель")));

        // The open dialog started in the working folder, as nothing was read
        // before; the save dialog proposed the caption and the day in the
        // series' folder, which the next start's open dialog begins in.
        QCOMPARE(h.folders, QStringList{QString()});
        QCOMPARE(h.proposals, QStringList{QDir(series).filePath(QStringLiteral("Формула-2 ") +
                                                                QDate::currentDate().toString(Qt::ISODate) +
                                                                QStringLiteral(".xlsx"))});
        QCOMPARE(QString::fromStdString(h.stored().readString("Files", "series", "")), series);
        h.window = std::make_unique<MainWindow>(h.settings);
        h.window->services().pickRaceFile = [&](QWidget*, const QString& folder) {
            h.folders << folder;
            return QString();
        };
        part<QTabWidget>(*h.window, "tabs")->setCurrentIndex(6);
        part<QPushButton>(*h.window, "pentathlon.run")->click();
        QCOMPARE(h.folders.value(1), series);
    }

    void runErrorKeepsTheWindowUsable()
    {
        Harness h("[F2]\r\nspeed=быстро\r\nobych=3\r\nbezosh=2\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        const QString error = h.run(part<QPushButton>(w, "formula2.run"), "formula2");
        QVERIFY(!error.isEmpty());
        QCOMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("быстро")));
        QVERIFY(part<QToolButton>(w, "backButton")->isVisible());
        part<QToolButton>(w, "backButton")->click();
        QCOMPARE(h.restarts, 1);
    }

    // Against a site that accepts and never answers, each request would
    // wait out its 30 s; "Отменить" ends the lookups at once and the run
    // finishes with the players not loaded.
    void cancellingLookupsFinishesTheRun()
    {
        testing::RawListener silent(testing::RawListener::Mode::NeverAnswer);
        Harness h("[Addresses]\r\nsite=" + silent.baseAddress() + "\r\n");
        MainWindow& w = *h.window;
        auto* cancel = part<QPushButton>(w, "cancelLookupsButton");
        QVERIFY(!cancel->isVisible());
        QCOMPARE(cancel->text(), QStringLiteral("Отменить"));
        QSignalSpy finished(&w, &MainWindow::runFinished);
        startSurvivalLookups(h, silent);
        QVERIFY(cancel->isVisible());
        cancel->click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QVERIFY(!cancel->isVisible());
        QVERIFY(w.resultsShown());
        const QStringList told = w.log().filter(QStringLiteral("Загрузка профилей отменена"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Загрузка профилей отменена: не загружено (\\d+) из \\1\\.$"))
                     .match(told[0])
                     .hasMatch(),
                 qPrintable(told[0]));
        QVERIFY(h.messages.isEmpty());
    }

    void blitzExportCounter()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(5);
        part<QSpinBox>(w, "blitz.races")->setValue(5);
        QCOMPARE(h.run(part<QPushButton>(w, "blitz.run"), "blitz"), QString());
        QVERIFY(part<QTableView>(w, "resultsTable")->isVisible());
        // While the results are shown the window keeps 193 pixels at least.
        w.setFixedSize(w.width(), 150);
        QCOMPARE(w.height(), 193);

        part<QToolButton>(w, "openButton")->click();
        QCOMPARE(h.opened.size(), 1);
        QVERIFY(h.opened[0].endsWith(".xlsx"));
        QVERIFY(h.opened[0].contains("cache"));
        QVERIFY(part<QLabel>(w, "forumLinkLabel")->isVisible() && part<QLineEdit>(w, "forumLinkEdit")->isVisible());
        QCOMPARE(h.restarts, 0);
        QCOMPARE(w.blitzExportCounter(), 2);

        part<QLineEdit>(w, "forumLinkEdit")->setText("https://forum.example/t/5");
        h.saveFile = QString::fromStdString((h.dir.path() / "blitz.xlsx").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QVERIFY(std::filesystem::exists(h.dir.path() / "blitz.xlsx"));
        QCOMPARE(h.restarts, 1);
    }

    // A fresh install has no site address: the run asks for it first, and
    // the answer is kept and used by the links of the exports and the code.
    void addressesAskedBeforeARunAndAnExport()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        part<QSpinBox>(w, "big-races.races")->setValue(6);
        h.addressesAnswer = Addresses{"http://127.0.0.1:9", "", "", ""};
        QCOMPARE(h.run(part<QPushButton>(w, "big-races.run"), "big-races"), QString());
        QCOMPARE(h.questions.size(), 1);
        QVERIFY(h.questions[0].startsWith(QStringLiteral("Адрес сайта гонок не задан")));
        QCOMPARE(QString::fromStdString(h.stored().readString("Addresses", "site", "")),
                 QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(QString::fromStdString(w.addresses().site), QStringLiteral("http://127.0.0.1:9"));
        const QStringList code = w.forumCodeLines();
        QVERIFY(!code.isEmpty());
        for (const QString& line : code)
            QVERIFY2(line.startsWith(QStringLiteral("[url=\"http://127.0.0.1:9/profile/")), qPrintable(line));
        // Set now: the export asks nothing more.
        h.saveFile = QString::fromStdString((h.dir.path() / "big.xlsx").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QCOMPARE(h.questions.size(), 1);
        QCOMPARE(h.restarts, 1);
    }

    // Cancelling the question goes on as before, and the export asks again;
    // Blitz also wants the statistics site for its prize images. Pentathlon
    // links nowhere and asks nothing.
    void cancelledQuestionGoesOn()
    {
        Harness h;
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(5);
        part<QSpinBox>(w, "blitz.races")->setValue(5);
        QCOMPARE(h.run(part<QPushButton>(w, "blitz.run"), "blitz"), QString());
        QCOMPARE(h.questions.size(), 1);
        QVERIFY(h.questions[0].contains(QStringLiteral("Адрес сайта гонок не задан")));
        QVERIFY(h.questions[0].contains(QStringLiteral("Адрес сайта статистики не задан")));
        QVERIFY(w.resultsShown());
        part<QToolButton>(w, "openButton")->click();
        QCOMPARE(h.questions.size(), 2);
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.stored().readString("Addresses", "site", "none"), std::string("none"));

        // Set after the run, the addresses go into the forum pane (Blitz's
        // prize images come from the statistics site) and the copy at once.
        const auto copyTold = [&w] {
            part<QPushButton>(w, "copyForumCodeButton")->click();
            return part<QLabel>(w, "copyStatusLabel")->text();
        };
        QVERIFY(copyTold().endsWith(QStringLiteral(" (ссылки без адреса сайта)")));
        h.addressesAnswer = Addresses{"http://127.0.0.1:9", "http://127.0.0.1:10", "", ""};
        w.showAddresses();
        const QString code = part<QPlainTextEdit>(w, "forumCodeEdit")->toPlainText();
        QVERIFY2(code.contains(QStringLiteral("[img]http://127.0.0.1:10/")), qPrintable(code));
        QVERIFY(!copyTold().contains(QStringLiteral("без адреса")));
        QCOMPARE(QGuiApplication::clipboard()->text(), w.forumCodeLines().join(QLatin1Char('\n')));

        Harness p;
        part<QTabWidget>(*p.window, "tabs")->setCurrentIndex(6);
        part<QSpinBox>(*p.window, "pentathlon.races")->setValue(2);
        QCOMPARE(p.run(part<QPushButton>(*p.window, "pentathlon.run"), "pentathlon"), QString());
        QVERIFY(p.questions.isEmpty());
    }

    // No program takes the workbook: the organiser is told where it is, the
    // results stay, and a later export that opens goes on to the restart.
    void workbookNobodyOpensKeepsTheResults()
    {
        Harness h("[Addresses]\r\nsite=http://127.0.0.1:9\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        part<QSpinBox>(w, "big-races.races")->setValue(6);
        QCOMPARE(h.run(part<QPushButton>(w, "big-races.run"), "big-races"), QString());
        const QString caption = w.windowTitle();
        h.openerTakesFiles = false;
        part<QToolButton>(w, "openButton")->click();
        // The export's progress texts in the caption are gone again.
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.folderMessages.size(), 2);
        QVERIFY(h.folderMessages[0].contains(h.opened[0]));
        QVERIFY(h.folderMessages[0].startsWith(QStringLiteral("Не удалось открыть книгу")));
        QCOMPARE(h.folderMessages[1], QFileInfo(h.opened[0]).absolutePath());
        QCOMPARE(h.restarts, 0);
        QVERIFY(w.isVisible() && w.resultsShown());
        QVERIFY(part<QTableView>(w, "resultsTable")->isVisible());
        QVERIFY(part<QToolButton>(w, "saveAndOpenButton")->isVisible());
        QVERIFY(w.height() > w.smallHeight());

        h.openerTakesFiles = true;
        h.saveFile = QString::fromStdString((h.dir.path() / "big.xlsx").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QVERIFY(std::filesystem::exists(h.dir.path() / "big.xlsx"));
        QCOMPARE(h.restarts, 1);
    }

    // The results open at the size last given to them, whatever the export
    // left the window at; never at a height of a few rows.
    void resultsOpenAtTheirOwnSize()
    {
        Harness h("[Position]\r\nH=185\r\n[Addresses]\r\nsite=http://127.0.0.1:9\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        part<QSpinBox>(w, "big-races.races")->setValue(6);
        QCOMPARE(h.run(part<QPushButton>(w, "big-races.run"), "big-races"), QString());
        QVERIFY2(w.height() >= w.smallHeight() + 12 * 16, qPrintable(QString::number(w.height())));
        w.resize(640, 520);
        h.saveFile = QString::fromStdString((h.dir.path() / "big.xlsx").string());
        part<QToolButton>(w, "saveAndOpenButton")->click();
        QCOMPARE(h.restarts, 1);
        QCOMPARE(h.stored().readInteger("Position", "ResultsW", 0), 640);
        QCOMPARE(h.stored().readInteger("Position", "ResultsH", 0), 520);
        QCOMPARE(h.stored().readInteger("Position", "H", 0), 542);  // the compact window stands for "never enlarged"

        h.reopen();
        MainWindow& next = *h.window;
        part<QSpinBox>(next, "big-races.races")->setValue(6);
        QCOMPARE(h.run(part<QPushButton>(next, "big-races.run"), "big-races"), QString());
        QCOMPARE(next.size(), QSize(640, 520));
    }

    // The Blitz forum link is typed on the tab and kept with its counts;
    // the run and the first export use it, the results stay for the
    // second, which takes the field again.
    void blitzForumLinkOnItsTab()
    {
        Harness h("[Blitz]\r\nforum=http://127.0.0.1:7/t/1\r\n[Addresses]\r\nsite=http://127.0.0.1:9\r\n"
                  "stats=http://127.0.0.1:8\r\n");
        MainWindow& w = *h.window;
        part<QTabWidget>(w, "tabs")->setCurrentIndex(5);
        auto* link = part<QLineEdit>(w, "blitz.forum-link");
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), QStringLiteral("http://127.0.0.1:7/t/1"));
        link->setText(QStringLiteral("http://127.0.0.1:7/t/2"));
        part<QSpinBox>(w, "blitz.races")->setValue(5);
        QCOMPARE(h.run(part<QPushButton>(w, "blitz.run"), "blitz"), QString());
        QCOMPARE(w.runState()->forumLink, std::string("http://127.0.0.1:7/t/2"));
        QVERIFY2(w.height() >= w.smallHeight() + 12 * 16, qPrintable(QString::number(w.height())));
        QVERIFY(w.forumCodeLines().join('\n').contains(QStringLiteral("[url=http://127.0.0.1:7/t/2]")));

        part<QToolButton>(w, "openButton")->click();
        QCOMPARE(h.restarts, 0);
        QVERIFY(part<QTableView>(w, "resultsTable")->isVisible());
        QVERIFY(part<QPushButton>(w, "copyForumCodeButton")->isVisible());
        QCOMPARE(part<QLineEdit>(w, "forumLinkEdit")->text(), QStringLiteral("http://127.0.0.1:7/t/2"));
        QVERIFY(w.height() >= w.smallHeight() + 12 * 16);
        QVERIFY(h.questions.isEmpty());
        w.close();
        QCOMPARE(h.stored().readString("Blitz", "forum", ""), std::string("http://127.0.0.1:7/t/2"));
    }

    // The start window fits the screen's available area (the test screen is
    // narrower than every tab's caption) and, fixed, cannot be maximised;
    // the results' window can.
    void startWindowFitsTheScreen()
    {
        Harness h("[Addresses]\r\nsite=http://127.0.0.1:9\r\n");
        MainWindow& w = *h.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = w.screen()->availableGeometry();
        QTRY_VERIFY(w.frameGeometry().width() <= area.width());
        QVERIFY(area.contains(w.frameGeometry()));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        part<QSpinBox>(w, "big-races.races")->setValue(2);
        QCOMPARE(h.run(part<QPushButton>(w, "big-races.run"), "big-races"), QString());
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // Closing the window while profiles are looked up ends the program: the
    // event loop returns as it does when the window closes at rest, and at
    // once, not when the silent site's requests time out (those would take
    // the run many seconds).
    void closingDuringLookupsEndsTheProgram()
    {
        testing::RawListener silent(testing::RawListener::Mode::NeverAnswer);
        Harness h("[Addresses]\r\nsite=" + silent.baseAddress() + "\r\n");
        MainWindow& w = *h.window;
        startSurvivalLookups(h, silent);
        QTimer::singleShot(0, &w, &QWidget::close);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(15000);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(elapsed.elapsed() < 1000, QByteArray::number(elapsed.elapsed()) + " ms");
        QVERIFY(!w.running());
        QVERIFY(!w.isVisible());
        QVERIFY(h.messages.isEmpty());
        QVERIFY(std::filesystem::exists(h.settings));
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
