#include "app/Application.h"

#include "app/VersionInfo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace tabulon {

bool setUpApplication(QApplication& app)
{
    // QApplication takes the user's locale for the C library as well; the
    // number texts (decimal commas, the shortest forms written to the grids)
    // are read and written by C functions that must keep the C notation.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tabulon"));
    // No display name: Qt would append it to every window title, and each
    // title is exactly the window's own.
    QApplication::setWindowIcon(applicationIcon());

    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

}  // namespace tabulon
