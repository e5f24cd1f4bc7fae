#include "app/MainWindow.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "settings/IniFile.h"

#include "TestHelpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace tabulon;

namespace {

// The window with its desktop answered by the test.
struct Harness {
    testing::TempDir dir;
    std::filesystem::path settings = dir.path() / "Settings.ini";
    QStringList messages, errors, opened;
    int restarts = 0;
    QString raceFile, saveFile;
    std::unique_ptr<MainWindow> window;

    explicit Harness(const std::string& ini = {})
    {
        if (!ini.empty())
            dir.write("Settings.ini", ini);
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((dir.path() / "cache").string()));
        window = std::make_unique<MainWindow>(settings);
        WindowServices& s = window->services();
        s.pickRaceFile = [this](QWidget*) { return raceFile; };
        s.pickSaveFile = [this](QWidget*, bool) { return saveFile; };
        s.message = [this](const QString& t) { messages << t; };
        s.error = [this](const QString& t) { errors << t; };
        s.openFile = [this](const QString& p) {
            opened << p;
            return true;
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

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutSettings()
    {
        Harness h;
        MainWindow& w = *h.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tabulon"));
        QCOMPARE(w.tabs->currentIndex(), 0);
        QCOMPARE(w.bigRacesField->value(), 7);
        QVERIFY(w.autoUpdateAction->isChecked());
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(w.height(), w.smallHeight());
        QVERIFY(w.width() >= 448);
        QVERIFY(w.log().value(0).startsWith(QStringLiteral("Запуск программы версия ")));
        const QStringList captions = {"Большие гонки", "Формула-2", "Лига Маньяков", "Гонки на выживание",
                                      "English Xpress", "Blitz / No Limits", "Пентатлон"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(w.tabs->tabText(i), captions[i]);
        for (QWidget* hidden : std::initializer_list<QWidget*>{w.progressBar, w.openButton, w.backButton, w.saveAndOpenButton,
                                                               w.forumLinkLabel, w.forumLinkEdit, w.resultsTable, w.englishSettingsButton})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(w.openButton->toolTip(), QStringLiteral("Открыть в Microsoft Excel"));
        QCOMPARE(w.saveAndOpenButton->toolTip(), QStringLiteral("Сохранить результат в файл"));
        QCOMPARE(w.blitzNumberField->minimum(), 10);
        // The automatic update check is due once, two seconds after start.
        QVERIFY(w.updateCheckTimer->isActive() && w.updateCheckTimer->isSingleShot());
        QCOMPARE(w.updateCheckTimer->interval(), 2000);
        QCOMPARE(w.survivalField->maximum(), 20);
    }

    void menuOnTheLogoArea()
    {
        Harness h;
        MainWindow& w = *h.window;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w.logoCorner->mapToGlobal(QPointF(5, 5)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w.logoCorner, &press);
        QVERIFY(w.logoMenu->isVisible());
        QCOMPARE(w.updateAction->text(), QStringLiteral("Обновление..."));
        QCOMPARE(w.aboutAction->text(), QStringLiteral("О программе..."));
        w.logoMenu->close();
        w.autoUpdateAction->trigger();
        QVERIFY(!w.autoUpdateAction->isChecked());
        w.close();
        QCOMPARE(h.stored().readBool("Update", "auto", true), false);
    }

    void tabChangeLoadsOutputSettings()
    {
        Harness h("[F2]\r\nspeed=365\r\n5=0\r\n[Liga]\r\nspeed=360\r\n");
        MainWindow& w = *h.window;
        w.tabs->setCurrentIndex(1);
        QCOMPARE(w.outputSettingsDialog->currentSettings().speedLimit, std::string("365"));
        QVERIFY(!w.outputSettingsDialog->currentSettings().columns[4]);
        w.tabs->setCurrentIndex(2);
        QCOMPARE(w.outputSettingsDialog->currentSettings().speedLimit, std::string("360"));
        QVERIFY(w.outputSettingsDialog->currentSettings().columns[4]);
    }

    void closingWritesTheActiveTab()
    {
        Harness h("[BG]\r\nzaezdov=9\r\n");
        MainWindow& w = *h.window;
        QCOMPARE(w.bigRacesField->value(), 9);
        w.tabs->setCurrentIndex(5);
        w.blitzField->setValue(7);
        w.blitzNumberField->setValue(33);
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
        QCOMPARE(w.leagueNoErrorField->value(), 3);
        QCOMPARE(w.leagueNormalField->value(), 2);
        QCOMPARE(h.run(w.leagueRunButton, "league"), QString());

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
            return state.grid1;
        };
        const auto expected = rows(gridOf(3, 2));
        QVERIFY(expected != rows(gridOf(2, 3)));
        QVERIFY(rows(w.runState()->grid1) == expected);

        w.backButton->click();  // "Назад" writes the settings
        const IniFile ini = h.stored();
        QCOMPARE(ini.readString("Liga", "obych", ""), std::string("3"));
        QCOMPARE(ini.readString("Liga", "bezosh", ""), std::string("2"));
        QCOMPARE(ini.readString("Liga", "zaezdov", ""), std::string("5"));
    }

    void leagueFieldsWrittenUnderTheirKeys()
    {
        Harness h("[Settings]\r\nr=2\r\n[Liga]\r\nobych=3\r\nbezosh=9\r\n");
        MainWindow& w = *h.window;
        QCOMPARE(w.leagueNoErrorField->value(), 3);
        QCOMPARE(w.leagueNormalField->value(), 9);
        w.leagueNoErrorField->setValue(4);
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
        for (QSpinBox* box : {w.formula2NormalField, w.formula2NoErrorField, w.leagueNoErrorField, w.leagueNormalField, w.englishShortField, w.englishNormalField, w.englishMiniField}) {
            QCOMPARE(box->minimum(), 0);
            QCOMPARE(box->maximum(), 100);
        }
        w.tabs->setCurrentIndex(1);
        QCOMPARE(w.formula2NormalField->value(), 100);  // out of range: the nearer end
        QCOMPARE(w.formula2NoErrorField->value(), 0);
        QVERIFY(h.errors.isEmpty());

        w.tabs->setCurrentIndex(4);
        QCOMPARE(w.englishShortField->value(), 8);
        QCOMPARE(w.englishNormalField->value(), 5);  // no number: the default, and one message naming the key
        QCOMPARE(w.englishMiniField->value(), 5);
        QTRY_COMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("[English] bezosh")));

