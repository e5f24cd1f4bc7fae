#include "update/UpdateDialog.h"

#include "app/VersionInfo.h"
#include "update/Downloader.h"
#include "update/UpdateCheck.h"
#include "widgets/Placement.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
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

TForm6::TForm6(QWidget* parent) : QDialog(parent), version_(GetFileVersionString())
{
    setWindowTitle(QStringLiteral("Проверка обновлений..."));
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Текущая версия программы:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(styled(font(), 12, true));
    Label1->move(8, 8);
    Label1->adjustSize();

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(styled(font(), 12, true));
    setTextColour(Label2, Qt::red);
    {
        const int x = Label1->x() + Label1->width() + 6;
        Label2->setGeometry(x, 8, std::max(40, kClientWidth - 4 - x), Label1->height());
    }

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(styled(font(), 10, true, true));
    setTextColour(Label3, QColor(0, 255, 0));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setGeometry(kStatusRect);

    Label8 = new QLabel(QStringLiteral("Список изменений:"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setFont(styled(font(), 0, true));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setGeometry(4, 74, 311, 16);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 92, 303, 124);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 120, 303, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();

    SpeedButton1 = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setFont(styled(font(), 0, true, true));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setGeometry(50, 222, 219, 26);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(kOkRect);
    BitBtn1->hide();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->hide();

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("exe"));
    SaveDialog1->selectFile(QStringLiteral("Tabulon.exe"));
    picker_ = [this](QWidget*) {
        return SaveDialog1->exec() == QDialog::Accepted ? SaveDialog1->selectedFiles().value(0) : QString();
    };

    // Runs from creation on, so the status line blinks whenever the dialog
    // is shown, until a download ends.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TForm6::Timer1Timer);
    Timer1->start();

    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm6::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm6::BitBtn1Click);

    setClientHeight(kFullHeight);
}

TForm6::~TForm6()
{
    // A download still running is cancelled (its temporary file goes) and
    // waited for; its queued reports die with this dialog.
    delete downloader_.data();
}

void TForm6::setUpdateAddress(const QString& base)
{
    base_ = base;
}

void TForm6::setCurrentVersion(const QString& version)
{
    version_ = version;
    Label2->setText(version_);
}

void TForm6::setSaveFilePicker(SaveFilePicker picker)
{
    picker_ = std::move(picker);
}

bool TForm6::downloading() const
{
    // Set when the worker starts, cleared when its completion arrives.
    return !downloadFileName_.isEmpty();
}

void TForm6::setClientHeight(int height)
{
    setFixedSize(kClientWidth, height);
    // Centred on the main window again at its new height, and kept on the
    // screen: the short state of a dialog over a window at the top of the
    // screen must not lose its title bar above it.
    if (isVisible())
        placement::centreOn(this, parentWidget());
}

void TForm6::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window system merely shows it again (restored from
    // minimised): only an opening runs a check.
    if (!event->spontaneous()) {
        placement::centreOn(this, parentWidget());
        FormShow();
    }
}

void TForm6::FormShow()
{
    Label2->setText(version_);
    Button1Click();
}

void TForm6::Button1Click()
{
    ProgressBar1->hide();
    ListBox1->hide();
    Label8->hide();
    SpeedButton1->hide();
    // While the request runs the line stays empty rather than showing an
    // earlier opening's result.
    Label3->clear();
    Label3->setGeometry(kStatusRect);
    Label3->setAlignment(Qt::AlignCenter);
    BitBtn1->setGeometry(kOkRect);

    // Replacing the request cancels an earlier one still running; its
    // result is never shown.
    check_ = std::make_unique<update::VersionPageRequest>();
    connect(check_.get(), &update::VersionPageRequest::finished, this, &TForm6::showCheckResult);
    check_->start(base_.toStdString());
}

void TForm6::showCheckResult(const update::VersionPageFetch& result)
{
    if (!result.page) {
        Label3->setText(text(kServerUnavailableText));
        setClientHeight(kShortHeight);
        BitBtn1->show();
        emit checkFinished();
        return;
    }

    const update::VersionPage& page = *result.page;
    Memo1->setPlainText(toStringList(page.lines).join(QLatin1Char('\n')));
    if (update::isNewVersion(page, version_.toStdString())) {
        setClientHeight(kFullHeight);
        Label3->setText(text(kNewVersionText) + QString::fromStdString(page.published()));
        BitBtn1->hide();
        // The version and the unused second line leave the buffer; the rest
        // is the list of changes.
        const QStringList changes = toStringList(page.changes());
        Memo1->setPlainText(changes.join(QLatin1Char('\n')));
        ListBox1->clear();
        ListBox1->addItems(changes);
        ListBox1->show();
        Label8->show();
        SpeedButton1->show();
    } else {
        setClientHeight(kShortHeight);
        BitBtn1->show();
        Label3->setText(text(kLatestVersionText));
    }
    emit checkFinished();
}

void TForm6::SpeedButton1Click()
{
    // One worker at a time.
    if (downloading())
        return;
    const QString fileName = picker_ ? picker_(this) : QString();
    if (fileName.isEmpty())
        return;

    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Label3->setText(text(kWaitForDownloadText));
    Label1->hide();
    Label2->hide();
    Label8->hide();
    ListBox1->hide();
    Memo1->hide();
    Button1->hide();
    SpeedButton1->hide();

    downloadFileName_ = fileName;
    auto* worker = new TDownLoader(QString::fromStdString(update::programFileAddress(base_.toStdString())), fileName);
    // Queued: the worker never touches a control; its reports run here.
    connect(worker, &TDownLoader::progress, this, &TForm6::WMDownloadProgress, Qt::QueuedConnection);
    connect(worker, &TDownLoader::completed, this, &TForm6::DownloadFinished, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    downloader_ = worker;
    worker->start();
}

void TForm6::WMDownloadProgress(int kind, qint64 value)
{
    const int v = static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
    if (kind == TDownLoader::TransferBegins) {
        // An unannounced size leaves the range empty: the bar shows that it
        // is busy instead of a share.
        ProgressBar1->setRange(0, v);
        ProgressBar1->setValue(0);
    } else if (kind == TDownLoader::TransferProgress) {
        ProgressBar1->setValue(v);
    }
}

void TForm6::DownloadFinished(bool ok, const QString& reason)
{
    const QString fileName = std::exchange(downloadFileName_, QString());
    Timer1->stop();
    Label3->show();
    ProgressBar1->hide();
    Label1->show();
    Label2->show();
    if (ok) {
        Label3->setText(text(kSavedText) + QLatin1Char('\n') + fileName);
        close();
    } else {
        // Stays open so that the reason can be read; "OK" closes it.
        Label3->setText(text(kDownloadFailedText) + QLatin1Char('\n') + reason);
        Label3->setGeometry(kStatusRectTall);
        Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        BitBtn1->setGeometry(kOkRectLow);
        BitBtn1->show();
    }
    emit downloadFinished(ok);
}

void TForm6::BitBtn1Click()
{
    close();
}

void TForm6::Timer1Timer()
{
    // The explicit hidden flag, not visibility: the toggling goes on while
    // the dialog itself is closed.
    Label3->setHidden(!Label3->isHidden());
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
