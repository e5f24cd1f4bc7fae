// Screenshots of the window program on a display (run it under xvfb-run):
// the start window and each tab, the output settings dialog, the about box, the player selection of a
// Formula-2 run on the example series, and the results of that run and of a
// Pentathlon run; then, as the whole screen with the window manager's
// frames, the update dialog's short state and the donation dialog's first
// opening over a window at the screen's top-left corner (a first start).
//
// Also the addresses dialog from the logo's menu, its question before a
// first run without a site address, the Blitz tab with its forum link, the
// message when no program opens a workbook (the desktop's own opener, with
// no program registered for workbooks), and a second run after an export.
// With TABULON_SCREENSHOT_START_ONLY=1, only the start window as the whole
// screen (for a small screen with a large font). With
// TABULON_SCREENSHOT_STANDINGS=1, only the standings of every competition
// after a run over its example series: the window, the window with the
// table scrolled right to its end, and the forum pane.
//
// usage: gui-screenshots EXAMPLES_DIR OUTPUT_DIR
//        gui-screenshots --grab FILE
// TABULON_FONT_POINT_SIZE=12 in the environment sets the default font's size;
// TABULON_SCREENSHOT_UPDATE_SERVER=URL adds the update dialog's tall state,
// with the version page that server offers.

#include "../gui/WidgetParts.h"
#include "app/Application.h"
#include "app/LogoMenu.h"
#include "app/MainWindow.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/ResultsView.h"
#include "app/SeriesChartView.h"
#include "donate/DonationDialog.h"
#include "registry/Competition.h"
#include "update/UpdateDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <fstream>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace tabulon;
using tabulon::testing::part;

namespace {

QString outDir;

void save(QWidget* w, const char* name)
{
    const QString file = outDir + "/" + name + ".png";
    if (!w->grab().save(file))
        std::fprintf(stderr, "could not write %s\n", file.toUtf8().constData());
    else
        std::printf("%s\n", file.toUtf8().constData());
}

void saveScreen(const char* name)
{
    const QString file = outDir + "/" + name + ".png";
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file))
        std::fprintf(stderr, "could not write %s\n", file.toUtf8().constData());
    else
        std::printf("%s\n", file.toUtf8().constData());
}

// Waits for the event loop to settle, then calls `next`.
void later(int ms, std::function<void()> next)
{
    QTimer::singleShot(ms, std::move(next));
}

void quietServices(MainWindow& w, const QString& raceFile)
{
    w.services().pickRaceFile = [raceFile](QWidget*, const QString&) { return raceFile; };
    w.services().message = [](const QString&) {};
    w.services().error = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
}

// A first start's window (top-left corner) with the update dialog in its
// short state (no server answers) and the donation dialog opened for the
// first time, each photographed as the whole screen.
void dialogsOverAFirstStart(QApplication& app)
{
    static const fs::path settings = fs::temp_directory_path() / "tabulon-screenshots-first.ini";
    std::ofstream(settings) << "[Addresses]\r\nupdate=http://127.0.0.1:9\r\n[Update]\r\nauto=0\r\n";
    auto* first = new MainWindow(settings);
    first->show();
    later(500, [first, &app] {
        QObject::connect(
            part<UpdateDialog>(*first), &UpdateDialog::checkFinished, part<UpdateDialog>(*first),
            [first] {
                later(400, [first] {
                    saveScreen("6-update-short-state-over-a-window-at-the-top");
                    part<UpdateDialog>(*first)->close();
                });
            },
            Qt::SingleShotConnection);
        first->logoMenu().showUpdateDialog();  // modal until closed
        later(600, [first] {
            saveScreen("7-donation-dialog-first-opening");
            part<DonationDialog>(*first)->close();
        });
        first->logoMenu().showDonationDialog();  // modal until closed
        // The tall state: a server (TABULON_SCREENSHOT_UPDATE_SERVER) offers a
        // newer version with its list of changes.
        const QString newer = qEnvironmentVariable("TABULON_SCREENSHOT_UPDATE_SERVER");
        if (!newer.isEmpty()) {
            auto* dialog = part<UpdateDialog>(*first);
            dialog->setUpdateAddress(newer);
            QObject::connect(
                dialog, &UpdateDialog::checkFinished, dialog,
                [dialog] {
                    later(400, [dialog] {
                        saveScreen("6-update-newer-version-over-a-window-at-the-top");
                        dialog->close();
                    });
                },
                Qt::SingleShotConnection);
            first->logoMenu().showUpdateDialog();  // modal until closed
        }
        later(300, [&app] { app.quit(); });
    });
}

}  // namespace

