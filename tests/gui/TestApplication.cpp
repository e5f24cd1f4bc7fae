#include "app/Application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <clocale>

using namespace tabulon;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    // Qt appends an application display name to every window title that
    // does not end with it ("Tabulon [Режим Формула-2] — Tabulon"). Without
    // one of its own the display name follows the application name, which
    // is how its absence shows.
    void noDisplayNameForTheTitles()
    {
        setUpApplication(*qApp);
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tabulon"));
        QApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
        QApplication::setApplicationName(QStringLiteral("Tabulon"));
    }

    // The user's locale must not change how the C library reads and writes
    // the numbers of a run (a decimal comma locale would break both).
    void numbersInCNotation()
    {
        QVERIFY(std::setlocale(LC_NUMERIC, "C.UTF-8") || std::setlocale(LC_NUMERIC, "C.utf8"));
        setUpApplication(*qApp);
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    }

    // Qt's own dialogs and buttons speak the program's language.
    void qtTextsInRussian()
    {
        QVERIFY(setUpApplication(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(labels.contains(QStringLiteral("Папка:")) || labels.join(' ').contains(QStringLiteral("Имя файла")),
                 qPrintable(labels.join(" | ")));
    }
};

QTEST_MAIN(TestApplication)
#include "TestApplication.moc"
