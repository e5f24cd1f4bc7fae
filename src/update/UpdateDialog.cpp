#include "update/UpdateDialog.h"

#include "app/VersionInfo.h"
#include "update/Downloader.h"
#include "update/UpdateCheck.h"
#include "widgets/Placement.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace tabulon {

namespace {

constexpr int kClientWidth = 319;
constexpr int kFullHeight = 257;
constexpr int kShortHeight = 100;

// Where the status line and "OK" sit normally, and after a failed download,
// when the reason needs the room the list of changes had.
constexpr QRect kStatusRect{4, 34, 311, 36};
constexpr QRect kStatusRectTall{4, 34, 311, 182};
constexpr QRect kOkRect{122, 72, 75, 24};
constexpr QRect kOkRectLow{122, 222, 75, 24};

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

QFont styled(const QFont& base, int pointSize, bool bold, bool underline = false)
{
    QFont f = base;
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

QStringList toStringList(const std::vector<std::string>& lines)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines)
        list << QString::fromStdString(line);
    return list;
}

}  // namespace

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent), version_(GetFileVersionString())
{
    setWindowTitle(QStringLiteral("Проверка обновлений..."));
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    setAutoFillBackground(true);

    currentVersionCaption = new QLabel(QStringLiteral("Текущая версия программы:"), this);
    currentVersionCaption->setObjectName(QStringLiteral("currentVersionCaption"));
    currentVersionCaption->setFont(styled(font(), 12, true));
    currentVersionCaption->move(8, 8);
    currentVersionCaption->adjustSize();

    currentVersionLabel = new QLabel(this);
    currentVersionLabel->setObjectName(QStringLiteral("currentVersionLabel"));
    currentVersionLabel->setFont(styled(font(), 12, true));
    setTextColour(currentVersionLabel, Qt::red);
    {
        const int x = currentVersionCaption->x() + currentVersionCaption->width() + 6;
        currentVersionLabel->setGeometry(x, 8, std::max(40, kClientWidth - 4 - x), currentVersionCaption->height());
    }

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setFont(styled(font(), 10, true, true));
    setTextColour(statusLabel, QColor(0, 255, 0));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(true);
    statusLabel->setGeometry(kStatusRect);

    changesCaption = new QLabel(QStringLiteral("Список изменений:"), this);
    changesCaption->setObjectName(QStringLiteral("changesCaption"));
    changesCaption->setFont(styled(font(), 0, true));
    changesCaption->setAlignment(Qt::AlignCenter);
    changesCaption->setGeometry(4, 74, 311, 16);

    changesList = new QListWidget(this);
    changesList->setObjectName(QStringLiteral("changesList"));
    changesList->setGeometry(8, 92, 303, 124);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(8, 120, 303, 20);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->hide();

    downloadButton = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    downloadButton->setFlat(true);
    downloadButton->setFont(styled(font(), 0, true, true));
    downloadButton->setAutoDefault(false);
    downloadButton->setCursor(Qt::PointingHandCursor);
    downloadButton->setGeometry(50, 222, 219, 26);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    okButton->setGeometry(kOkRect);
    okButton->hide();

    saveDialog = new QFileDialog(this);
    saveDialog->setObjectName(QStringLiteral("saveDialog"));
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog->setFileMode(QFileDialog::AnyFile);
    saveDialog->setDefaultSuffix(QStringLiteral("exe"));
    saveDialog->selectFile(QStringLiteral("Tabulon.exe"));
    picker_ = [this](QWidget*) {
        return saveDialog->exec() == QDialog::Accepted ? saveDialog->selectedFiles().value(0) : QString();
    };

    // Runs from creation on, so the status line blinks whenever the dialog
    // is shown, until a download ends.
    blinkTimer = new QTimer(this);
    blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    blinkTimer->setInterval(500);
    connect(blinkTimer, &QTimer::timeout, this, &UpdateDialog::blink);
    blinkTimer->start();

    connect(downloadButton, &QPushButton::clicked, this, &UpdateDialog::download);
    connect(okButton, &QPushButton::clicked, this, &UpdateDialog::closeDialog);

    setClientHeight(kFullHeight);
}

UpdateDialog::~UpdateDialog()
{
    // A download still running is cancelled (its temporary file goes) and
    // waited for; its queued reports die with this dialog.
    delete downloader_.data();
}

void UpdateDialog::setUpdateAddress(const QString& base)
{
    base_ = base;
}

void UpdateDialog::setCurrentVersion(const QString& version)
{
    version_ = version;
    currentVersionLabel->setText(version_);
}

void UpdateDialog::setSaveFilePicker(SaveFilePicker picker)
{
    picker_ = std::move(picker);
}

bool UpdateDialog::downloading() const
{
    // Set when the worker starts, cleared when its completion arrives.
    return !downloadFileName_.isEmpty();
}

void UpdateDialog::setClientHeight(int height)
{
    setFixedSize(kClientWidth, height);
    // Centred on the main window again at its new height, and kept on the
    // screen: the short state of a dialog over a window at the top of the
    // screen must not lose its title bar above it.
    if (isVisible())
        placement::centreOn(this, parentWidget());
}

void UpdateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window system merely shows it again (restored from
    // minimised): only an opening runs a check.
    if (!event->spontaneous()) {
        placement::centreOn(this, parentWidget());
        onShown();
    }
}

