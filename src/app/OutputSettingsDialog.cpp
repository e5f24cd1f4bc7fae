#include "app/OutputSettingsDialog.h"

#include "settings/IniFile.h"
#include "widgets/Placement.h"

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

constexpr int kFormula2Tab = 1;
constexpr int kLeagueTab = 2;
constexpr int kEnglishTab = 4;

QCheckBox* checkBox(const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(true);
    return box;
}

}  // namespace

OutputSettingsDialog::OutputSettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки вывода данных"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);

    pages = new QTabWidget(this);

    detailedPage = new QWidget(pages);
    participantGroup = new QGroupBox(QStringLiteral("Данные об участнике:"), detailedPage);
    recordBox = checkBox(QStringLiteral("Рекорд"), participantGroup);
    rankBox = checkBox(QStringLiteral("Ранг"), participantGroup);
    profileBox = checkBox(QStringLiteral("Профиль"), participantGroup);
    placeBox = checkBox(QStringLiteral("Место"), participantGroup);
    nickBox = checkBox(QStringLiteral("Ник"), participantGroup);
    auto* participant = new QVBoxLayout(participantGroup);
    for (QCheckBox* box : {recordBox, rankBox, profileBox, placeBox, nickBox})
        participant->addWidget(box);
    participant->addStretch();

    raceResultsGroup = new QGroupBox(QStringLiteral("Результаты заездов:"), detailedPage);
    positionBox = checkBox(QStringLiteral("Позиция"), raceResultsGroup);
    speedBox = checkBox(QStringLiteral("Скорость"), raceResultsGroup);
    errorsBox = checkBox(QStringLiteral("Ошибки"), raceResultsGroup);
    errorPercentBox = checkBox(QStringLiteral("% ошибок"), raceResultsGroup);
    pointsBox = checkBox(QStringLiteral("Очки"), raceResultsGroup);
    auto* results = new QVBoxLayout(raceResultsGroup);
    for (QCheckBox* box : {positionBox, speedBox, errorsBox, errorPercentBox, pointsBox})
        results->addWidget(box);
    results->addStretch();

    auto* detailed = new QHBoxLayout(detailedPage);
    detailed->addWidget(participantGroup);
    detailed->addWidget(raceResultsGroup);
    pages->addTab(detailedPage, QStringLiteral("Подробная таблица"));

    finalPage = new QWidget(pages);
    speedLimitLabel = new QLabel(QStringLiteral("Ограничение по скорости:"), finalPage);
    speedLimitLabel->setToolTip(QStringLiteral("все, кто ехал меньше, очки получать не будут"));
    speedLimitCombo = new QComboBox(finalPage);
    speedLimitCombo->setEditable(true);
    // Typed text is a value in its own right, never a new list item.
    speedLimitCombo->setInsertPolicy(QComboBox::NoInsert);
    speedLimitCombo->setToolTip(QStringLiteral("Выберите количество заездов"));
    for (int speed = 350; speed <= 430; speed += 5)
        speedLimitCombo->addItem(QString::number(speed));
    speedLimitLabel->setBuddy(speedLimitCombo);
    dropZeroBox = checkBox(QStringLiteral("Удалить из таблицы набравших  0 очков"), finalPage);
    normalMileageBox = checkBox(QStringLiteral("Выводить пробег обычных"), finalPage);
    noErrorMileageBox = checkBox(QStringLiteral("Выводить пробег безошибочных"), finalPage);
    totalMileageBox = checkBox(QStringLiteral("Суммарный пробег"), finalPage);

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(speedLimitLabel);
    speedRow->addWidget(speedLimitCombo);
    speedRow->addStretch();
    auto* finalColumn = new QVBoxLayout(finalPage);
    finalColumn->addLayout(speedRow);
    for (QCheckBox* box : {dropZeroBox, normalMileageBox, noErrorMileageBox, totalMileageBox})
        finalColumn->addWidget(box);
    finalColumn->addStretch();
    pages->addTab(finalPage, QStringLiteral("Итоговая таблица"));

    saveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &OutputSettingsDialog::saveAndClose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

    loadSettings(OutputSettings{});
}

