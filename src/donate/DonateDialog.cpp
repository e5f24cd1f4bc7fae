#include "donate/DonateDialog.h"

#include "widgets/Placement.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>

// The pictures live in a static library; an explicit reference keeps the
// linker from dropping their registration.
static void initDonateResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(donate);
        return true;
    }();
    (void)done;
}

namespace tabulon {

namespace {

QFont tahoma(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setFont(tahoma(11));
    // A plain black frame with the caption set into its top line, over the
    // dialog's white background.
    box->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid black; margin-top: 6px; background: transparent; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 8px; padding: 0px; color: black; }"));
    return box;
}

QToolButton* makePictureButton(QGroupBox* box, const char* name, const QString& picture)
{
    auto* button = new QToolButton(box);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(20, 20));
    button->setText(QStringLiteral("Открыть страницу поддержки"));
    button->setFont(tahoma(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(40, 12, 233, 24);
    return button;
}

}  // namespace

std::function<bool(const QUrl&)> TDonate::openUrl = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

std::function<void(QWidget*, const QString&)> TDonate::showMessage = [](QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Поддержать проект"), text);
};

const QString TDonate::kNoAddressMessage = QStringLiteral(
    "Адрес страницы поддержки не задан. Укажите его в файле Settings.ini: раздел [Addresses], ключ donate.");
const QString TDonate::kNotWebAddressMessage = QStringLiteral(
    "Адрес страницы поддержки (файл Settings.ini, раздел [Addresses], ключ donate) "
    "должен начинаться с http:// или https://.");

TDonate::TDonate(QWidget* parent)
    : QDialog(parent)
{
    initDonateResource();
    setObjectName(QStringLiteral("Donate"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Поддержать проект"));
    setFont(tahoma(11));
    setFixedSize(330, 160);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Спасибо, что заглянули! "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahoma(13, true));
    Label1->setGeometry(81, 8, 168, 16);
    // Sized to its text like the other labels, about the same centre line,
    // so that a wider substitute font does not cut it off.
    const int centre = Label1->x() + Label1->width() / 2;
    Label1->adjustSize();
    Label1->move(centre - Label1->width() / 2, Label1->y());

    StaticText1 = new QLabel(QStringLiteral("Вы можете помочь проекту в развитии одним из двух способов. "), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setGeometry(8, 32, 313, 33);

    RzGroupBox1 = makeGroupBox(this, "RzGroupBox1", QStringLiteral(" WebMoney "), QRect(9, 64, 312, 41));
    SpeedButton3 = makePictureButton(RzGroupBox1, "SpeedButton3", QStringLiteral(":/donate/coin.png"));
    RzGroupBox3 = makeGroupBox(this, "RzGroupBox3", QStringLiteral(" Яндекс.Деньги "), QRect(9, 112, 312, 41));
    SpeedButton4 = makePictureButton(RzGroupBox3, "SpeedButton4", QStringLiteral(":/donate/heart.png"));

    connect(SpeedButton3, &QToolButton::clicked, this, &TDonate::SpeedButton4Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TDonate::SpeedButton4Click);
}

void TDonate::setDonateAddress(const QString& baseAddress)
{
    m_baseAddress = baseAddress.trimmed();
}

void TDonate::showUnder(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
    // Placed before the first showing too, so that the window system maps
    // it where every later opening goes.
    placeUnderMainWindow();
    exec();
}

void TDonate::SpeedButton4Click()
{
    if (m_baseAddress.isEmpty()) {
        showMessage(this, kNoAddressMessage);
        return;
    }
    // The address comes from the settings file; only a web page is handed to
    // the desktop, never a local file or some other scheme's handler.
    const QUrl url(m_baseAddress + QStringLiteral("/donate.html"));
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        showMessage(this, kNotWebAddressMessage);
        return;
    }
    // Whether a browser actually came up is not reported: the desktop gives
    // no reliable answer and the user sees the outcome anyway.
    openUrl(url);
}

void TDonate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placeUnderMainWindow();
}

void TDonate::placeUnderMainWindow()
{
    if (!m_mainWindow)
        return;
    placement::under(this, m_mainWindow);
}

}  // namespace tabulon
