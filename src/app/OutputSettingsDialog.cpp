/*
 * Holds output settings in the controls of a modal two-page dialog and saves them into one section
 * of a settings file. The constructor builds both pages and fills them from a default
 * OutputSettings; from then on loadSettings() and currentSettings() copy between the controls and
 * a settings value, both through columnBoxes() so that column flags keep one order. showForTab()
 * stores the tab, and showEvent() adapts the controls to it before the dialog appears.
 * saveAndClose() resolves the same tab to an output section, rereads the file, replaces that
 * section and writes it back, so setSettingsFile() has to come before it.
 */
#include "app/OutputSettingsDialog.h"

#include "registry/Competition.h"

#include "settings/IniFile.h"
#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QShowEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// Ticked, as every column and option is until the settings say otherwise;
// named for what it is, as tests and tools find it.
QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(true);
    return box;
}

// Stacks the boxes from top to bottom in list order. The closing stretch takes up spare height, so
// the boxes stay together at the top when the group is taller than they need.
QGroupBox* group(const QString& title, const char* name, std::initializer_list<QCheckBox*> boxes, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(box);
    for (QCheckBox* checkBox : boxes)
        column->addWidget(checkBox);  // the layout makes the group its parent
    column->addStretch();
    return box;
}

}  // namespace

OutputSettingsDialog::OutputSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки вывода данных"));
    // Clears only the "?" title bar button and keeps the other flags the dialog was created with.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont font(QStringLiteral("Arial"));
    // A size in pixels, unlike one in points, does not follow the screen's logical DPI.
    font.setPixelSize(13);
    setFont(font);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    // Both builders need pages_ as parent, and the tab chain and loadSettings() further down use
    // the controls they create, so this order has to stay.
    buildDetailedPage();
    buildFinalPage();

    saveButton_ = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    // As the default button it also answers Enter pressed elsewhere in the dialog.
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &OutputSettingsDialog::saveAndClose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages_);
    outer->addLayout(buttons);
    // The layout holds the dialog at its size hint and follows it, so the caption changes in
    // adaptToActiveTab() resize the dialog by themselves.
    outer->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border
    // Down each group in turn, then the second page, then "Сохранить".
    chainTabOrder({pages_, recordBox_, rankBox_, profileBox_, placeBox_, nickBox_, positionBox_, speedBox_, errorsBox_,
                   errorPercentBox_, pointsBox_, speedLimitCombo_, dropZeroBox_, normalMileageBox_, noErrorMileageBox_,
                   totalMileageBox_, saveButton_});

    // Replaces the ticks set by checkBox() with the defaults of OutputSettings, so the controls
    // hold a complete set of values before anything is loaded.
    loadSettings(OutputSettings{});
}

// "Подробная таблица": which columns of the participant and of each race the
// detailed table keeps.
void OutputSettingsDialog::buildDetailedPage()
{
    detailedPage_ = new QWidget(pages_);
    detailedPage_->setObjectName(QStringLiteral("detailedPage"));
    // The order on the page comes from the list given to group(), the order in storage from
    // columnBoxes(). Moving a box here leaves saved data alone, but the tab chain in the
    // constructor has to be moved to match.
    recordBox_ = checkBox(QStringLiteral("Рекорд"), "recordBox", detailedPage_);
    rankBox_ = checkBox(QStringLiteral("Ранг"), "rankBox", detailedPage_);
    profileBox_ = checkBox(QStringLiteral("Профиль"), "profileBox", detailedPage_);
    placeBox_ = checkBox(QStringLiteral("Место"), "placeBox", detailedPage_);
    nickBox_ = checkBox(QStringLiteral("Ник"), "nickBox", detailedPage_);
    participantGroup_ = group(QStringLiteral("Данные об участнике:"), "participantGroup",
                              {recordBox_, rankBox_, profileBox_, placeBox_, nickBox_}, detailedPage_);

    positionBox_ = checkBox(QStringLiteral("Позиция"), "positionBox", detailedPage_);
    speedBox_ = checkBox(QStringLiteral("Скорость"), "speedBox", detailedPage_);
    errorsBox_ = checkBox(QStringLiteral("Ошибки"), "errorsBox", detailedPage_);
    errorPercentBox_ = checkBox(QStringLiteral("% ошибок"), "errorPercentBox", detailedPage_);
    pointsBox_ = checkBox(QStringLiteral("Очки"), "pointsBox", detailedPage_);
    raceResultsGroup_ = group(QStringLiteral("Результаты заездов:"), "raceResultsGroup",
                              {positionBox_, speedBox_, errorsBox_, errorPercentBox_, pointsBox_}, detailedPage_);

    auto* detailed = new QHBoxLayout(detailedPage_);
    detailed->addWidget(participantGroup_);
    detailed->addWidget(raceResultsGroup_);
    pages_->addTab(detailedPage_, QStringLiteral("Подробная таблица"));
}

