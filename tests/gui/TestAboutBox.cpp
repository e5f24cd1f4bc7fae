#include "app/AboutBox.h"
#include "app/VersionInfo.h"
#include "version/Version.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <algorithm>

using tabulon::VersionInfo;
Q_DECLARE_METATYPE(tabulon::VersionInfo)

namespace {

VersionInfo withStrings(std::initializer_list<std::pair<QString, QString>> strings)
{
    VersionInfo info;
    info.fileVersion = std::array<quint16, 4>{6, 5, 0, 3};
    for (const auto& [key, value] : strings)
        info.strings.insert(key, value);
    return info;
}

// The text labels of a box, top to bottom (the icon is a label without text).
QList<QLabel*> textLabels(const QDialog& box)
{
    QList<QLabel*> labels;
    for (QLabel* label : box.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels.append(label);
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    return labels;
}

QStringList textsOf(const QList<QLabel*>& labels)
{
    QStringList texts;
    for (QLabel* label : labels)
        texts << label->text();
    return texts;
}

}  // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void shippedVersion();
    void versionText_data();
    void versionText();
    void aboutBoxTexts_data();
    void aboutBoxTexts();
    void aboutBoxLayout_data();
    void aboutBoxLayout();
    void noVersionInformationNoBox();
    void showAboutBoxRunsModally();
};

void TestAboutBox::shippedVersion()
{
    QCOMPARE(tabulon::getFileVersionString(), QStringLiteral("6.5.0.3"));
    QCOMPARE(tabulon::getFileVersionString(), QString::fromLatin1(tabulon::kProgramVersion));
    const auto info = tabulon::programVersionInfo();
    QCOMPARE(tabulon::fileVersionText(info), QStringLiteral("6.5.0.3"));
    QCOMPARE(info.strings.value("FileVersion"), tabulon::getFileVersionString());
    QCOMPARE(info.strings.value("ProductVersion"), QStringLiteral("6.5.0.3"));
    QCOMPARE(info.strings.value("ProductName"), QStringLiteral("Tabulon"));
    QVERIFY(info.strings.value("CompanyName").size() > 1);
    QVERIFY(!info.strings.contains("Author"));
}

void TestAboutBox::versionText_data()
{
    QTest::addColumn<VersionInfo>("info");
    QTest::addColumn<QString>("expected");

    VersionInfo none;
    VersionInfo shipped;
    shipped.fileVersion = std::array<quint16, 4>{6, 5, 0, 3};
    VersionInfo limits;
    limits.fileVersion = std::array<quint16, 4>{0, 65535, 10, 0};
    QTest::newRow("no numbers") << none << QString();
    QTest::newRow("shipped form") << shipped << QStringLiteral("6.5.0.3");
    QTest::newRow("word limits") << limits << QStringLiteral("0.65535.10.0");
}

void TestAboutBox::versionText()
{
    QFETCH(VersionInfo, info);
    QFETCH(QString, expected);
    QCOMPARE(tabulon::fileVersionText(info), expected);
    QCOMPARE(tabulon::fileVersionText(std::nullopt), QString());
}

void TestAboutBox::aboutBoxTexts_data()
{
    QTest::addColumn<VersionInfo>("info");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("shipped keys") << withStrings({{"ProductName", "Tabulon"},
                                                  {"FileVersion", "6.5.0.3"},
                                                  {"CompanyName", "Tabulon developers"},
                                                  {"ProductVersion", "6.5.0.3"},
                                                  {"LegalCopyright", ""}})
                                  << QStringList{"Tabulon", "Версия: 6.5.0.3", "Автор: Tabulon developers"};
    QTest::newRow("author too") << withStrings({{"Author", "Иван"},
                                                {"CompanyName", "Команда"},
                                                {"ProductName", "Tabulon"},
                                                {"FileVersion", "1.0"}})
                                << QStringList{"Tabulon", "Версия: 1.0", "Автор: Команда", "Автор: Иван"};
    QTest::newRow("one character or empty omitted")
        << withStrings({{"ProductName", "Tabulon"}, {"FileVersion", "6"}, {"CompanyName", ""}, {"Author", "ab"}})
        << QStringList{"Tabulon", "Автор: ab"};
    QTest::newRow("no product name") << withStrings({{"FileVersion", "6.5.0.3"}, {"CompanyName", "Tabulon developers"}})
                                     << QStringList{"Версия: 6.5.0.3", "Автор: Tabulon developers"};
    QTest::newRow("no keys at all") << withStrings({}) << QStringList{};
}

