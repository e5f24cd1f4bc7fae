/*
 * Starts the desktop program: sets up the application, opens the main window on its settings file
 * and returns the event loop's exit status.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/Memory.h"
#include "registry/Competition.h"
#include "settings/SettingsLocation.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv)
{
    tabulon::keepFreedMemory();
    QApplication app(argc, argv);
    const bool russianQt = tabulon::setUpApplication(app);
    // What "Открыть" left in the cache folder on earlier days.
    tabulon::removeStaleOpenFiles();

    // The folder is known only once the application object exists; UTF-16 carries Cyrillic folder
    // names over intact.
    const std::filesystem::path appDir(QCoreApplication::applicationDirPath().toStdU16String());
    tabulon::MainWindow window(tabulon::settingsFilePath(appDir));
    if (!russianQt)
        window.appendLog(QStringLiteral("Переводы Qt на русский язык не установлены"));
    window.show();
    return app.exec();
}