void OutputSettingsDialog::setSettingsFile(const std::filesystem::path& file)
{
    settingsFile_ = file;
}

void OutputSettingsDialog::setActiveTab(int tab)
{
    activeTab_ = tab;
}

std::array<QCheckBox*, 10> OutputSettingsDialog::columnBoxes() const
{
    return {nickBox, rankBox, profileBox, placeBox, recordBox, speedBox, errorPercentBox, errorsBox, pointsBox, positionBox};
}

std::optional<OutputSection> OutputSettingsDialog::activeSection() const
{
    switch (activeTab_) {
    case kFormula2Tab: return OutputSection::Formula2;
    case kLeagueTab: return OutputSection::League;
    case kEnglishTab: return OutputSection::English;
    default: return std::nullopt;
    }
}

void OutputSettingsDialog::loadSettings(const OutputSettings& settings)
{
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(settings.columns[i]);
    dropZeroBox->setChecked(settings.deleteZero);
    normalMileageBox->setChecked(settings.normalMileage);
    noErrorMileageBox->setChecked(settings.noErrorMileage);
    totalMileageBox->setChecked(settings.totalMileage);
    speedLimitCombo->setEditText(QString::fromStdString(settings.speedLimit));
}

OutputSettings OutputSettingsDialog::currentSettings() const
{
    OutputSettings settings;
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        settings.columns[i] = boxes[i]->isChecked();
    settings.deleteZero = dropZeroBox->isChecked();
    settings.normalMileage = normalMileageBox->isChecked();
    settings.noErrorMileage = noErrorMileageBox->isChecked();
    settings.totalMileage = totalMileageBox->isChecked();
    settings.speedLimit = speedLimitCombo->currentText().toStdString();
    return settings;
}

int OutputSettingsDialog::showForTab(int tab)
{
    setActiveTab(tab);
    pages->setCurrentWidget(finalPage);
    return exec();
}

void OutputSettingsDialog::showEvent(QShowEvent* event)
{
    adaptToActiveTab();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placement::centreOn(this, parentWidget());
}

void OutputSettingsDialog::adaptToActiveTab()
{
    normalMileageBox->setText(QStringLiteral("Пробег в Обычном"));
    noErrorMileageBox->setText(QStringLiteral("Пробег в Безошибочном"));
    speedLimitLabel->setVisible(true);
    speedLimitCombo->setVisible(true);

    // The participant columns are fixed by the competition's own layout; the
    // League alone lets the organiser drop the rank. Every state is set on
    // each showing so that a League showing after a Formula-2 one does not
    // inherit the greyed rank box.
    const bool fixedParticipants = activeTab_ == kFormula2Tab || activeTab_ == kLeagueTab;
    for (QCheckBox* box : {nickBox, profileBox, placeBox, recordBox})
        box->setEnabled(!fixedParticipants);
    rankBox->setEnabled(activeTab_ != kFormula2Tab);
}

void OutputSettingsDialog::saveAndClose()
{
    if (const auto section = activeSection()) {
        // Only this competition's section changes; everything else in the
        // file stays as the main window last wrote it.
        IniFile::LoadResult loaded;
        IniFile ini = IniFile::load(settingsFile_, &loaded);
        // A file that could not be read is never written over: what it
        // holds would be lost.
        if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(loaded.message));
            return;
        }
        writeOutputSettings(ini, *section, currentSettings());
        if (!ini.save(settingsFile_)) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Не удалось сохранить настройки в файл \"%1\".")
                                     .arg(QString::fromStdU16String(settingsFile_.u16string())));
            return;
        }
    }
    accept();
}

}  // namespace tabulon
