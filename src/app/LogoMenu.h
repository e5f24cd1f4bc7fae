#pragma once
// The window's menu under the logo and what it leads to: the update dialog
// and the automatic check two seconds after start, the addresses, the
// about box; and the donation dialog the support link opens. The addresses
// they use follow SiteAddresses as it changes.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace tabulon {

struct Addresses;
struct WindowServices;
class DonationDialog;
class SiteAddresses;
class UpdateDialog;

class LogoMenu : public QObject {
    Q_OBJECT
public:
    // `autoUpdate` is the stored tick of "Автообновление".
    LogoMenu(QWidget& window, SiteAddresses& addresses, WindowServices& services, bool autoUpdate);

    QMenu* menu() const { return menu_; }
    bool autoUpdate() const;
    // From the keyboard (the menu key, Shift+F10) the menu opens under `anchor`.
    void openFromKeyboardUnder(QWidget* anchor);
    // The automatic update check, once, two seconds from now.
    void startUpdateTimer();

public slots:
    void showUpdateDialog();
    void showAbout();
    void showAddresses();
    void showDonationDialog();

private:
    void buildActions(bool autoUpdate);
    void onAddressesChanged(const Addresses& addresses);
    void checkForUpdateQuietly();

    QWidget& window_;
    SiteAddresses& addresses_;
    WindowServices& services_;
    QMenu* menu_ = nullptr;
    QAction* updateAction_ = nullptr;
    QAction* autoUpdateAction_ = nullptr;
    QAction* addressesAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QTimer* updateCheckTimer_ = nullptr;
    UpdateDialog* updateDialog_ = nullptr;
    DonationDialog* donationDialog_ = nullptr;
};

}  // namespace tabulon
