/*
 * Builds the menu and the two dialogs, then connects actions, shortcuts and a timer to the methods
 * that open or check something. Addresses reach the dialogs as copies in Qt strings, so they are
 * handed over again when SiteAddresses reports a change. The state of the automatic update setting
 * is held by its menu action alone, and both autoUpdate() and the timed check read it there.
 */
#include "app/LogoMenu.h"

#include "app/AboutBox.h"
#include "app/AddressesDialog.h"
#include "app/SiteAddresses.h"
#include "app/VersionInfo.h"
#include "app/WindowServices.h"
#include "donate/DonationDialog.h"
#include "update/UpdateDialog.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace tabulon {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The window is the Qt parent of this object, the menu and both dialogs, and deletes them with
// itself. The addresses and services are only referenced and have to outlive the connections made
// here.
LogoMenu::LogoMenu(QWidget& window, SiteAddresses& addresses, WindowServices& services, bool autoUpdate)
    : QObject(&window), window_(window), addresses_(addresses), services_(services)
{
    updateDialog_ = new UpdateDialog(&window);
    donationDialog_ = new DonationDialog(&window);
    buildActions(autoUpdate);
    // Only the update dialog needs its address now; the donation dialog is given one each time it
    // is shown.
    updateDialog_->setUpdateAddress(fromUtf8(addresses_.current().update));
    updateDialog_->setCurrentVersion(getFileVersionString());
    connect(&addresses_, &SiteAddresses::changed, this, &LogoMenu::onAddressesChanged);
    // Their messages about an address not set lead to the addresses dialog.
    connect(donationDialog_, &DonationDialog::addressesWanted, this,
            [this] { addresses_.edit(QString(), AddressesDialog::Donate); });
    connect(updateDialog_, &UpdateDialog::addressesWanted, this, [this] {
        // The check is repeated only if the edit reports success and the dialog is still open to
        // show the outcome.
        if (addresses_.edit(QString(), AddressesDialog::Update) && updateDialog_->isVisible())
            updateDialog_->check();
    });
}

void LogoMenu::buildActions(bool autoUpdate)
{
    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("logoMenu"));
    updateAction_ = menu_->addAction(QStringLiteral("Обновление..."));
    updateAction_->setObjectName(QStringLiteral("updateAction"));
    autoUpdateAction_ = menu_->addAction(QStringLiteral("Автообновление"));
    autoUpdateAction_->setObjectName(QStringLiteral("autoUpdateAction"));
    autoUpdateAction_->setToolTip(QStringLiteral("Автоматически проверять наличие новых версий"));
    // The tick is the automatic update setting; it is written with the others.
    autoUpdateAction_->setCheckable(true);
    autoUpdateAction_->setChecked(autoUpdate);
    addressesAction_ = menu_->addAction(QStringLiteral("Адреса сайтов..."));
    addressesAction_->setObjectName(QStringLiteral("addressesAction"));
    addressesAction_->setToolTip(QStringLiteral("Адреса сайта гонок, сайта статистики, сервера обновлений и "
                                                "страницы поддержки"));
    aboutAction_ = menu_->addAction(QStringLiteral("О программе..."));
    aboutAction_->setObjectName(QStringLiteral("aboutAction"));
    connect(addressesAction_, &QAction::triggered, this, &LogoMenu::showAddresses);
    connect(updateAction_, &QAction::triggered, this, &LogoMenu::showUpdateDialog);
    connect(aboutAction_, &QAction::triggered, this, &LogoMenu::showAbout);
}

bool LogoMenu::autoUpdate() const
{
    return autoUpdateAction_->isChecked();
}

void LogoMenu::openFromKeyboardUnder(QWidget* anchor)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, &window_);
        // The position is worked out at the key press, so the menu follows a moved window: an
        // anchor 40 pixels high with its top at 300 opens it at 340, flush with the anchor's left
        // edge. The anchor is kept as a bare pointer and must live as long as the shortcuts.
        connect(shortcut, &QShortcut::activated, this,
                [this, anchor] { menu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height()))); });
    }
}

void LogoMenu::startUpdateTimer()
{
    updateCheckTimer_ = new QTimer(this);
    updateCheckTimer_->setObjectName(QStringLiteral("updateCheckTimer"));
    updateCheckTimer_->setSingleShot(true);
    updateCheckTimer_->setInterval(2000);
    connect(updateCheckTimer_, &QTimer::timeout, this, &LogoMenu::checkForUpdateQuietly);
    updateCheckTimer_->start();
}

void LogoMenu::onAddressesChanged(const Addresses& addresses)
{
    updateDialog_->setUpdateAddress(fromUtf8(addresses.update));
    donationDialog_->setDonateAddress(fromUtf8(addresses.donate));
}

void LogoMenu::showUpdateDialog()
{
    // Returns only when the dialog is closed; its own event loop keeps signals such as
    // addressesWanted working meanwhile.
    updateDialog_->exec();
}

// Once per start: tells of a new version only when "Автообновление" is ticked.
void LogoMenu::checkForUpdateQuietly()
{
    // Needs startUpdateTimer() to have run, since the timer doesn't exist before it.
    updateCheckTimer_->stop();
    // Read when the timer fires, so a tick changed during the first two seconds already counts.
    if (!autoUpdate())
        return;
    runAutomaticUpdateCheck(&window_, fromUtf8(addresses_.current().update), getFileVersionString(),
                            [this](const QString& text) { services_.message(text); });
}

void LogoMenu::showAbout()
{
    showAboutBox(&window_);
}

void LogoMenu::showAddresses()
{
    // The result isn't needed here: new addresses arrive through onAddressesChanged().
    addresses_.edit(QString(), AddressesDialog::Site);
}

void LogoMenu::showDonationDialog()
{
    // Set before showing, because the constructor gives this dialog no address and there may have
    // been no change since.
    donationDialog_->setDonateAddress(fromUtf8(addresses_.current().donate));
    donationDialog_->showUnder(&window_);
}

}  // namespace tabulon
