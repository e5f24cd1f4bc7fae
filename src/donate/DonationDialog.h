#pragma once
// The donation dialog: thanks the user and offers two buttons that open the
// project's donation page in the default browser. Created once at start and
// shown modally under the main window whenever the support link is clicked.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QToolButton;
class QUrl;
class QWidget;

namespace tabulon {

class DonationDialog : public QDialog {
    Q_OBJECT
public:
    explicit DonationDialog(QWidget* parent = nullptr);

    // The [Addresses] donate setting: the donation site's base address,
    // possibly empty.
    void setDonateAddress(const QString& baseAddress);
    QString donateAddress() const { return baseAddress_; }

    // Shows the dialog modally, placed under `mainWindow` and right-aligned
    // with it.
    void showUnder(QWidget* mainWindow);

    // How addresses are opened and messages shown; tests replace them. The
    // defaults use the desktop's browser and a message box. Every message
    // is about the address, and offers the addresses dialog: true when the
    // organiser chose it.
    static std::function<bool(const QUrl&)> openUrl;
    static std::function<bool(QWidget* parent, const QString& text)> showMessage;

    // Texts shown instead of opening anything.
    static const QString kNoAddressMessage;
    static const QString kNotWebAddressMessage;

signals:
    // The organiser wants to set the address ("Адреса сайтов").
    void addressesWanted();

public slots:
    // Both buttons: open the donation page; the dialog stays open.
    void openDonationPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Under the main window, right edges aligned, even where that runs off
    // the screen.
    void placeUnderMainWindow();

    QString baseAddress_;
    QPointer<QWidget> mainWindow_;

    QLabel* thanksLabel_ = nullptr;
    QLabel* waysLabel_ = nullptr;
    QGroupBox* webMoneyGroup_ = nullptr;
    QGroupBox* yandexMoneyGroup_ = nullptr;
    QToolButton* webMoneyButton_ = nullptr;
    QToolButton* yandexMoneyButton_ = nullptr;
};

}  // namespace tabulon