// "Итоговая таблица": the speed limit for points and the final table's options.
void OutputSettingsDialog::buildFinalPage()
{
    finalPage_ = new QWidget(pages_);
    finalPage_->setObjectName(QStringLiteral("finalPage"));
    speedLimitLabel_ = new QLabel(QStringLiteral("Ограничение по скорости:"), finalPage_);
    speedLimitLabel_->setObjectName(QStringLiteral("speedLimitLabel"));
    speedLimitLabel_->setToolTip(QStringLiteral("все, кто ехал меньше, очки получать не будут"));
    speedLimitCombo_ = new QComboBox(finalPage_);
    speedLimitCombo_->setObjectName(QStringLiteral("speedLimitCombo"));
    // Editable so that a stored or typed speed outside the list can be shown; loadSettings()
    // relies on this when it sets the text directly.
    speedLimitCombo_->setEditable(true);
    // Typed text is a value in its own right, never a new list item.
    speedLimitCombo_->setInsertPolicy(QComboBox::NoInsert);
    speedLimitCombo_->setToolTip(QStringLiteral("Выберите наименьшую скорость, с которой начисляются очки"));
    // Both ends are included: 350, 355 and so on up to 430, which makes 17 entries.
    for (int speed = 350; speed <= 430; speed += 5)
        speedLimitCombo_->addItem(QString::number(speed));
    speedLimitLabel_->setBuddy(speedLimitCombo_);
    dropZeroBox_ = checkBox(QStringLiteral("Удалить из таблицы набравших  0 очков"), "dropZeroBox", finalPage_);
    normalMileageBox_ = checkBox(QStringLiteral("Выводить пробег обычных"), "normalMileageBox", finalPage_);
    noErrorMileageBox_ = checkBox(QStringLiteral("Выводить пробег безошибочных"), "noErrorMileageBox", finalPage_);
    totalMileageBox_ = checkBox(QStringLiteral("Суммарный пробег"), "totalMileageBox", finalPage_);

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(speedLimitLabel_);
    speedRow->addWidget(speedLimitCombo_);
    speedRow->addStretch();
    auto* finalColumn = new QVBoxLayout(finalPage_);
    finalColumn->addLayout(speedRow);
    for (QCheckBox* box : {dropZeroBox_, normalMileageBox_, noErrorMileageBox_, totalMileageBox_})
        finalColumn->addWidget(box);
    finalColumn->addStretch();
    pages_->addTab(finalPage_, QStringLiteral("Итоговая таблица"));
}

void OutputSettingsDialog::setSettingsFile(const std::filesystem::path& file)
{
    settingsFile_ = file;
}

// Only stores the tab. A dialog already on screen keeps its enabled states until
// adaptToActiveTab() runs, while activeSection() sees the new tab at once.
void OutputSettingsDialog::setActiveTab(int tab)
{
    activeTab_ = tab;
}

// The position in this array is the index into OutputSettings::columns, so reordering it would
// attach stored flags to other boxes. It differs from the order on the page: recordBox_ comes
// first there but is index 4 here, and positionBox_ is index 9.
std::array<QCheckBox*, 10> OutputSettingsDialog::columnBoxes() const
{
    return {nickBox_,  rankBox_,         profileBox_, placeBox_,  recordBox_,
            speedBox_, errorPercentBox_, errorsBox_,  pointsBox_, positionBox_};
}

// Empty in two cases: the tab has no competition, or its competition has no output section.
// Callers treat both alike.
std::optional<OutputSection> OutputSettingsDialog::activeSection() const
{
    const Competition* competition = competitionOfTab(activeTab_);
    return competition ? competition->outputSection : std::nullopt;
}

