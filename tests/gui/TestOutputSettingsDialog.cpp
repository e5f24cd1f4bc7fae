/*
 * Drives an OutputSettingsDialog through its widgets, looked up by name with part<>, and checks
 * what arrives in the controls, in the OutputSettings value and in the settings file. Data goes
 * from an IniFile through readOutputSettings() and loadSettings() into the controls, and comes
 * back through currentSettings() or, on saving, into one section of the file. The tab number given
 * to setActiveTab() or showForTab() decides which section is written and which boxes are enabled.
 * Where a call blocks in a modal loop, the test queues its step with whenModal() first and
 * compares the collected values after the call has returned.
 */
#include "WidgetParts.h"
#include "app/OutputSettingsDialog.h"

#include "settings/IniFile.h"
#include "settings/Settings.h"

#include "TestHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <array>
#include <functional>

using namespace tabulon;
using tabulon::testing::part;
using tabulon::testing::readFile;
using tabulon::testing::TempDir;

namespace {

// Numbers for setActiveTab() and showForTab(), one per competition. They are unrelated to the page
// indexes of the dialog's own "pages" widget, where index 1 is the final table page.
constexpr int kFormula2Tab = 1;
constexpr int kLeagueTab = 2;
constexpr int kEnglishTab = 4;

// A settings file with every competition's "summ" ticked and something the
// dialog has no business touching.
const char* const kStoredFile = "[Position]\r\nX=15\r\nY=20\r\n"
                                "[F2]\r\nsumm=1\r\nspeed=0\r\n"
                                "[Liga]\r\nsumm=1\r\nspeed=350\r\n"
                                "[English]\r\nsumm=1\r\nspeed=200\r\n";

// Runs `step` once the modal loop that is about to start is running; never
// after `owner` has gone.
void whenModal(QObject* owner, std::function<void()> step)
{
    // A zero timer fires only once an event loop runs, so this has to be called before the
    // blocking call, not after it.
    QTimer::singleShot(0, owner, std::move(step));
}

// The fourteen options in key order: "1".."10", "delete", "normal", "no_error", "summ".
std::array<bool, 14> flags(const OutputSettings& s)
{
    // The copy relies on `columns` holding ten entries, which fill indexes 0 to 9; an eleventh
    // would be overwritten by deleteZero.
    std::array<bool, 14> out{};
    std::copy(s.columns.begin(), s.columns.end(), out.begin());
    out[10] = s.deleteZero;
    out[11] = s.normalMileage;
    out[12] = s.noErrorMileage;
    out[13] = s.totalMileage;
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestOutputSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void enabledStatesFollowTheActiveTab_data();
    void enabledStatesFollowTheActiveTab();
    void showingReplacesTheMileageCaptions();
    void tabChainRunsDownEachGroupThenToSave();
    void opensOnTheFinalTablePageWithTheStoredSpeed_data();
    void opensOnTheFinalTablePageWithTheStoredSpeed();
    void speedListAndFreeText();
    void storedKeysFeedTheirControls();
    void savingWritesOnlyTheActiveSection_data();
    void savingWritesOnlyTheActiveSection();
    void closeBoxKeepsTheFileButNotTheControls();
    void saveFailureNamesTheFileAndStaysOpen();
};

void TestOutputSettingsDialog::enabledStatesFollowTheActiveTab_data()
{
    // Each row names the tab of a first showing and the tab of a second one; the two flags
    // describe the second. The previousTab value 0 matches none of the tab constants.
    QTest::addColumn<int>("previousTab");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("rankEnabled");
    QTest::addColumn<bool>("otherParticipantsEnabled");

    QTest::newRow("Formula-2") << 0 << kFormula2Tab << false << false;
    QTest::newRow("League") << 0 << kLeagueTab << true << false;
    // The greyed rank box of an earlier Formula-2 showing must not stick.
    QTest::newRow("League after Formula-2") << kFormula2Tab << kLeagueTab << true << false;
    QTest::newRow("English after Formula-2") << kFormula2Tab << kEnglishTab << true << true;
}

void TestOutputSettingsDialog::enabledStatesFollowTheActiveTab()
{
    QFETCH(int, previousTab);
    QFETCH(int, tab);
    QFETCH(bool, rankEnabled);
    QFETCH(bool, otherParticipantsEnabled);

    OutputSettingsDialog dialog;
    // The same dialog is shown twice because a state left over from the first showing can only be
    // seen on a reused dialog. In "League after Formula-2" the rank box has to go from disabled
    // back to enabled.
    dialog.setActiveTab(previousTab);
    dialog.show();
    dialog.hide();
    dialog.setActiveTab(tab);
    dialog.show();

    QCOMPARE(part<QCheckBox>(dialog, "rankBox")->isEnabled(), rankEnabled);
    // These four boxes share one expectation: among the rows, they are enabled for English alone.
    for (QCheckBox* box : {part<QCheckBox>(dialog, "nickBox"), part<QCheckBox>(dialog, "profileBox"),
                           part<QCheckBox>(dialog, "placeBox"), part<QCheckBox>(dialog, "recordBox")})
        QVERIFY2(box->isEnabled() == otherParticipantsEnabled, qPrintable(box->text()));
    for (QCheckBox* box : {part<QCheckBox>(dialog, "speedBox"), part<QCheckBox>(dialog, "errorPercentBox"),
                           part<QCheckBox>(dialog, "errorsBox"), part<QCheckBox>(dialog, "pointsBox"),
                           part<QCheckBox>(dialog, "positionBox"), part<QCheckBox>(dialog, "dropZeroBox"),
                           part<QCheckBox>(dialog, "normalMileageBox"), part<QCheckBox>(dialog, "noErrorMileageBox"),
                           part<QCheckBox>(dialog, "totalMileageBox")})
        QVERIFY2(box->isEnabled(), qPrintable(box->text()));
    // isVisibleTo() asks whether the widget would be visible if finalPage were, so the check holds
    // whichever page is in front.
    QVERIFY(part<QLabel>(dialog, "speedLimitLabel")->isVisibleTo(part<QWidget>(dialog, "finalPage")));
    QVERIFY(part<QComboBox>(dialog, "speedLimitCombo")->isVisibleTo(part<QWidget>(dialog, "finalPage")));
}

void TestOutputSettingsDialog::tabChainRunsDownEachGroupThenToSave()
{
    OutputSettingsDialog dialog;
    // English is the tab on which all ten column boxes are enabled. Tab skips disabled widgets, so
    // on another tab some names would be missing from the chain.
    dialog.setActiveTab(kEnglishTab);
    dialog.show();
    dialog.activateWindow();
    // show() and activateWindow() only request activation. Focus moves with the Tab key in an
    // active window, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* pages = part<QTabWidget>(dialog, "pages");
    QCOMPARE(tabulon::testing::tabChain(pages),
             (QStringList{"tabBar", "recordBox", "rankBox", "profileBox", "placeBox", "nickBox", "positionBox",
                          "speedBox", "errorsBox", "errorPercentBox", "pointsBox", "saveButton"}));
    // A page index, not a competition number. The boxes of the page now hidden leave the chain,
    // while the tab bar and the save button stay at its two ends.
    pages->setCurrentIndex(1);
    QCOMPARE(tabulon::testing::tabChain(pages),
             (QStringList{"tabBar", "speedLimitCombo", "dropZeroBox", "normalMileageBox", "noErrorMileageBox",
                          "totalMileageBox", "saveButton"}));
}

void TestOutputSettingsDialog::showingReplacesTheMileageCaptions()
{
    OutputSettingsDialog dialog;
    // The longer captions can only be read before the first show(), which replaces them.
    QCOMPARE(part<QCheckBox>(dialog, "normalMileageBox")->text(), QStringLiteral("Выводить пробег обычных"));
    QCOMPARE(part<QCheckBox>(dialog, "noErrorMileageBox")->text(), QStringLiteral("Выводить пробег безошибочных"));
    dialog.setActiveTab(kLeagueTab);
    dialog.show();
    QCOMPARE(part<QCheckBox>(dialog, "normalMileageBox")->text(), QStringLiteral("Пробег в Обычном"));
    QCOMPARE(part<QCheckBox>(dialog, "noErrorMileageBox")->text(), QStringLiteral("Пробег в Безошибочном"));
    // The comparison is exact, so the two spaces before the 0 are part of the expected caption.
    QCOMPARE(part<QCheckBox>(dialog, "dropZeroBox")->text(), QStringLiteral("Удалить из таблицы набравших  0 очков"));
    QCOMPARE(part<QCheckBox>(dialog, "totalMileageBox")->text(), QStringLiteral("Суммарный пробег"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки вывода данных"));
}

void TestOutputSettingsDialog::opensOnTheFinalTablePageWithTheStoredSpeed_data()
{
    // The section travels as an int, so OutputSection need not be known to Qt's meta-type system;
    // the test casts it back.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("speed");

    QTest::newRow("Formula-2") << kFormula2Tab << int(OutputSection::Formula2) << "0";
    QTest::newRow("League") << kLeagueTab << int(OutputSection::League) << "350";
    QTest::newRow("English") << kEnglishTab << int(OutputSection::English) << "200";
}

void TestOutputSettingsDialog::opensOnTheFinalTablePageWithTheStoredSpeed()
{
    QFETCH(int, tab);
    QFETCH(int, section);
    QFETCH(QString, speed);

    OutputSettingsDialog dialog;
    // No key is stored in this IniFile, so the expected speeds 0, 350 and 200 are the values
    // readOutputSettings() falls back to for each section.
    dialog.loadSettings(readOutputSettings(IniFile{}, OutputSection(section)));
    // Moves to the other page first; otherwise the page check could pass without showForTab()
    // changing anything.
    part<QTabWidget>(dialog, "pages")->setCurrentWidget(part<QWidget>(dialog, "detailedPage"));

    QString shownPage;
    QString shownSpeed;
    bool wasModal = false;
    // The step only collects values. A failing QCOMPARE in here would return from the lambda
    // before close() and leave showForTab() waiting in its loop.
    whenModal(&dialog, [&] {
        shownPage = part<QTabWidget>(dialog, "pages")->tabText(part<QTabWidget>(dialog, "pages")->currentIndex());
        shownSpeed = part<QComboBox>(dialog, "speedLimitCombo")->currentText();
        wasModal = QApplication::activeModalWidget() == &dialog;
        dialog.close();
    });
    dialog.showForTab(tab);

    QVERIFY(wasModal);
    QCOMPARE(shownPage, QStringLiteral("Итоговая таблица"));
    QCOMPARE(shownSpeed, speed);
    QCOMPARE(dialog.activeTab(), tab);
}

void TestOutputSettingsDialog::speedListAndFreeText()
{
    OutputSettingsDialog dialog;
    QStringList items;
    for (int i = 0; i < part<QComboBox>(dialog, "speedLimitCombo")->count(); ++i)
        items << part<QComboBox>(dialog, "speedLimitCombo")->itemText(i);
    // 350 to 430 in steps of 5, both ends included, makes 17 entries.
    QStringList expected;
    for (int speed = 350; speed <= 430; speed += 5)
        expected << QString::number(speed);
    QCOMPARE(items, expected);
    QVERIFY(part<QComboBox>(dialog, "speedLimitCombo")->isEditable());

    // Index 3 is 350 + 3 * 5 = 365.
    part<QComboBox>(dialog, "speedLimitCombo")->setCurrentIndex(3);
    QCOMPARE(dialog.currentSettings().speedLimit, std::string("365"));

    // Typing is not limited to the list, and typed text does not grow it.
    dialog.show();
    part<QComboBox>(dialog, "speedLimitCombo")->clearEditText();
    QTest::keyClicks(part<QComboBox>(dialog, "speedLimitCombo"), QStringLiteral("abc 12"));
    // Return is the key on which an editable QComboBox by default adds the typed text to its list,
    // so the count below would become 18 if the dialog left that on.
    QTest::keyClick(part<QComboBox>(dialog, "speedLimitCombo"), Qt::Key_Return);
    QCOMPARE(dialog.currentSettings().speedLimit, std::string("abc 12"));
    QCOMPARE(part<QComboBox>(dialog, "speedLimitCombo")->count(), expected.size());
}

void TestOutputSettingsDialog::storedKeysFeedTheirControls()
{
    // Each key off on its own, so a control wired to the wrong key shows.
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "delete", "normal", "no_error", "summ"};
    // One key is written as false per pass and the other thirteen are left out, which must read as
    // ticked. With off = 10 only "delete" is false, so dropZeroBox has to be the one unticked box.
    for (int off = 0; off < 14; ++off) {
        IniFile ini;
        ini.writeBool("Liga", keys[off], false);
        // 400 differs from the League fallback of 350, so seeing it proves that the stored value
        // was read.
        ini.writeString("Liga", "speed", "400");
        OutputSettingsDialog dialog;
        dialog.loadSettings(readOutputSettings(ini, OutputSection::League));

        // The order has to match `keys` index by index, since the loop below compares boxes[i]
        // with the key at `off`.
        const QCheckBox* boxes[] = {
            part<QCheckBox>(dialog, "nickBox"),           part<QCheckBox>(dialog, "rankBox"),
            part<QCheckBox>(dialog, "profileBox"),        part<QCheckBox>(dialog, "placeBox"),
            part<QCheckBox>(dialog, "recordBox"),         part<QCheckBox>(dialog, "speedBox"),
            part<QCheckBox>(dialog, "errorPercentBox"),   part<QCheckBox>(dialog, "errorsBox"),
            part<QCheckBox>(dialog, "pointsBox"),         part<QCheckBox>(dialog, "positionBox"),
            part<QCheckBox>(dialog, "dropZeroBox"),       part<QCheckBox>(dialog, "normalMileageBox"),
            part<QCheckBox>(dialog, "noErrorMileageBox"), part<QCheckBox>(dialog, "totalMileageBox")};
        for (int i = 0; i < 14; ++i)
            QVERIFY2(boxes[i]->isChecked() == (i != off), keys[off]);
        QCOMPARE(part<QComboBox>(dialog, "speedLimitCombo")->currentText(), QStringLiteral("400"));

        // The controls hand the same values back to a run.
        QVERIFY2(flags(dialog.currentSettings()) == flags(readOutputSettings(ini, OutputSection::League)), keys[off]);
        QCOMPARE(dialog.currentSettings().speedLimit, std::string("400"));
    }
}

void TestOutputSettingsDialog::savingWritesOnlyTheActiveSection_data()
{
    // `written` is the section name that belongs to the tab; the test expects the other two
    // sections to stay as they were.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("written");

    QTest::newRow("Formula-2") << kFormula2Tab << "F2";
    QTest::newRow("League") << kLeagueTab << "Liga";
    QTest::newRow("English") << kEnglishTab << "English";
}

void TestOutputSettingsDialog::savingWritesOnlyTheActiveSection()
{
    QFETCH(int, tab);
    QFETCH(QString, written);

    TempDir dir;
    const auto file = dir.write("Settings.ini", kStoredFile);

    OutputSettingsDialog dialog;
    dialog.setSettingsFile(file);
    dialog.setActiveTab(tab);
    // open() shows the dialog without blocking, so the controls can be worked directly instead of
    // from a queued step.
    dialog.open();
    // Both edits differ from every stored section: "summ" is 1 in all three, and none has a speed
    // of 365.
    part<QCheckBox>(dialog, "totalMileageBox")->setChecked(false);
    part<QComboBox>(dialog, "speedLimitCombo")->setEditText(QStringLiteral("365"));
    part<QPushButton>(dialog, "saveButton")->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    const IniFile after = IniFile::load(file);
    for (const char* section : {"F2", "Liga", "English"}) {
        const bool isWritten = written == QLatin1String(section);
        // With League active, "summ" must be false in Liga and still true in F2 and English. The
        // fallback of true makes a key missing from the written section fail.
        QCOMPARE(after.readBool(section, "summ", true), !isWritten);
        if (isWritten) {
            QCOMPARE(after.readString(section, "speed", ""), std::string("365"));
            // The stored file lacks these two keys and the test never touches their boxes, so
            // finding them true shows that a save writes the untouched controls too.
            QCOMPARE(after.readBool(section, "delete", false), true);
            QCOMPARE(after.readBool(section, "10", false), true);
        } else {
            // No stored section had "delete", so its presence here would reveal a write to the
            // wrong section.
            QVERIFY2(!after.value(section, "delete"), section);
        }
    }
    // The fallback 0 differs from 15 and 20, so a lost Position section would fail here.
    QCOMPARE(after.readInteger("Position", "X", 0), 15);
    QCOMPARE(after.readInteger("Position", "Y", 0), 20);
}

void TestOutputSettingsDialog::closeBoxKeepsTheFileButNotTheControls()
{
    TempDir dir;
    const auto file = dir.write("Settings.ini", kStoredFile);

    OutputSettingsDialog dialog;
    dialog.setSettingsFile(file);
    // Loads the League values, speed 350 and a ticked total, so the edits made in the step are
    // real changes.
    dialog.loadSettings(readOutputSettings(IniFile::load(file), OutputSection::League));
    whenModal(&dialog, [&] {
        part<QCheckBox>(dialog, "totalMileageBox")->setChecked(false);
        part<QComboBox>(dialog, "speedLimitCombo")->setEditText(QStringLiteral("365"));
        dialog.close();
    });
    QCOMPARE(dialog.showForTab(kLeagueTab), int(QDialog::Rejected));

    // Compares the whole text, line endings included, so even a rewrite with equal values but
    // another layout would fail.
    QCOMPARE(readFile(file), std::string(kStoredFile));
    // Closing discards nothing in the controls: a run started now would get 365 and no total,
    // although the file still says otherwise.
    const OutputSettings live = dialog.currentSettings();
    QCOMPARE(live.speedLimit, std::string("365"));
    QVERIFY(!live.totalMileage);

    // The next tab change reloads the stored values.
    dialog.loadSettings(readOutputSettings(IniFile::load(file), OutputSection::League));
    // Back to the Liga values of the file, which replace the edits 365 and unticked.
    QCOMPARE(dialog.currentSettings().speedLimit, std::string("350"));
    QVERIFY(dialog.currentSettings().totalMileage);
}

void TestOutputSettingsDialog::saveFailureNamesTheFileAndStaysOpen()
{
    TempDir dir;
    // A plain file where the folder should be: the save cannot succeed.
    const auto file = dir.write("not-a-folder", "x") / "Settings.ini";

    OutputSettingsDialog dialog;
    dialog.setSettingsFile(file);
    dialog.setActiveTab(kLeagueTab);
    dialog.open();

    QString shownText;
    // The dialog opened above is itself modal, so the cast tells the message box from it. If no
    // box is up, shownText stays empty and the file name check fails.
    whenModal(&dialog, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            shownText = box->text();
            // Ends the message box's loop, so that saveAndClose() can return.
            box->close();
        }
    });
    dialog.saveAndClose();

    QVERIFY2(shownText.contains(QString::fromStdString(file.string())), qPrintable(shownText));
    QVERIFY(dialog.isVisible());
    // QDialog::open() resets the result to 0, which equals Rejected, so this value shows that
    // nothing accepted the dialog, not that it was closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Supplies main() with a QApplication, which widgets require. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOutputSettingsDialog)
#include "TestOutputSettingsDialog.moc"