void UpdateDialog::onShown()
{
    currentVersionLabel->setText(version_);
    check();
}

void UpdateDialog::check()
{
    progressBar->hide();
    changesList->hide();
    changesCaption->hide();
    downloadButton->hide();
    // While the request runs the line stays empty rather than showing an
    // earlier opening's result.
    statusLabel->clear();
    statusLabel->setGeometry(kStatusRect);
    statusLabel->setAlignment(Qt::AlignCenter);
    okButton->setGeometry(kOkRect);

    // Replacing the request cancels an earlier one still running; its
    // result is never shown.
    check_ = std::make_unique<update::VersionPageRequest>();
    connect(check_.get(), &update::VersionPageRequest::finished, this, &UpdateDialog::showCheckResult);
    check_->start(base_.toStdString());
}

void UpdateDialog::showCheckResult(const update::VersionPageFetch& result)
{
    if (!result.page) {
        statusLabel->setText(text(kServerUnavailableText));
        setClientHeight(kShortHeight);
        okButton->show();
        emit checkFinished();
        return;
    }

    const update::VersionPage& page = *result.page;
    versionLines_ = toStringList(page.lines);
    if (update::isNewVersion(page, version_.toStdString())) {
        setClientHeight(kFullHeight);
        statusLabel->setText(text(kNewVersionText) + QString::fromStdString(page.published()));
        okButton->hide();
        // The version and the unused second line leave the buffer; the rest
        // is the list of changes.
        const QStringList changes = toStringList(page.changes());
        versionLines_ = changes;
        changesList->clear();
        changesList->addItems(changes);
        changesList->show();
        changesCaption->show();
        downloadButton->show();
    } else {
        setClientHeight(kShortHeight);
        okButton->show();
        statusLabel->setText(text(kLatestVersionText));
    }
    emit checkFinished();
}

void UpdateDialog::download()
{
    // One worker at a time.
    if (downloading())
        return;
    const QString fileName = picker_ ? picker_(this) : QString();
    if (fileName.isEmpty())
        return;

    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->show();
    statusLabel->setText(text(kWaitForDownloadText));
    currentVersionCaption->hide();
    currentVersionLabel->hide();
    changesCaption->hide();
    changesList->hide();
    downloadButton->hide();

    downloadFileName_ = fileName;
    auto* worker = new Downloader(QString::fromStdString(update::programFileAddress(base_.toStdString())), fileName);
    // Queued: the worker never touches a control; its reports run here.
    connect(worker, &Downloader::progress, this, &UpdateDialog::onDownloadProgress, Qt::QueuedConnection);
    connect(worker, &Downloader::completed, this, &UpdateDialog::onDownloadFinished, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    downloader_ = worker;
    worker->start();
}

void UpdateDialog::onDownloadProgress(int kind, qint64 value)
{
    const int v = static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
    if (kind == Downloader::TransferBegins) {
        // An unannounced size leaves the range empty: the bar shows that it
        // is busy instead of a share.
        progressBar->setRange(0, v);
        progressBar->setValue(0);
    } else if (kind == Downloader::TransferProgress) {
        progressBar->setValue(v);
    }
}

void UpdateDialog::onDownloadFinished(bool ok, const QString& reason)
{
    const QString fileName = std::exchange(downloadFileName_, QString());
    blinkTimer->stop();
    statusLabel->show();
    progressBar->hide();
    currentVersionCaption->show();
    currentVersionLabel->show();
    if (ok) {
        statusLabel->setText(text(kSavedText) + QLatin1Char('\n') + fileName);
        close();
    } else {
        // Stays open so that the reason can be read; "OK" closes it.
        statusLabel->setText(text(kDownloadFailedText) + QLatin1Char('\n') + reason);
        statusLabel->setGeometry(kStatusRectTall);
        statusLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        okButton->setGeometry(kOkRectLow);
        okButton->show();
    }
    emit downloadFinished(ok);
}

void UpdateDialog::closeDialog()
{
    close();
}

void UpdateDialog::blink()
{
    // The explicit hidden flag, not visibility: the toggling goes on while
    // the dialog itself is closed.
    statusLabel->setHidden(!statusLabel->isHidden());
}

void runAutomaticUpdateCheck(QWidget* window, const QString& base, const QString& version,
                             std::function<void(const QString&)> message)
{
    if (!window || base.isEmpty())
        return;
    const QString caption = window->windowTitle();
    window->setWindowTitle(text(kCheckingCaption));

    // A child of the window, so closing the window cancels the request.
    auto* request = new update::VersionPageRequest(window);
    QObject::connect(request, &update::VersionPageRequest::finished, window,
                     [window, request, caption, version, message = std::move(message)](
                         const update::VersionPageFetch& result) {
                         request->deleteLater();
                         // Announced while the caption still says a check
                         // runs; the message box may outlive the window.
                         const QPointer<QWidget> guard(window);
                         if (result.page && update::isNewVersion(*result.page, version.toStdString()) && message)
                             message(text(kNewVersionMessage));
                         // A run that began meanwhile has set a caption of
                         // its own, which stays.
                         if (guard && guard->windowTitle() == text(kCheckingCaption))
                             guard->setWindowTitle(caption);
                     });
    request->start(base.toStdString());
}

}  // namespace tabulon