// Overwrites every setting held in the controls, unsaved edits included. Enabled states are left
// to adaptToActiveTab().
void OutputSettingsDialog::loadSettings(const OutputSettings& settings)
{
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(settings.columns[i]);
    dropZeroBox_->setChecked(settings.deleteZero);
    normalMileageBox_->setChecked(settings.normalMileage);
    noErrorMileageBox_->setChecked(settings.noErrorMileage);
    totalMileageBox_->setChecked(settings.totalMileage);
    // Sets the text rather than picking a list entry, so a stored "402" appears as it is although
    // the list goes from 400 to 405.
    speedLimitCombo_->setEditText(QString::fromStdString(settings.speedLimit));
}

// The inverse of loadSettings(). A greyed box still counts with its tick, and the speed limit is
// the text as typed, with no check that it is a number or within the list's range.
OutputSettings OutputSettingsDialog::currentSettings() const
{
    OutputSettings settings;
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        settings.columns[i] = boxes[i]->isChecked();
    settings.deleteZero = dropZeroBox_->isChecked();
    settings.normalMileage = normalMileageBox_->isChecked();
    settings.noErrorMileage = noErrorMileageBox_->isChecked();
    settings.totalMileage = totalMileageBox_->isChecked();
    settings.speedLimit = speedLimitCombo_->currentText().toStdString();
    return settings;
}

// The tab has to be set before exec(), because the showing it causes reads activeTab_. Settings
// are not loaded here: the controls appear with the values they already hold. The result is
// Accepted after saveAndClose() succeeds and Rejected when the dialog is dismissed.
int OutputSettingsDialog::showForTab(int tab)
{
    setActiveTab(tab);
    pages_->setCurrentWidget(finalPage_);
    return exec();
}

void OutputSettingsDialog::showEvent(QShowEvent* event)
{
    adaptToActiveTab();
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them leaves the dialog where the user moved it.
    if (!event->spontaneous())
        placement::centreOn(this, parentWidget());
}

void OutputSettingsDialog::adaptToActiveTab()
{
    // These captions replace the ones given in buildFinalPage().
    normalMileageBox_->setText(QStringLiteral("Пробег в Обычном"));
    noErrorMileageBox_->setText(QStringLiteral("Пробег в Безошибочном"));
    speedLimitLabel_->setVisible(true);
    speedLimitCombo_->setVisible(true);

    // The participant columns are fixed by the competition's own layout; the
    // League alone lets the organiser drop the rank. Every state is set on
    // each showing so that a League showing after a Formula-2 one does not
    // inherit the greyed rank box.
    const auto section = activeSection();
    // An empty section equals neither value, so a tab without one leaves all five participant
    // boxes enabled. Formula2 greys all five; League greys four and keeps the rank box usable.
    const bool fixedParticipants = section == OutputSection::Formula2 || section == OutputSection::League;
    for (QCheckBox* box : {nickBox_, profileBox_, placeBox_, recordBox_})
        box->setEnabled(!fixedParticipants);
    rankBox_->setEnabled(section != OutputSection::Formula2);
}

// Both failures return before accept(), so the dialog stays open with its edits and the user can
// try again. Without an active section nothing is written and the dialog simply closes as
// accepted.
void OutputSettingsDialog::saveAndClose()
{
    if (const auto section = activeSection()) {
        // Only this competition's section changes; everything else in the
        // file stays as the main window last wrote it.
        IniFile::LoadResult loaded;
        // Read afresh on each save, since the dialog keeps no copy of the file. Only the status
        // Unreadable stops the save; any other goes on to the write below.
        IniFile ini = IniFile::load(settingsFile_, &loaded);
        // A file that could not be read is never written over: what it
        // holds would be lost.
        if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(loaded.message));
            return;
        }
        writeOutputSettings(ini, *section, currentSettings());
        if (!ini.save(settingsFile_)) {
            // The path goes into the message by way of UTF-16, which keeps characters that a
            // narrow system encoding might not hold.
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Не удалось сохранить настройки в файл \"%1\".")
                                     .arg(QString::fromStdU16String(settingsFile_.u16string())));
            return;
        }
    }
    accept();
}

}  // namespace tabulon