void TestAboutBox::aboutBoxTexts()
{
    QFETCH(VersionInfo, info);
    QFETCH(QStringList, expected);
    const auto box = tabulon::buildAboutBox(info, nullptr);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(textsOf(textLabels(*box)), expected);
    const auto* product = box->findChild<QLabel*>("productNameLabel");
    if (product) {
        QVERIFY(product->font().bold());
        QCOMPARE(product->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }
    for (QLabel* label : textLabels(*box))
        if (label != product)
            QVERIFY(!label->font().bold());
}

void TestAboutBox::aboutBoxLayout_data()
{
    QTest::addColumn<QString>("company");
    QTest::newRow("short author") << QStringLiteral("Ян");
    QTest::newRow("author longer than the product")
        << QStringLiteral("Объединённая команда разработчиков программы для организаторов соревнований");
}

void TestAboutBox::aboutBoxLayout()
{
    QFETCH(QString, company);
    const auto box = tabulon::buildAboutBox(
        withStrings({{"ProductName", "Tabulon"}, {"FileVersion", "6.5.0.3"}, {"CompanyName", company}}), nullptr);
    QVERIFY(box);
    const auto* image = box->findChild<QLabel*>("iconLabel");
    QVERIFY(image);
    QVERIFY(!image->pixmap().isNull());
    const QList<QLabel*> labels = textLabels(*box);
    QCOMPARE(labels.size(), 3);

    // The labels sit beside the icon, one below the other, and all fit with
    // a margin; the widest one sets the width.
    QCOMPARE(labels.first()->y(), image->y());
    int widestRight = 0;
    for (int i = 0; i < labels.size(); ++i) {
        QLabel* label = labels[i];
        QVERIFY(label->x() > image->x() + image->width());
        QVERIFY(label->x() + label->width() + 20 <= box->width());
        if (i > 0)
            QVERIFY(label->y() >= labels[i - 1]->y() + labels[i - 1]->height());
        widestRight = std::max(widestRight, label->x() + label->width());
    }
    QCOMPARE(box->width(), widestRight + 20);
    if (company.size() > 20) {
        auto* author = box->findChild<QLabel*>("companyNameLabel");
        QCOMPARE(author->x() + author->width(), widestRight);
    }

    // The rule and then the Ok button come below the text, the button
    // centred and inside the box.
    const auto* ok = box->findChild<QPushButton*>("okButton");
    const auto* bevel = box->findChild<QFrame*>("bevel");
    QVERIFY(ok && bevel);
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    const int textBottom = labels.last()->y() + labels.last()->height();
    QCOMPARE(box->height(), textBottom + 85);
    QVERIFY(bevel->y() > textBottom);
    QVERIFY(ok->y() > bevel->y() + bevel->height());
    QVERIFY(ok->y() + ok->height() < box->height());
    QVERIFY(qAbs((ok->x() + ok->width() / 2.0) - box->width() / 2.0) <= 1.0);
    QCOMPARE(bevel->width(), box->width());
}

void TestAboutBox::noVersionInformationNoBox()
{
    QVERIFY(!tabulon::buildAboutBox(std::nullopt, nullptr));
}

void TestAboutBox::showAboutBoxRunsModally()
{
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 400, 300);
    mainWindow.show();

    QStringList seen;
    QRect seenGeometry;
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        wasModal = box->isModal();
        seen = textsOf(textLabels(*box));
        seenGeometry = box->frameGeometry();
        box->findChild<QPushButton*>("okButton")->click();
    });
    tabulon::showAboutBox(&mainWindow);

    QVERIFY(wasModal);
    QCOMPARE(seen, (QStringList{"Tabulon", "Версия: 6.5.0.3", "Автор: Tabulon developers"}));
    const QRect screen = mainWindow.screen()->availableGeometry();
    QVERIFY(qAbs(seenGeometry.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(seenGeometry.center().y() - screen.center().y()) <= 1);
    // Freed when it closed.
    QVERIFY(mainWindow.findChildren<QDialog*>().isEmpty());
}

QTEST_MAIN(TestAboutBox)
#include "TestAboutBox.moc"
