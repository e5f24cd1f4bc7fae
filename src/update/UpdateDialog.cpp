#include "update/UpdateDialog.h"

#include "update/Downloader.h"
#include "update/UpdateCheck.h"
#include "version/Version.h"
#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QBoxLayout>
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
constexpr QSize kOkSize{75, 24};
// Two lines of the status text: a new version's date or a saved file's
// name may wrap.
constexpr int kStatusMinHeight = 36;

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

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent), version_(QString::fromLatin1(kProgramVersion))
{
    setWindowTitle(QStringLiteral("Проверка обновлений..."));
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    setAutoFillBackground(true);

    currentVersionCaption_ = new QLabel(QStringLiteral("Текущая версия программы:"), this);
    currentVersionCaption_->setObjectName(QStringLiteral("currentVersionCaption"));
    currentVersionCaption_->setFont(styled(font(), 12, true));

    currentVersionLabel_ = new QLabel(this);
    currentVersionLabel_->setObjectName(QStringLiteral("currentVersionLabel"));
    currentVersionLabel_->setFont(styled(font(), 12, true));
    setTextColour(currentVersionLabel_, Qt::red);

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFont(styled(font(), 10, true, true));
    setTextColour(statusLabel_, QColor(0, 255, 0));
    statusLabel_->setAlignment(Qt::AlignCenter);
    statusLabel_->setWordWrap(true);
    statusLabel_->setMinimumHeight(kStatusMinHeight);
    // Keeps its room while it blinks, so nothing below it jumps.
    QSizePolicy keepRoom = statusLabel_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    statusLabel_->setSizePolicy(keepRoom);

    changesCaption_ = new QLabel(QStringLiteral("Список изменений:"), this);
    changesCaption_->setObjectName(QStringLiteral("changesCaption"));
    changesCaption_->setFont(styled(font(), 0, true));
    changesCaption_->setAlignment(Qt::AlignCenter);

    changesList_ = new QListWidget(this);
    changesList_->setObjectName(QStringLiteral("changesList"));

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->hide();

    downloadButton_ = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    downloadButton_->setObjectName(QStringLiteral("downloadButton"));
    downloadButton_->setFlat(true);
    downloadButton_->setFont(styled(font(), 0, true, true));
    downloadButton_->setAutoDefault(false);
    downloadButton_->setCursor(Qt::PointingHandCursor);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setDefault(true);
    okButton_->setMinimumSize(kOkSize);
    okButton_->hide();

    // Beside "OK" when no server address is set.
    addressesButton_ = new QPushButton(QStringLiteral("Адреса сайтов..."), this);
    addressesButton_->setObjectName(QStringLiteral("addressesButton"));
    addressesButton_->setAutoDefault(false);
    addressesButton_->hide();

    layOut();

    saveDialog_ = new QFileDialog(this);
    saveDialog_->setObjectName(QStringLiteral("saveDialog"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setDefaultSuffix(QStringLiteral("exe"));
    saveDialog_->selectFile(QStringLiteral("Tabulon.exe"));
    picker_ = [this](QWidget*) {
        return saveDialog_->exec() == QDialog::Accepted ? saveDialog_->selectedFiles().value(0) : QString();
    };

    // Runs from creation on, so the status line blinks whenever the dialog
    // is shown, until a download ends.
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setObjectName(QStringLiteral("blinkTimer"));
    blinkTimer_->setInterval(500);
    connect(blinkTimer_, &QTimer::timeout, this, &UpdateDialog::blink);
    blinkTimer_->start();

    connect(downloadButton_, &QPushButton::clicked, this, &UpdateDialog::download);
    connect(okButton_, &QPushButton::clicked, this, &UpdateDialog::closeDialog);
    connect(addressesButton_, &QPushButton::clicked, this, &UpdateDialog::addressesWanted);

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
    currentVersionLabel_->setText(version_);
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

void UpdateDialog::layOut()
{
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(6);
    versionRow->addWidget(currentVersionCaption_);
    versionRow->addWidget(currentVersionLabel_, 1);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 8, 4, 4);
    layout_->setSpacing(2);
    layout_->addLayout(versionRow);
    layout_->addWidget(statusLabel_, 1);
    layout_->addWidget(changesCaption_);
    layout_->addWidget(changesList_, 1);
    layout_->addWidget(progressBar_);
    layout_->addWidget(downloadButton_, 0, Qt::AlignHCenter);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(addressesButton_);
    buttonRow->addWidget(okButton_);
    buttonRow->addStretch(1);
    layout_->addLayout(buttonRow);
    chainTabOrder({changesList_, downloadButton_, addressesButton_, okButton_});
}

void UpdateDialog::showChanges(bool shown)
{
    changesCaption_->setVisible(shown);
    changesList_->setVisible(shown);
    downloadButton_->setVisible(shown);
    // Without the list the status line takes the room below the version.
    layout_->setStretchFactor(statusLabel_, shown ? 0 : 1);
}

void UpdateDialog::setStatusFillsDialog(bool fills)
{
    // After a failed download the reason takes the room the list of changes
    // had, read from the top; otherwise the line sits centred above it.
    statusLabel_->setAlignment(fills ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter);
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
    currentVersionLabel_->setText(version_);
    check();
}

void UpdateDialog::check()
{
    progressBar_->hide();
    showChanges(false);
    // While the request runs the line stays empty rather than showing an
    // earlier opening's result.
    statusLabel_->clear();
    addressesButton_->hide();
    setStatusFillsDialog(false);
    programSha256_.clear();

    // Replacing the request cancels an earlier one still running; its
    // result is never shown.
    check_ = std::make_unique<update::VersionPageRequest>();
    connect(check_.get(), &update::VersionPageRequest::finished, this, &UpdateDialog::showCheckResult);
    check_->start(base_.toStdString());
}

void UpdateDialog::showCheckResult(const update::VersionPageFetch& result)
{
    if (!result.page) {
        // Nothing was asked of any server when none is set: say where to
        // set it.
        const bool noAddress = base_.trimmed().isEmpty();
        statusLabel_->setText(text(noAddress ? kNoUpdateAddressText : kServerUnavailableText));
        addressesButton_->setVisible(noAddress);
        setClientHeight(kShortHeight);
        okButton_->show();
        emit checkFinished();
        return;
    }

    const update::VersionPage& page = *result.page;
    versionLines_ = toStringList(page.lines);
    if (update::isNewVersion(page, version_.toStdString())) {
        setClientHeight(kFullHeight);
        statusLabel_->setText(text(kNewVersionText) + QString::fromStdString(page.published()));
        okButton_->hide();
        // The version and the unused second line leave the buffer; the rest
        // is the list of changes.
        const QStringList changes = toStringList(page.changes());
        versionLines_ = changes;
        programSha256_ = page.programSha256();
        changesList_->clear();
        changesList_->addItems(changes);
        showChanges(true);
    } else {
        setClientHeight(kShortHeight);
        okButton_->show();
        statusLabel_->setText(text(kLatestVersionText));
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

    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->show();
    statusLabel_->setText(text(kWaitForDownloadText));
    currentVersionCaption_->hide();
    currentVersionLabel_->hide();
    showChanges(false);

    downloadFileName_ = fileName;
    auto* worker = new Downloader(QString::fromStdString(update::programFileAddress(base_.toStdString())), fileName);
    worker->setExpectedSha256(programSha256_);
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
        progressBar_->setRange(0, v);
        progressBar_->setValue(0);
    } else if (kind == Downloader::TransferProgress) {
        progressBar_->setValue(v);
    }
}

void UpdateDialog::onDownloadFinished(bool ok, const QString& reason, bool refused)
{
    const QString fileName = std::exchange(downloadFileName_, QString());
    blinkTimer_->stop();
    statusLabel_->show();
    progressBar_->hide();
    currentVersionCaption_->show();
    currentVersionLabel_->show();
    if (ok) {
        statusLabel_->setText(text(kSavedText) + QLatin1Char('\n') + fileName);
        close();
    } else {
        // Stays open so that the reason can be read; "OK" closes it. A
        // refusal says all in its own sentence.
        statusLabel_->setText(refused ? reason : text(kDownloadFailedText) + QLatin1Char('\n') + reason);
        setStatusFillsDialog(true);
        okButton_->show();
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
    statusLabel_->setHidden(!statusLabel_->isHidden());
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
    QObject::connect(
        request, &update::VersionPageRequest::finished, window,
        [window, request, caption, version, message = std::move(message)](const update::VersionPageFetch& result) {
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