// The example series of each competition and the counts that read it all.
struct ExampleRun {
    const char* competition;
    std::vector<std::pair<const char*, int>> counts;
};

const std::vector<ExampleRun> kExampleRuns = {
    {"big-races", {{"races", 6}}},
    {"formula2", {{"normal", 3}, {"no-error", 2}}},
    {"league", {{"no-error", 2}, {"normal", 3}}},
    {"survival", {{"races", 5}}},
    {"english", {{"short", 2}, {"normal", 1}, {"mini", 3}}},
    {"blitz", {{"races", 5}}},
    {"pentathlon", {{"races", 6}}},
};

// Runs the example series of kExampleRuns[index] and the ones after it,
// photographing each one's standings; quits after the last.
void standingsFrom(QApplication& app, const QString& examples, std::size_t index)
{
    if (index == kExampleRuns.size()) {
        app.quit();
        return;
    }
    const ExampleRun& run = kExampleRuns[index];
    const Competition& competition = *findCompetition(run.competition);
    // Profiles are asked of a closed loopback port: the lookups fail at once.
    static const fs::path settings = fs::temp_directory_path() / "tabulon-screenshots-standings.ini";
    std::ofstream(settings) << "[Addresses]\r\nsite=http://127.0.0.1:9\r\nstats=http://127.0.0.1:9\r\n"
                               "update=http://127.0.0.1:9\r\n[Update]\r\nauto=0\r\n";
    auto* w = new MainWindow(settings);
    quietServices(*w, examples + "/" + run.competition + "/1.html");
    w->services().addressMessage = [](const QString&) { return false; };
    w->show();
    part<QTabWidget>(*w, "tabs")->setCurrentIndex(competition.tab);
    for (const auto& [key, count] : run.counts)
        part<QSpinBox>(*w, (std::string(run.competition) + "." + key).c_str())->setValue(count);
    QObject::connect(w, &MainWindow::runFinished, [&app, examples, index, w](const QString& error) {
        if (!error.isEmpty())
            std::fprintf(stderr, "%s: %s\n", kExampleRuns[index].competition, error.toUtf8().constData());
        later(400, [&app, examples, index, w] {
            const std::string name = std::string("13-standings-") + kExampleRuns[index].competition;
            save(w, name.c_str());
            if (auto* pane = part<QWidget>(*w, "forumPane"); pane->isVisible())
                save(pane, (name + "-forum-pane").c_str());
            auto* table = part<FrozenTableView>(*w, "resultsTable");
            table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
            later(200, [&app, examples, index, w, name] {
                save(w, (name + "-scrolled").c_str());
                // The chart of the series, as the window shows it and as
                // "Сохранить как PNG" writes it.
                auto* chart = part<SeriesChartView>(*w, "seriesChart");
                part<QTabWidget>(*w, "resultsTabs")->setCurrentWidget(chart);
                later(300, [&app, examples, index, w, chart] {
                    const std::string chartName = std::string("14-chart-") + kExampleRuns[index].competition;
                    save(w, chartName.c_str());
                    chart->image().save(outDir + "/" + QString::fromStdString(chartName) + "-saved.png");
                    w->hide();
                    w->deleteLater();
                    standingsFrom(app, examples, index + 1);
                });
            });
        });
    });
    later(300, [w] { w->chooseFirstRace(); });
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    // Windows close and open again in one session here (a restart is a
    // close); the driver ends the program itself.
    QApplication::setQuitOnLastWindowClosed(false);
    if (const int points = qEnvironmentVariableIntValue("TABULON_FONT_POINT_SIZE"); points > 0) {
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    // "--grab FILE": the whole screen as it is now, for scripts that use
    // the window from outside (xdotool).
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--grab"))
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: gui-screenshots EXAMPLES_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString examples = QString::fromLocal8Bit(argv[1]);
    outDir = QString::fromLocal8Bit(argv[2]);
    fs::create_directories(argv[2]);
    const fs::path settings = fs::temp_directory_path() / "tabulon-screenshots.ini";
    fs::remove(settings);

    MainWindow main(settings);
    quietServices(main, examples + "/formula2/1.html");
    main.show();
    if (qEnvironmentVariableIntValue("TABULON_SCREENSHOT_START_ONLY")) {
        later(800, [&] {
            saveScreen("12-start-window-on-the-screen");
            part<QTabWidget>(main, "tabs")->setCurrentIndex(5);
            later(300, [&] {
                saveScreen("12-blitz-tab-on-the-screen");
                app.quit();
            });
        });
        return app.exec();
    }

    if (qEnvironmentVariableIntValue("TABULON_SCREENSHOT_STANDINGS")) {
        main.hide();
        // The player selection is closed as the organiser would.
        auto* closer = new QTimer(&app);
        QObject::connect(closer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->close();
        });
        closer->start(100);
        later(300, [&app, examples] { standingsFrom(app, examples, 0); });
        return app.exec();
    }

    // Any modal dialog that shows up is photographed and closed.
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            const bool addresses = dialog->objectName() == QStringLiteral("addressesDialog");
            const char* name =
                qobject_cast<PlayerSelectionDialog*>(dialog)         ? "3-player-selection"
                : dialog->objectName() == QStringLiteral("AboutBox") ? "8-about-box"
                : qobject_cast<QMessageBox*>(dialog)
                    ? (qobject_cast<QMessageBox*>(dialog)->text().startsWith(QStringLiteral("Не удалось открыть"))
                           ? "10-no-program-opens-the-workbook"
                           : "9-message-without-a-site")
                : addresses && part<QLabel>(*dialog, "questionLabel")->isVisible()
                    ? "9-question-at-a-first-run-without-a-site"
                : addresses ? "9-addresses-dialog"
                            : "2-output-settings";
            save(dialog, name);
            dialog->close();
        }
    });

    later(300, [&] {
        save(&main, "1-start");
        auto* tabs = part<QTabWidget>(main, "tabs");
        part<QLineEdit>(main, "blitz.forum-link")->setText(QStringLiteral("http://127.0.0.1/forum/topic/15"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            save(&main, QStringLiteral("1-tab-%1").arg(i).toUtf8().constData());
        }
        tabs->setCurrentIndex(1);
        part<QSpinBox>(main, "formula2.normal")->setValue(3);
        part<QSpinBox>(main, "formula2.no-error")->setValue(2);
        dialogs.start(300);
        later(50, [&] { main.showOutputSettings(); });
        later(700, [&] { main.logoMenu().showAbout(); });
        later(1000, [&] { main.showAddresses(); });
        later(1700, [&] {
            QObject::connect(&main, &MainWindow::runFinished, [&](const QString&) {
                later(300, [&] {
                    save(&main, "4-formula2-results");
                    // No program for workbooks: the desktop's opener finds
                    // none where nothing is registered.
                    const QString none =
                        QString::fromStdString((fs::temp_directory_path() / "tabulon-no-apps").string());
                    fs::create_directories(none.toStdString());
                    qputenv("XDG_DATA_HOME", none.toUtf8());
                    qputenv("XDG_DATA_DIRS", none.toUtf8());
                    qputenv("BROWSER", "false");
                    part<QToolButton>(main, "openButton")->click();
                });
                later(6000, [&] {
                    save(&main, "10-results-kept-after-nothing-opened");
                    // Saved, opened and restarted: the next start's run opens
                    // its results at their size again.
                    const QString saved =
                        QString::fromStdString((fs::temp_directory_path() / "tabulon-screenshots.xlsx").string());
                    main.services().pickSaveFile = [saved](QWidget*, bool, const QString&) { return saved; };
                    main.services().openFile = [](const QString&, std::function<void(bool)> done) { done(true); };
                    main.services().startAgain = [] { return true; };
                    part<QToolButton>(main, "saveAndOpenButton")->click();
                    auto* second = new MainWindow(settings);
                    quietServices(*second, examples + "/formula2/1.html");
                    second->show();
                    QObject::connect(second, &MainWindow::runFinished, [second](const QString&) {
                        later(300, [second] {
                            save(second, "11-second-run-after-an-export");
                            second->hide();
                        });
                    });
                    later(300, [second] { second->chooseFirstRace(); });
                });
                later(9000, [&] {
                    auto* penta = new MainWindow(settings);
                    quietServices(*penta, examples + "/pentathlon/1.html");
                    penta->show();
                    part<QTabWidget>(*penta, "tabs")->setCurrentIndex(6);
                    QObject::connect(penta, &MainWindow::runFinished, [&, penta](const QString&) {
                        later(300, [&, penta] {
                            save(penta, "5-pentathlon-results");
                            penta->hide();
                            main.hide();
                            dialogs.stop();
                            dialogsOverAFirstStart(app);
                        });
                    });
                    later(200, [penta] { penta->chooseFirstRace(); });
                });
            });
            part<QPushButton>(main, "formula2.run")->click();
        });
    });
    return app.exec();
}
