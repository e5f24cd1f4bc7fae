#pragma once
// The output settings dialog. Its controls double as the live store of the
// active points competition's output settings: the main window loads the
// stored values into them on a tab change, and a run reads them back through
// currentSettings(), so an unsaved edit still applies to the next run.

#include "settings/Settings.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tabulon {

class OutputSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OutputSettingsDialog(QWidget* parent = nullptr);

    // The settings file "Сохранить" writes into.
    void setSettingsFile(const std::filesystem::path& file);
    const std::filesystem::path& settingsFile() const { return settingsFile_; }

    // The main window's active tab (0..6); showing the dialog adapts to it.
    void setActiveTab(int tab);
    int activeTab() const { return activeTab_; }

    void loadSettings(const OutputSettings& settings);
    OutputSettings currentSettings() const;

    // Opens on the page "Итоговая таблица" and runs modally.
    int showForTab(int tab);

    // Adapts captions and enabled states to the active tab; runs on every showing.
    void adaptToActiveTab();

public slots:
    // Writes the active competition's section of the settings file and closes.
    void saveAndClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildDetailedPage();
    void buildFinalPage();
    std::array<QCheckBox*, 10> columnBoxes() const;
    std::optional<OutputSection> activeSection() const;

    std::filesystem::path settingsFile_;
    int activeTab_ = 0;

    // "Подробная таблица": participant data, then per-race results.
    QCheckBox* nickBox_ = nullptr;          // "Ник"
    QCheckBox* rankBox_ = nullptr;          // "Ранг"
    QCheckBox* profileBox_ = nullptr;       // "Профиль"
    QCheckBox* placeBox_ = nullptr;         // "Место"
    QCheckBox* recordBox_ = nullptr;        // "Рекорд"
    QCheckBox* speedBox_ = nullptr;         // "Скорость"
    QCheckBox* errorPercentBox_ = nullptr;  // "% ошибок"
    QCheckBox* errorsBox_ = nullptr;        // "Ошибки"
    QCheckBox* pointsBox_ = nullptr;        // "Очки"
    QCheckBox* positionBox_ = nullptr;      // "Позиция"
    // "Итоговая таблица".
    QCheckBox* dropZeroBox_ = nullptr;        // drop players with zero points
    QCheckBox* normalMileageBox_ = nullptr;   // mileage in the regular game type
    QCheckBox* noErrorMileageBox_ = nullptr;  // mileage in the error-free game type
    QCheckBox* totalMileageBox_ = nullptr;    // total mileage
    QLabel* speedLimitLabel_ = nullptr;
    QComboBox* speedLimitCombo_ = nullptr;  // speed limit, free text allowed
    QPushButton* saveButton_ = nullptr;     // "Сохранить"

    QTabWidget* pages_ = nullptr;
    QWidget* detailedPage_ = nullptr;        // "Подробная таблица"
    QWidget* finalPage_ = nullptr;           // "Итоговая таблица"
    QGroupBox* participantGroup_ = nullptr;  // "Данные об участнике:"
    QGroupBox* raceResultsGroup_ = nullptr;  // "Результаты заездов:"
};

}  // namespace tabulon
