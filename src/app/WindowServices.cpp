#include "app/WindowServices.h"

#include "app/AddressesDialog.h"
#include "export/Exports.h"
#include "widgets/Placement.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tabulon {

namespace {

// How long an opener that has not ended yet is waited for.
constexpr int kOpenerPatienceMs = 4000;

const char* const kRaceFileFilter = "Веб-страница (*.htm *.html)";
const char* const kTableFilter = "Таблица, разделённая точкой с запятой (*.csv)";

// The desktop's opener for the file's type. Its outcome is waited for
// without holding the window: a failure exit means no program took the
// file; one still running after a few seconds has handed the file to a
// program that keeps it open. The opener is never killed: it outlives the
// window when the program restarts.
void openWithDesktop(const QString& path, std::function<void(bool opened)> done)
{
    auto* opener = new QProcess;
    auto told = std::make_shared<bool>(false);
    auto tell = [told, done](bool opened) {
        if (!*told) {
            *told = true;
            done(opened);
        }
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            tell(false);
            opener->deleteLater();
        }
    });
    QTimer::singleShot(kOpenerPatienceMs, opener, [tell] { tell(true); });
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), {path});
}

}  // namespace

WindowServices WindowServices::desktop(QWidget* window)
{
    WindowServices s;
    s.pickRaceFile = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, QString::fromUtf8(kRaceFileFilter));
    };
    s.pickSaveFile = [](QWidget* parent, bool table, const QString& proposed) {
        QFileDialog dialog(parent);
        // In the series' folder, under a name of the competition and the day.
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The Pentathlon table is text, not a workbook.
        dialog.setNameFilter(QString::fromUtf8(table ? kTableFilter : kSaveDialogFilter));
        dialog.setDefaultSuffix(QString::fromUtf8(table ? "csv" : kSaveDialogExtension));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    s.pickImageFile = [](QWidget* parent, const QString& proposed) {
        QFileDialog dialog(parent);
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Картинка PNG (*.png)"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    s.message = [window](const QString& text) { QMessageBox::information(window, QStringLiteral("Tabulon"), text); };
    s.error = [window](const QString& text) { QMessageBox::critical(window, QStringLiteral("Tabulon"), text); };
    s.messageWithFolder = [window](const QString& text, const QString& folder) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tabulon"), text, QMessageBox::Ok, window);
        QPushButton* openFolder = box.addButton(QStringLiteral("Открыть папку"), QMessageBox::ActionRole);
        openFolder->setObjectName(QStringLiteral("openFolderButton"));
        box.setEscapeButton(QMessageBox::Ok);  // Esc and the title bar's close answer "OK"
        box.exec();
        if (box.clickedButton() == openFolder)
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    s.addressMessage = [window](const QString& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tabulon"), text, QMessageBox::Ok, window);
        QPushButton* addresses = box.addButton(QStringLiteral("Адреса сайтов..."), QMessageBox::ActionRole);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == addresses;
    };
    s.openFile = &openWithDesktop;
    s.editAddresses = [](QWidget* parent, const Addresses& current, const QString& question,
                         int missing) -> std::optional<Addresses> {
        AddressesDialog dialog(parent);
        dialog.setAddresses(current);
        dialog.setQuestion(question, static_cast<AddressesDialog::Field>(missing));
        dialog.adjustSize();
        placement::centreOn(&dialog, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.addresses();
    };
    s.startAgain = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    return s;
}

}  // namespace tabulon
