#pragma once
// The competition tabs, one page per registry entry, and the counts the
// settings file keeps for them: the others' from the start, a points
// competition's (it has output settings) each time its tab is chosen,
// with its stored total of races. Enter in a page clicks its run button.

#include "settings/Settings.h"

#include <QString>
#include <QTabWidget>

#include <map>
#include <vector>

namespace tabulon {

class CompetitionPage;
class WindowSettings;

class CompetitionTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit CompetitionTabs(WindowSettings& settings, QWidget* parent = nullptr);

    const std::vector<CompetitionPage*>& pages() const { return pages_; }
    // Null out of range.
    CompetitionPage* page(int tab) const;
    // The count fields that show the settings file's values from the start.
    static std::vector<CountField> startCountFields();
    // Those fields from `start`, in their order; a points competition only
    // its stored total from `ini`.
    void fillStartCounts(const StartSettings& start, const IniFile& ini);
    // A points competition's counts and total, read again from the file.
    void loadPartCounts(int tab);
    QString partsTotal(int tab) const;
    // As a run starts: a points competition's stored total is the sum of
    // its parts.
    void totalFromParts(int tab);
    // What the settings file keeps of a tab's page.
    std::vector<WindowState::Count> storedCounts(int tab) const;
    void setRunButtonsEnabled(bool enabled);
    // The width of every tab's caption side by side.
    int captionsWidth() const;

signals:
    void runRequested();
    void settingsRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowSettings& settings_;
    std::vector<CompetitionPage*> pages_;  // by tab
    std::map<int, QString> partsTotals_;   // by tab
};

}  // namespace tabulon
