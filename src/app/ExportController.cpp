/*
 * Writes the results of the run last given to setRun and reports the outcome by signals.
 * exportResults settles the path, from the save dialog or freshOpenPath, and writes the file; a
 * workbook then goes to openFile, whose callback enters finish, while a table goes to finish
 * directly. The four run pointers are borrowed and must stay valid while they are set.
 */
#include "app/ExportController.h"

#include "app/SiteAddresses.h"
#include "app/WindowServices.h"
#include "common/FileIo.h"
#include "registry/Competition.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <filesystem>

namespace tabulon {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ExportController::ExportController(WindowServices& services, SiteAddresses& addresses, QWidget* window)
    : QObject(window), services_(services), addresses_(addresses), window_(window)
{
}

void ExportController::setRun(const Competition* competition, const RunState* state, RunInput* input, RunHost* host)
{
    competition_ = competition;
    state_ = state;
    input_ = input;
    host_ = host;
}

void ExportController::exportResults(bool save, const QString& proposed, const QString& typedLink)
{
    if (!competition_ || !state_ || !input_ || !host_ || exporting_)
        return;
    const bool table = competition_->exportKind == ExportKind::Table;
    if (!table)
        addresses_.askForMissing(*competition_);
    QString target;
    // A cancelled dialog or a refused target returns before exporting_ is set, so listeners get
    // neither started() nor ended().
    if (save) {
        target = services_.pickSaveFile(window_, table, proposed);
        if (target.isEmpty())
            return;
        // A device, a pipe or a folder is never replaced by a file.
        const std::filesystem::path picked(target.toStdU16String());
        if (const std::string reason = nonRegularTargetReason(picked); !reason.empty()) {
            services_.error(fromUtf8(saveFailureMessage(picked, reason)));
            return;
        }
    } else if (table) {
        // ended() comes here without a started() before it, so a listener can't count on the two
        // arriving in pairs.
        emit ended(Outcome::TableNotOpened);
        services_.message(QString::fromUtf8(kPentathlonOpenMessage));
        return;
    }

    // The results stay on screen until the outcome is known: the restart
    // follows only a file that a program took.
    exporting_ = true;
    emit started();
    const std::filesystem::path path =
        save ? std::filesystem::path(target.toStdU16String()) : freshOpenPath(competition_->name);
    ExportResult result;
    if (competition_->asksForumLink) {
        const std::string link = blitzCounter_.forumLink(state_->forumLink, typedLink.toStdString());
        result = saveBlitzWorkbook(*state_, *input_, link, *host_, path);
    } else {
        result = competition_->save(*state_, *input_, *host_, path);
    }
    if (!result.ok) {
        exporting_ = false;
        emit ended(Outcome::Failed);
        services_.error(fromUtf8(result.error));
        return;
    }

    const QString written = fromUtf8(pathText(path));
    if (table) {
        finish(written, true);
        return;
    }
    // The callback may run after this object is gone; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<ExportController> self(this);
    services_.openFile(written, [self, written](bool opened) {
        if (self)
            self->finish(written, opened);
    });
}

void ExportController::finish(const QString& written, bool opened)
{
    exporting_ = false;
    // completed() is also reached for a workbook that was written but not opened, while a failed
    // save returns before it. competition_ is read again here, so it must still be set when the
    // callback comes.
    const bool restartNow = competition_->asksForumLink ? blitzCounter_.completed() : true;
    if (!opened) {
        // The results are kept, so that they can be saved somewhere else.
        emit ended(Outcome::NotOpened);
        // One arg call fills both places, so a percent sign and digit within the path aren't taken
        // for a place marker.
        services_.messageWithFolder(
            QStringLiteral("Не удалось открыть книгу: не найдена программа, которая открывает файлы %1.\n"
                           "Книга записана в файл %2\n"
                           "Результаты остаются в окне: их можно сохранить в другое место кнопкой "
                           "«Сохранить и открыть».")
                .arg(QStringLiteral(".") + QFileInfo(written).suffix(), written),
            QFileInfo(written).absolutePath());
        return;
    }
    emit ended(restartNow ? Outcome::Done : Outcome::SecondToCome);
}

}  // namespace tabulon
