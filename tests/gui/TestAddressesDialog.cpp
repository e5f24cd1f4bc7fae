#include "WidgetParts.h"
#include "app/AddressesDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tabulon;
using tabulon::testing::part;

class TestAddressesDialog : public QObject {
    Q_OBJECT
private slots:
    // What is typed is kept as the program appends paths to it; a field
    // that is no base address is named and the dialog stays open.
    void checksEveryField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");  // empty: accepted

        QTest::newRow("site, trailing slash") << "siteEdit"
                                              << " https://127.0.0.1:8443/ " << QString();
        QTest::newRow("stats, empty") << "statsEdit"
                                      << "" << QString();
        QTest::newRow("site, path") << "siteEdit"
                                    << "http://127.0.0.1/profile"
                                    << "Сайт гонок: нужны только http:// или https:// и имя сервера, без пути "
                                       "после него.";
        QTest::newRow("stats, no scheme") << "statsEdit"
                                          << "127.0.0.1"
                                          << "Сайт статистики: адрес должен начинаться с http:// или https://.";
        QTest::newRow("update, other scheme") << "updateEdit"
                                              << "ftp://127.0.0.1"
                                              << "Сервер обновлений: адрес должен начинаться с http:// или https://.";
        QTest::newRow("donate, login") << "donateEdit"
                                       << "http://me:secret@127.0.0.1"
                                       << "Сайт поддержки проекта: имя и пароль в адресе не хранятся.";
    }

    void checksEveryField()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, problem);

        AddressesDialog dialog;
        dialog.setAddresses({"http://127.0.0.1:1", "http://127.0.0.1:2", "http://127.0.0.1:3", "http://127.0.0.1:4"});
        dialog.show();
        part<QLineEdit>(dialog, field)->setText(typed);
        part<QPushButton>(dialog, "saveButton")->click();
        QCOMPARE(dialog.isVisible(), !problem.isEmpty());
        auto* told = part<QLabel>(dialog, "problemLabel");
        QCOMPARE(told->isVisible() ? told->text() : QString(), problem);
        if (!problem.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            // Nothing typed is taken while a field is refused.
            QCOMPARE(dialog.addresses().site, std::string("http://127.0.0.1:1"));
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Addresses kept = dialog.addresses();
        if (field == "siteEdit")
            QCOMPARE(kept.site, std::string("https://127.0.0.1:8443"));
        if (field == "statsEdit")
            QCOMPARE(kept.stats, std::string());
        QCOMPARE(kept.donate, std::string("http://127.0.0.1:4"));
    }

    // Asked by a run: the question heads the dialog, the missing field has
    // the focus, and the buttons say that the run goes on either way.
    void askingForAMissingAddress()
    {
        AddressesDialog dialog;
        dialog.setAddresses({});
        dialog.setQuestion(QStringLiteral("Адрес сайта статистики не задан."), AddressesDialog::Stats);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(part<QLabel>(dialog, "questionLabel")->isVisible());
        QCOMPARE(part<QLabel>(dialog, "questionLabel")->text(), QStringLiteral("Адрес сайта статистики не задан."));
        QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(dialog, "statsEdit"));
        QCOMPARE(part<QPushButton>(dialog, "saveButton")->text(), QStringLiteral("Сохранить и продолжить"));
        QCOMPARE(part<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Продолжить без адреса"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Адреса сайтов"));
    }
};

QTEST_MAIN(TestAddressesDialog)
#include "TestAddressesDialog.moc"