        // Written meanwhile (as the output settings dialog or another
        // instance may): the next switch to the tab shows it.
        IniFile ini = h.stored();
        ini.writeString("F2", "obych", "7");
        QVERIFY(ini.save(h.settings));
        w.tabs->setCurrentIndex(0);
        w.tabs->setCurrentIndex(1);
        QCOMPARE(w.formula2NormalField->value(), 7);
        w.tabs->setCurrentIndex(4);
        QCOMPARE(h.errors.size(), 1);  // told once
    }

    // A field emptied while typing is named before anything else happens;
    // the tabs stay, and nothing empty reaches the settings file.
    void countThatIsNoNumberIsToldBeforeTheRun()
    {
        Harness h("[Settings]\r\nr=1\r\n[F2]\r\nzaezdov=9\r\nobych=4\r\nbezosh=5\r\n");
        MainWindow& w = *h.window;
        int asked = 0;
        w.services().pickRaceFile = [&](QWidget*) {
            ++asked;
            return QString();
        };
        w.formula2NoErrorField->findChild<QLineEdit*>()->setText(QString());
        w.startFormula2();
        QCOMPARE(asked, 0);
        QCOMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("\"безошибочных\"")));
        QVERIFY(w.tabs->isVisible());
        QVERIFY(!w.backButton->isVisible());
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
        QCOMPARE(w.bigRacesField->value(), 7);
        w.tabs->setCurrentIndex(1);
        QCOMPARE(w.formula2NormalField->value(), 6);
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
        w.tabs->setCurrentIndex(3);
        int asked = 0;
        w.services().pickRaceFile = [&](QWidget*) {
            ++asked;
            return QString();  // cancelled: nothing else happens
        };
        QTest::keyClick(w.survivalField, Qt::Key_Return);
        QCOMPARE(asked, 1);
        QVERIFY(w.tabs->isVisible());
        QVERIFY(!w.log().join('\n').contains(QStringLiteral("Выбран режим")));
    }

    void pentathlonRunAndExports()
    {
        Harness h;
        MainWindow& w = *h.window;
        w.tabs->setCurrentIndex(6);
        w.pentathlonField->setValue(6);
        QCOMPARE(h.run(w.pentathlonRunButton, "pentathlon"), QString());
        QVERIFY(w.resultsTable->isVisible());
        QVERIFY(w.resultsTable->rowCount() > 10);
        QVERIFY(w.resultsShown());
        QVERIFY(w.openButton->isVisible() && w.saveAndOpenButton->isVisible());
        QVERIFY(w.height() >= 193);
        QVERIFY(!w.tabs->isVisible());
        QVERIFY(w.log().contains(QStringLiteral("Выбран режим Пентатлон")));

        // "Открыть" only says to save; no restart.
        w.openButton->click();
        QCOMPARE(h.messages.value(0), QStringLiteral("Воспользуйтесь кнопкой \"Сохранить и открыть\""));
        QCOMPARE(h.restarts, 0);

        // A cancelled save dialog changes nothing.
        w.saveAndOpenButton->click();
        QCOMPARE(h.restarts, 0);

        h.saveFile = QString::fromStdString((h.dir.path() / "table.csv").string());
        w.saveAndOpenButton->click();
        QVERIFY(std::filesystem::exists(h.dir.path() / "table.csv"));
        QCOMPARE(h.restarts, 1);
        QVERIFY(h.opened.isEmpty());  // the table is not opened
        QVERIFY(!w.isVisible());
    }

    void formula2RunWithSelectionAndWorkbook()
    {
        Harness h;
        MainWindow& w = *h.window;
        w.tabs->setCurrentIndex(1);
        w.formula2NormalField->setValue(3);
        w.formula2NoErrorField->setValue(2);
        QCOMPARE(h.run(w.formula2RunButton, "formula2"), QString());
        QCOMPARE(w.partsTotal(1), QStringLiteral("5"));
        QVERIFY(w.runState()->grid1.rowCount() > 5);
        QVERIFY(!w.resultsTable->isVisible());  // the export presents these results
        QVERIFY(w.saveAndOpenButton->isVisible());

        h.saveFile = QString::fromStdString((h.dir.path() / "f2.xlsx").string());
        w.saveAndOpenButton->click();
        QVERIFY(h.errors.isEmpty());
        QVERIFY(std::filesystem::exists(h.dir.path() / "f2.xlsx"));
        QCOMPARE(h.opened, QStringList{h.saveFile});
        QCOMPARE(h.restarts, 1);
        QVERIFY(w.log().contains(QStringLiteral("Закончили сохранять в эксель")));
    }

    void runErrorKeepsTheWindowUsable()
    {
        Harness h("[F2]\r\nspeed=быстро\r\nobych=3\r\nbezosh=2\r\n");
        MainWindow& w = *h.window;
        w.tabs->setCurrentIndex(1);
        const QString error = h.run(w.formula2RunButton, "formula2");
        QVERIFY(!error.isEmpty());
        QCOMPARE(h.errors.size(), 1);
        QVERIFY(h.errors[0].contains(QStringLiteral("быстро")));
        QVERIFY(w.backButton->isVisible());
        w.backButton->click();
        QCOMPARE(h.restarts, 1);
    }

    void blitzExportCounter()
    {
        Harness h;
        MainWindow& w = *h.window;
        w.tabs->setCurrentIndex(5);
        w.blitzField->setValue(5);
        QCOMPARE(h.run(w.blitzRunButton, "blitz"), QString());
        QVERIFY(w.resultsTable->isVisible());
        // While the results are shown the window keeps 193 pixels at least.
        w.setFixedSize(w.width(), 150);
        QCOMPARE(w.height(), 193);

        w.openButton->click();
        QCOMPARE(h.opened.size(), 1);
        QVERIFY(h.opened[0].endsWith(".xlsx"));
        QVERIFY(h.opened[0].contains("cache"));
        QVERIFY(w.forumLinkLabel->isVisible() && w.forumLinkEdit->isVisible());
        QCOMPARE(h.restarts, 0);
        QCOMPARE(w.blitzExportCounter(), 2);

        w.forumLinkEdit->setText("https://forum.example/t/5");
        h.saveFile = QString::fromStdString((h.dir.path() / "blitz.xlsx").string());
        w.saveAndOpenButton->click();
        QVERIFY(std::filesystem::exists(h.dir.path() / "blitz.xlsx"));
        QCOMPARE(h.restarts, 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
