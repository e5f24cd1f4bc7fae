// How long the window's event loop goes without processing events while a
// Formula-2 season runs and its standings are shown: 40 races of 150
// players, with the profile lookups going to a loopback race website that
// takes 30 ms to answer each. A 5 ms timer on the window's thread records
// the longest gap between its ticks.
//
// usage: tabulon-gui-stalls   (QT_QPA_PLATFORM=offscreen or under xvfb-run)

#include "LoopbackSite.h"
#include "PageGenerator.h"

#include "app/MainWindow.h"
#include "app/PlayerSelectionDialog.h"
#include "gui/WidgetParts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace tabulon;
using tabulon::testing::part;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    const fs::path dir = fs::temp_directory_path() / ("tabulon-gui-stalls-" + std::to_string(::getpid()));
    testing::SeriesPlan plan;
    plan.races = 40;
    plan.rosterSize = 180;
    plan.playersPerRace = 150;
    testing::GenPlayer hostAccount;
    hostAccount.nick = "Формула-2";
    plan.regulars.push_back(hostAccount);
    for (int r = 21; r <= plan.races; ++r)
        plan.noErrorRaces.push_back(r);
    testing::writeSeries(dir / "series", testing::randomSeries(40150, plan));

    testing::LoopbackSite site;
    site.setLatency(30);
    std::ofstream(dir / "Settings.ini") << "[Addresses]\r\nsite=" << site.baseAddress() << "\r\nparallel=6\r\n";

    MainWindow window(dir / "Settings.ini");
    window.services().pickRaceFile = [&](QWidget*, const QString&) {
        return QString::fromStdString((dir / "series" / "1.html").string());
    };
    window.services().message = [](const QString&) {};
    window.services().error = [](const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); };
    window.show();
    part<QTabWidget>(window, "tabs")->setCurrentIndex(1);
    part<QSpinBox>(window, "formula2.normal")->setValue(20);
    part<QSpinBox>(window, "formula2.no-error")->setValue(20);

    // The window is up and drawn (the logo's first frame included) before
    // the measuring starts: what counts is the time the run takes.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    QElapsedTimer clock;
    qint64 last = -1, worst = 0, worstAt = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0 && now - last > worst) {
            worst = now - last;
            worstAt = now;
        }
        last = now;
        // The organiser confirms the selection as soon as it appears.
        if (auto* dialog = qobject_cast<PlayerSelectionDialog*>(QApplication::activeModalWidget()))
            QTimer::singleShot(0, dialog, &QWidget::close);
    });

    QString error;
    // The measuring goes on a little past the run's end: the standings are
    // laid out and drawn then.
    QObject::connect(&window, &MainWindow::runFinished, [&](const QString& e) {
        error = e;
        QTimer::singleShot(300, &app, &QApplication::quit);
    });
    clock.start();
    probe.start(5);
    QTimer::singleShot(0, part<QPushButton>(window, "formula2.run"), &QPushButton::click);
    app.exec();
    const qint64 total = clock.elapsed();

    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("Formula-2 run of 40 races x 150 players through the window: %.2f s, %zu profile requests;\n"
                "longest time the window's event loop went without processing events: %lld ms, ending %lld ms "
                "into the run (budget 100 ms)\n",
                total / 1000.0, site.requestCount(), static_cast<long long>(worst), static_cast<long long>(worstAt));
    if (!error.isEmpty())
        std::fprintf(stderr, "the run ended with an error: %s\n", error.toUtf8().constData());
    return error.isEmpty() && worst <= 100 ? 0 : 1;
}
