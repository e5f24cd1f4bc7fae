// The run's host in the window: message lines that belong together reach the
// organiser in one box, whether the run calls from the window's thread or
// from its own.

#include "app/GuiHost.h"
#include "app/RunView.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

using tabulon::GuiHost;

namespace {

// A window that only keeps the boxes it was asked to show.
class BoxesView : public tabulon::RunView {
public:
    // Gets one entry for each showMessage call, in call order, so comparing the whole list checks
    // the number of boxes as well as their text.
    QStringList boxes;

    void appendLog(const QString&) override {}
    void showMessage(const QString& text) override { boxes << text; }
    void setCaption(const QString&) override {}
    void showProgress(int) override {}
    void setProgress(int) override {}
    void hideProgress() override {}
    void setLookupsRunning(bool) override {}
    void hideTabs() override {}
    void showResultsGrid() override {}
    void fitGrid(const tabulon::Grid&) override {}
    void showResults() override {}
    void hideExportButtons() override {}
    void selectPlayers(tabulon::PlayerSelection&) override {}
};

}  // namespace

class TestGuiHost : public QObject {
    Q_OBJECT
private slots:
    void messageLinesMakeOneBox()
    {
        // Each row holds the lines passed in one messageLines call and the boxes expected from it:
        // the lines joined by a line feed, with none after the last, so a single line comes out
        // unchanged.
        const struct {
            const char* what;
            std::vector<std::string> lines;
            QStringList boxes;
        } cases[] = {
            {"a missing file",
             {"Выбрано 4 заездов, но файлов только 2!", "Не найден файл заезда: 3.html."},
             {QStringLiteral("Выбрано 4 заездов, но файлов только 2!\nНе найден файл заезда: 3.html.")}},
            {"one that is no regular file",
             {"Выбрано 4 заездов, но файлов только 2!", "Не найден файл заезда: 3.html.", "3.html — не обычный файл"},
             {QStringLiteral("Выбрано 4 заездов, но файлов только 2!\nНе найден файл заезда: 3.html.\n"
                             "3.html — не обычный файл")}},
            {"a single line", {"Не найден файл заезда: 1.htm."}, {QStringLiteral("Не найден файл заезда: 1.htm.")}},
        };
        for (const auto& c : cases) {
            for (const bool fromRunThread : {false, true}) {
                BoxesView view;
                // Lives in the test's own thread, so anything queued to it runs only when that
                // thread processes events.
                QObject context;
                GuiHost host(view, context, std::string(), 1);
                if (fromRunThread) {
                    // The lambda borrows host and the row by reference; both stay alive because
                    // the wait below comes before the end of the loop body.
                    std::unique_ptr<QThread> run(QThread::create([&] { host.messageLines(c.lines); }));
                    run->start();
                    // Keeps processing events while it polls. A plain wait() would block this
                    // thread, and a box handed over to it from the run's thread could not be
                    // shown.
                    QTRY_VERIFY(run->isFinished());
                } else {
                    host.messageLines(c.lines);
                }
                QVERIFY2(view.boxes == c.boxes, c.what);
            }
        }
    }
};

// Creates the application object in the main thread, which thereby becomes the window's thread for
// these cases.
QTEST_MAIN(TestGuiHost)
#include "TestGuiHost.moc"
