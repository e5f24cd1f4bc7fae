/*
 * Builds a small fixed-size window with two buttons that hand the donation page to the desktop's
 * browser once the configured address has passed a check. The caller sets the base address, then
 * opens the window modally under its main window; both buttons run the same slot, which reads the
 * address at the moment of the click. An empty or unsuitable address leads to a message instead,
 * and choosing that message's extra button emits a signal, which leaves the addresses dialog to
 * whoever is connected. Opening and messaging go through static functions shared by all instances,
 * so a replacement stays in force until it is set back.
 */
#include "donate/DonationDialog.h"

#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The pictures live in a static library; an explicit reference keeps the
// linker from dropping their registration.
static void initDonateResource()
{
    // The static local runs the macro once, however many dialogs are built. The function stands
    // outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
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

// The dialog's least size; a larger text makes it larger.
constexpr QSize kLeastSize{330, 160};

QGroupBox* makeGroupBox(const char* name, const QString& caption)
{
    // Made without a parent: the dialog's column layout gives it one when the box is added there,
    // and ownership goes with it.
    auto* box = new QGroupBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(tahoma(11));
    // A plain black frame with the caption set into its top line, over the
    // dialog's white background.
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid black; margin-top: 6px; background: transparent; }"
                                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                      " left: 8px; padding: 0px; color: black; }"));
    return box;
}

QToolButton* makePictureButton(QGroupBox* box, const char* name, const QString& picture)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(20, 20));
    button->setText(QStringLiteral("Открыть страницу поддержки"));
    button->setFont(tahoma(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(233, 24);
    // Installing the row on the box makes the box the button's parent in addWidget. The box's size
    // hint then follows the button, so a wider font widens the dialog instead of cutting the text.
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 2);
    row->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

}  // namespace

std::function<bool(const QUrl&)> DonationDialog::openUrl = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

std::function<bool(QWidget*, const QString&)> DonationDialog::showMessage = [](QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Поддержать проект"), text, QMessageBox::Ok, parent);
    QPushButton* addresses = box.addButton(QStringLiteral("Адреса сайтов..."), QMessageBox::ActionRole);
    // Escape and the window's close button count as Ok, so only a click on the added button makes
    // the result true.
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == addresses;
};

const QString DonationDialog::kNoAddressMessage =
    QStringLiteral("Адрес страницы поддержки не задан. Укажите его в окне «Адреса сайтов».");
const QString DonationDialog::kNotWebAddressMessage =
    QStringLiteral("Адрес страницы поддержки должен начинаться с http:// или https://. "
                   "Исправьте его в окне «Адреса сайтов».");

DonationDialog::DonationDialog(QWidget* parent) : QDialog(parent)
{
    initDonateResource();
    setObjectName(QStringLiteral("Donate"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Поддержать проект"));
    setFont(tahoma(11));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    thanksLabel_ = new QLabel(QStringLiteral("Спасибо, что заглянули! "), this);
    thanksLabel_->setObjectName(QStringLiteral("thanksLabel"));
    thanksLabel_->setFont(tahoma(13, true));
    thanksLabel_->setAlignment(Qt::AlignHCenter);

    waysLabel_ = new QLabel(QStringLiteral("Вы можете помочь проекту в развитии одним из двух способов. "), this);
    waysLabel_->setObjectName(QStringLiteral("waysLabel"));
    waysLabel_->setWordWrap(true);
    waysLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    webMoneyGroup_ = makeGroupBox("webMoneyGroup", QStringLiteral(" WebMoney "));
    webMoneyButton_ = makePictureButton(webMoneyGroup_, "webMoneyButton", QStringLiteral(":/donate/coin.png"));
    yandexMoneyGroup_ = makeGroupBox("yandexMoneyGroup", QStringLiteral(" Яндекс.Деньги "));
    yandexMoneyButton_ =
        makePictureButton(yandexMoneyGroup_, "yandexMoneyButton", QStringLiteral(":/donate/heart.png"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(9, 8, 9, 7);
    column->setSpacing(4);
    column->addWidget(thanksLabel_);
    column->addWidget(waysLabel_);
    column->addWidget(webMoneyGroup_);
    column->addWidget(yandexMoneyGroup_);
    column->addStretch(1);
    // Must follow the last addWidget, since the hint covers what the column holds by then.
    // expandedTo takes the larger value in each direction: a hint of 360 x 150 gives 360 x 160.
    setFixedSize(kLeastSize.expandedTo(column->sizeHint()));
    chainTabOrder({webMoneyButton_, yandexMoneyButton_});

    connect(webMoneyButton_, &QToolButton::clicked, this, &DonationDialog::openDonationPage);
    connect(yandexMoneyButton_, &QToolButton::clicked, this, &DonationDialog::openDonationPage);
}

void DonationDialog::setDonateAddress(const QString& baseAddress)
{
    // An address of nothing but spaces becomes empty here and so gets the "not set" message, not
    // the "must start with http" one.
    baseAddress_ = baseAddress.trimmed();
}

void DonationDialog::showUnder(QWidget* mainWindow)
{
    mainWindow_ = mainWindow;
    // Placed before the first showing too, so that the window system maps
    // it where every later opening goes.
    placeUnderMainWindow();
    // Blocks until the dialog is closed, so the button slot and addressesWanted run inside this
    // call.
    exec();
}

void DonationDialog::openDonationPage()
{
    if (baseAddress_.isEmpty()) {
        if (showMessage(this, kNoAddressMessage))
            emit addressesWanted();
        return;
    }
    // The address comes from the settings file; only a web page is handed to
    // the desktop, never a local file or some other scheme's handler.
    const QUrl url(baseAddress_ + QStringLiteral("/donate.html"));
    // QUrl gives the scheme in lower case, so an address typed with HTTPS in capitals passes the
    // comparison below.
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (showMessage(this, kNotWebAddressMessage))
            emit addressesWanted();
        return;
    }
    // Whether a browser actually came up is not reported: the desktop gives
    // no reliable answer and the user sees the outcome anyway.
    openUrl(url);
}

void DonationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the dialog then stays where the user has moved it.
    if (!event->spontaneous())
        placeUnderMainWindow();
}

void DonationDialog::placeUnderMainWindow()
{
    // Null when the dialog is shown without showUnder, or once the main window is destroyed, as
    // the QPointer then clears itself.
    if (!mainWindow_)
        return;
    placement::under(this, mainWindow_);
}

}  // namespace tabulon
