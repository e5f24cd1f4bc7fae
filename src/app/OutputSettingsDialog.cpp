#include "app/OutputSettingsDialog.h"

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

    pages_ = new QTabWidget(this);

    detailedPage_ = new QWidget(pages_);
    participantGroup_ = new QGroupBox(QStringLiteral("Данные об участнике:"), detailedPage_);
    recordBox_ = checkBox(QStringLiteral("Рекорд"), participantGroup_);
    rankBox_ = checkBox(QStringLiteral("Ранг"), participantGroup_);
    profileBox_ = checkBox(QStringLiteral("Профиль"), participantGroup_);
    placeBox_ = checkBox(QStringLiteral("Место"), participantGroup_);
    nickBox_ = checkBox(QStringLiteral("Ник"), participantGroup_);
    auto* participant = new QVBoxLayout(participantGroup_);
    for (QCheckBox* box : {recordBox_, rankBox_, profileBox_, placeBox_, nickBox_})
        participant->addWidget(box);
    participant->addStretch();

    raceResultsGroup_ = new QGroupBox(QStringLiteral("Результаты заездов:"), detailedPage_);
    positionBox_ = checkBox(QStringLiteral("Позиция"), raceResultsGroup_);
    speedBox_ = checkBox(QStringLiteral("Скорость"), raceResultsGroup_);
    errorsBox_ = checkBox(QStringLiteral("Ошибки"), raceResultsGroup_);
    errorPercentBox_ = checkBox(QStringLiteral("% ошибок"), raceResultsGroup_);
    pointsBox_ = checkBox(QStringLiteral("Очки"), raceResultsGroup_);
    auto* results = new QVBoxLayout(raceResultsGroup_);
    for (QCheckBox* box : {positionBox_, speedBox_, errorsBox_, errorPercentBox_, pointsBox_})
        results->addWidget(box);
    results->addStretch();

    auto* detailed = new QHBoxLayout(detailedPage_);
    detailed->addWidget(participantGroup_);
    detailed->addWidget(raceResultsGroup_);
    pages_->addTab(detailedPage_, QStringLiteral("Подробная таблица"));

    finalPage_ = new QWidget(pages_);
    speedLimitLabel_ = new QLabel(QStringLiteral("Ограничение по скорости:"), finalPage_);
    speedLimitLabel_->setToolTip(QStringLiteral("все, кто ехал меньше, очки получать не будут"));
    speedLimitCombo_ = new QComboBox(finalPage_);
    speedLimitCombo_->setEditable(true);
    // Typed text is a value in its own right, never a new list item.
    speedLimitCombo_->setInsertPolicy(QComboBox::NoInsert);
    speedLimitCombo_->setToolTip(QStringLiteral("Выберите количество заездов"));
    for (int speed = 350; speed <= 430; speed += 5)
        speedLimitCombo_->addItem(QString::number(speed));
    speedLimitLabel_->setBuddy(speedLimitCombo_);
    dropZeroBox_ = checkBox(QStringLiteral("Удалить из таблицы набравших  0 очков"), finalPage_);
    normalMileageBox_ = checkBox(QStringLiteral("Выводить пробег обычных"), finalPage_);
    noErrorMileageBox_ = checkBox(QStringLiteral("Выводить пробег безошибочных"), finalPage_);
    totalMileageBox_ = checkBox(QStringLiteral("Суммарный пробег"), finalPage_);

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

    saveButton_ = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &OutputSettingsDialog::saveAndClose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages_);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border
    // Down each group in turn, then the second page, then "Сохранить".
    chainTabOrder({pages_, recordBox_, rankBox_, profileBox_, placeBox_, nickBox_, positionBox_, speedBox_, errorsBox_,
                   errorPercentBox_, pointsBox_, speedLimitCombo_, dropZeroBox_, normalMileageBox_, noErrorMileageBox_,
                   totalMileageBox_, saveButton_});

    loadSettings(OutputSettings{});

    // Named for what they are, as tests and tools find them.
    nickBox_->setObjectName(QStringLiteral("nickBox"));
    rankBox_->setObjectName(QStringLiteral("rankBox"));
    profileBox_->setObjectName(QStringLiteral("profileBox"));
    placeBox_->setObjectName(QStringLiteral("placeBox"));
    recordBox_->setObjectName(QStringLiteral("recordBox"));
    speedBox_->setObjectName(QStringLiteral("speedBox"));
    errorPercentBox_->setObjectName(QStringLiteral("errorPercentBox"));
    errorsBox_->setObjectName(QStringLiteral("errorsBox"));
    pointsBox_->setObjectName(QStringLiteral("pointsBox"));
    positionBox_->setObjectName(QStringLiteral("positionBox"));
    dropZeroBox_->setObjectName(QStringLiteral("dropZeroBox"));
    normalMileageBox_->setObjectName(QStringLiteral("normalMileageBox"));
    noErrorMileageBox_->setObjectName(QStringLiteral("noErrorMileageBox"));
    totalMileageBox_->setObjectName(QStringLiteral("totalMileageBox"));
    speedLimitLabel_->setObjectName(QStringLiteral("speedLimitLabel"));
    speedLimitCombo_->setObjectName(QStringLiteral("speedLimitCombo"));
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    pages_->setObjectName(QStringLiteral("pages"));
    detailedPage_->setObjectName(QStringLiteral("detailedPage"));
    finalPage_->setObjectName(QStringLiteral("finalPage"));
    participantGroup_->setObjectName(QStringLiteral("participantGroup"));
    raceResultsGroup_->setObjectName(QStringLiteral("raceResultsGroup"));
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
    return {nickBox_, rankBox_, profileBox_, placeBox_, recordBox_, speedBox_, errorPercentBox_, errorsBox_, pointsBox_, positionBox_};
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
    dropZeroBox_->setChecked(settings.deleteZero);
    normalMileageBox_->setChecked(settings.normalMileage);
    noErrorMileageBox_->setChecked(settings.noErrorMileage);
    totalMileageBox_->setChecked(settings.totalMileage);
    speedLimitCombo_->setEditText(QString::fromStdString(settings.speedLimit));
}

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
    if (!event->spontaneous())
        placement::centreOn(this, parentWidget());
}

void OutputSettingsDialog::adaptToActiveTab()
{
    normalMileageBox_->setText(QStringLiteral("Пробег в Обычном"));
    noErrorMileageBox_->setText(QStringLiteral("Пробег в Безошибочном"));
    speedLimitLabel_->setVisible(true);
    speedLimitCombo_->setVisible(true);

    // The participant columns are fixed by the competition's own layout; the
    // League alone lets the organiser drop the rank. Every state is set on
    // each showing so that a League showing after a Formula-2 one does not
    // inherit the greyed rank box.
    const bool fixedParticipants = activeTab_ == kFormula2Tab || activeTab_ == kLeagueTab;
    for (QCheckBox* box : {nickBox_, profileBox_, placeBox_, recordBox_})
        box->setEnabled(!fixedParticipants);
    rankBox_->setEnabled(activeTab_ != kFormula2Tab);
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
