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

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки вывода данных"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);

    pgc1 = new QTabWidget(this);

    tsDetailed = new QWidget(pgc1);
    grp1 = new QGroupBox(QStringLiteral("Данные об участнике:"), tsDetailed);
    chk5 = checkBox(QStringLiteral("Рекорд"), grp1);
    chk2 = checkBox(QStringLiteral("Ранг"), grp1);
    chk3 = checkBox(QStringLiteral("Профиль"), grp1);
    chk4 = checkBox(QStringLiteral("Место"), grp1);
    chk1 = checkBox(QStringLiteral("Ник"), grp1);
    auto* participant = new QVBoxLayout(grp1);
    for (QCheckBox* box : {chk5, chk2, chk3, chk4, chk1})
        participant->addWidget(box);
    participant->addStretch();

    grp2 = new QGroupBox(QStringLiteral("Результаты заездов:"), tsDetailed);
    chk10 = checkBox(QStringLiteral("Позиция"), grp2);
    chk6 = checkBox(QStringLiteral("Скорость"), grp2);
    chk8 = checkBox(QStringLiteral("Ошибки"), grp2);
    chk7 = checkBox(QStringLiteral("% ошибок"), grp2);
    chk9 = checkBox(QStringLiteral("Очки"), grp2);
    auto* results = new QVBoxLayout(grp2);
    for (QCheckBox* box : {chk10, chk6, chk8, chk7, chk9})
        results->addWidget(box);
    results->addStretch();

    auto* detailed = new QHBoxLayout(tsDetailed);
    detailed->addWidget(grp1);
    detailed->addWidget(grp2);
    pgc1->addTab(tsDetailed, QStringLiteral("Подробная таблица"));

    tsFinal = new QWidget(pgc1);
    Label3 = new QLabel(QStringLiteral("Ограничение по скорости:"), tsFinal);
    Label3->setToolTip(QStringLiteral("все, кто ехал меньше, очки получать не будут"));
    cbb4 = new QComboBox(tsFinal);
    cbb4->setEditable(true);
    // Typed text is a value in its own right, never a new list item.
    cbb4->setInsertPolicy(QComboBox::NoInsert);
    cbb4->setToolTip(QStringLiteral("Выберите количество заездов"));
    for (int speed = 350; speed <= 430; speed += 5)
        cbb4->addItem(QString::number(speed));
    Label3->setBuddy(cbb4);
    chk11 = checkBox(QStringLiteral("Удалить из таблицы набравших  0 очков"), tsFinal);
    chk12 = checkBox(QStringLiteral("Выводить пробег обычных"), tsFinal);
    chk13 = checkBox(QStringLiteral("Выводить пробег безошибочных"), tsFinal);
    chk14 = checkBox(QStringLiteral("Суммарный пробег"), tsFinal);

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(Label3);
    speedRow->addWidget(cbb4);
    speedRow->addStretch();
    auto* finalPage = new QVBoxLayout(tsFinal);
    finalPage->addLayout(speedRow);
    for (QCheckBox* box : {chk11, chk12, chk13, chk14})
        finalPage->addWidget(box);
    finalPage->addStretch();
    pgc1->addTab(tsFinal, QStringLiteral("Итоговая таблица"));

    btn1 = new QPushButton(QStringLiteral("Сохранить"), this);
    btn1->setDefault(true);
    connect(btn1, &QPushButton::clicked, this, &TForm2::btn1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pgc1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

    loadSettings(OutputSettings{});
}

void TForm2::setSettingsFile(const std::filesystem::path& file)
{
    settingsFile_ = file;
}

void TForm2::setActiveTab(int tab)
{
    activeTab_ = tab;
}

std::array<QCheckBox*, 10> TForm2::columnBoxes() const
{
    return {chk1, chk2, chk3, chk4, chk5, chk6, chk7, chk8, chk9, chk10};
}

std::optional<OutputSection> TForm2::activeSection() const
{
    switch (activeTab_) {
    case kFormula2Tab: return OutputSection::Formula2;
    case kLeagueTab: return OutputSection::League;
    case kEnglishTab: return OutputSection::English;
    default: return std::nullopt;
    }
}

void TForm2::loadSettings(const OutputSettings& settings)
{
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(settings.columns[i]);
    chk11->setChecked(settings.deleteZero);
    chk12->setChecked(settings.normalMileage);
    chk13->setChecked(settings.noErrorMileage);
    chk14->setChecked(settings.totalMileage);
    cbb4->setEditText(QString::fromStdString(settings.speedLimit));
}

OutputSettings TForm2::currentSettings() const
{
    OutputSettings settings;
    const auto boxes = columnBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        settings.columns[i] = boxes[i]->isChecked();
    settings.deleteZero = chk11->isChecked();
    settings.normalMileage = chk12->isChecked();
    settings.noErrorMileage = chk13->isChecked();
    settings.totalMileage = chk14->isChecked();
    settings.speedLimit = cbb4->currentText().toStdString();
    return settings;
}

int TForm2::showForTab(int tab)
{
    setActiveTab(tab);
    pgc1->setCurrentWidget(tsFinal);
    return exec();
}

void TForm2::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placement::centreOn(this, parentWidget());
}

void TForm2::FormShow()
{
    chk12->setText(QStringLiteral("Пробег в Обычном"));
    chk13->setText(QStringLiteral("Пробег в Безошибочном"));
    Label3->setVisible(true);
    cbb4->setVisible(true);

    // The participant columns are fixed by the competition's own layout; the
    // League alone lets the organiser drop the rank. Every state is set on
    // each showing so that a League showing after a Formula-2 one does not
    // inherit the greyed rank box.
    const bool fixedParticipants = activeTab_ == kFormula2Tab || activeTab_ == kLeagueTab;
    for (QCheckBox* box : {chk1, chk3, chk4, chk5})
        box->setEnabled(!fixedParticipants);
    chk2->setEnabled(activeTab_ != kFormula2Tab);
}

void TForm2::btn1Click()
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
