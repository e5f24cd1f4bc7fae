#include "WidgetParts.h"
#include "donate/DonationDialog.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using tabulon::DonationDialog;
using tabulon::testing::part;

class TestDonationDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void placedUnderMainWindow_data();
    void placedUnderMainWindow();
    void buttonsOpenDonationPage_data();
    void buttonsOpenDonationPage();
    void unusableAddressOpensNothing_data();
    void unusableAddressOpensNothing();
    void buttonsShowPictures();

private:
    QStringList opened;
    QStringList messages;
    std::function<bool(const QUrl&)> savedOpen;
    std::function<bool(QWidget*, const QString&)> savedMessage;
    bool wantsAddresses = false;  // the message's answer
};

void TestDonationDialog::init()
{
    opened.clear();
    messages.clear();
    wantsAddresses = false;
    savedOpen = DonationDialog::openUrl;
    savedMessage = DonationDialog::showMessage;
    DonationDialog::openUrl = [this](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    DonationDialog::showMessage = [this](QWidget*, const QString& text) {
        messages << text;
        return wantsAddresses;
    };
}

void TestDonationDialog::cleanup()
{
    DonationDialog::openUrl = savedOpen;
    DonationDialog::showMessage = savedMessage;
}

void TestDonationDialog::placedUnderMainWindow_data()
{
    // The test platform's screen is 800 x 800; it frames a shown window
    // with 2 pixels on each side, so the dialog's frame is 334 x 164 (the
    // main window here is never shown, and unframed).
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");  // one past the dialog's last column

    QTest::newRow("usual") << QRect(100, 50, 476, 211) << 261 << 576;
    // Kept wholly on the screen: over the window's bottom rather than below
    // the screen's, at the screen's edge rather than beyond it.
    QTest::newRow("window at the bottom") << QRect(100, 500, 476, 300) << 636 << 576;
    QTest::newRow("window beyond the right edge") << QRect(300, 50, 600, 100) << 150 << 800;
    QTest::newRow("narrower than the dialog, at the left edge") << QRect(0, 0, 200, 100) << 100 << 334;
}

void TestDonationDialog::placedUnderMainWindow()
{
    QFETCH(QRect, mainWindow);
    QFETCH(int, top);
    QFETCH(int, right);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area, QRect(0, 0, 800, 800));

    QWidget main;
    main.setGeometry(mainWindow);
    DonationDialog dialog;

    QRect seen;
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
        wasModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        seen = dialog.frameGeometry();
        dialog.reject();
    });
    dialog.showUnder(&main);

    QVERIFY(wasModal);
    QCOMPARE(seen.top(), top);
    QCOMPARE(seen.x() + seen.width(), right);

    // Shown again after the main window moved: placed anew.
    main.move(10, 20);
    QTimer::singleShot(0, this, [&] {
        seen = dialog.frameGeometry();
        dialog.reject();
    });
    dialog.showUnder(&main);
    QCOMPARE(seen.top(), std::min(20 + mainWindow.height(), 800 - 164));
    QCOMPARE(seen.x() + seen.width(), std::clamp(10 + mainWindow.width(), 334, 800));
}

void TestDonationDialog::buttonsOpenDonationPage_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("page");

    QTest::newRow("host") << "https://example.org"
                          << "https://example.org/donate.html";
    QTest::newRow("host with a path") << "http://donate.example.net/tabulon"
                                      << "http://donate.example.net/tabulon/donate.html";
    QTest::newRow("surrounding blanks") << "  https://example.org  "
                                        << "https://example.org/donate.html";
}

void TestDonationDialog::buttonsOpenDonationPage()
{
    QFETCH(QString, base);
    QFETCH(QString, page);

    DonationDialog dialog;
    dialog.setDonateAddress(base);
    dialog.show();
    for (QToolButton* button :
         {part<QToolButton>(dialog, "webMoneyButton"), part<QToolButton>(dialog, "yandexMoneyButton")}) {
        opened.clear();
        button->click();
        QCOMPARE(opened, QStringList{page});
        QVERIFY(dialog.isVisible());  // the dialog stays open
    }
    QVERIFY(messages.isEmpty());
}

void TestDonationDialog::unusableAddressOpensNothing_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("message");

    QTest::newRow("not set") << QString() << DonationDialog::kNoAddressMessage;
    QTest::newRow("blank") << QStringLiteral("   ") << DonationDialog::kNoAddressMessage;
    QTest::newRow("local file") << QStringLiteral("file:///usr/bin") << DonationDialog::kNotWebAddressMessage;
    QTest::newRow("other scheme") << QStringLiteral("ftp://example.org") << DonationDialog::kNotWebAddressMessage;
    QTest::newRow("no scheme") << QStringLiteral("example.org") << DonationDialog::kNotWebAddressMessage;
}

void TestDonationDialog::unusableAddressOpensNothing()
{
    QFETCH(QString, base);
    QFETCH(QString, message);

    DonationDialog dialog;
    dialog.setDonateAddress(base);
    for (QToolButton* button :
         {part<QToolButton>(dialog, "webMoneyButton"), part<QToolButton>(dialog, "yandexMoneyButton")}) {
        messages.clear();
        button->click();
        QCOMPARE(messages, QStringList{message});
    }
    QVERIFY(opened.isEmpty());

    // The message leads to the addresses dialog when the organiser asks.
    QSignalSpy wanted(&dialog, &DonationDialog::addressesWanted);
    part<QToolButton>(dialog, "webMoneyButton")->click();
    QCOMPARE(wanted.count(), 0);
    wantsAddresses = true;
    part<QToolButton>(dialog, "webMoneyButton")->click();
    QCOMPARE(wanted.count(), 1);
}

void TestDonationDialog::buttonsShowPictures()
{
    DonationDialog dialog;
    for (QToolButton* button :
         {part<QToolButton>(dialog, "webMoneyButton"), part<QToolButton>(dialog, "yandexMoneyButton")}) {
        QVERIFY(!button->icon().isNull());
        QVERIFY(!button->icon().pixmap(QSize(20, 20)).isNull());
    }
    QVERIFY(part<QToolButton>(dialog, "webMoneyButton")->icon().pixmap(20, 20).toImage() !=
            part<QToolButton>(dialog, "yandexMoneyButton")->icon().pixmap(20, 20).toImage());
    QCOMPARE(part<QGroupBox>(dialog, "webMoneyGroup")->title(), QStringLiteral(" WebMoney "));
    QCOMPARE(part<QGroupBox>(dialog, "yandexMoneyGroup")->title(), QStringLiteral(" Яндекс.Деньги "));
}

QTEST_MAIN(TestDonationDialog)
#include "TestDonationDialog.moc"
