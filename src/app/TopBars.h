#pragma once
// What takes the tab strip's place while a run goes and after it: the
// progress gauge with "Отменить" for the profile lookups, and the results'
// buttons "Назад", "Открыть", "Сохранить и открыть" with the forum link
// that the Blitz exports read.

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QStackedWidget;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tabulon {

class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(QWidget* parent = nullptr);

    QProgressBar* gauge() const { return gauge_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void start(int maximum);
    // While profiles are looked up, "Отменить" stands beside the gauge.
    void setLookupsRunning(bool running);

signals:
    void cancelRequested();

private:
    QProgressBar* gauge_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

class ResultsBar : public QWidget {
    Q_OBJECT
public:
    explicit ResultsBar(QWidget* parent = nullptr);

    QToolButton* backButton() const { return backButton_; }
    QToolButton* openButton() const { return openButton_; }
    QToolButton* saveAndOpenButton() const { return saveAndOpenButton_; }
    QLabel* forumLinkLabel() const { return forumLinkLabel_; }
    QLineEdit* forumLinkEdit() const { return forumLinkEdit_; }

    void setButtonsVisible(bool visible);

signals:
    void backRequested();
    void openRequested();
    void saveAndOpenRequested();

private:
    QToolButton* backButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveAndOpenButton_ = nullptr;
    QLabel* forumLinkLabel_ = nullptr;
    QLineEdit* forumLinkEdit_ = nullptr;
};

class CompetitionTabs;
class LogoCorner;

// The window's top, white: the competition tabs, or in their place the
// progress page or the results bar; the logo corner on the right.
class TopPanel : public QWidget {
    Q_OBJECT
public:
    // `logoMenu` and `log` go to the logo corner.
    TopPanel(CompetitionTabs* tabs, QMenu* logoMenu, std::function<void(const QString&)> log,
             QWidget* parent = nullptr);

    CompetitionTabs* tabs() const { return tabs_; }
    ProgressPage* progressPage() const { return progressPage_; }
    ResultsBar* resultsBar() const { return resultsBar_; }
    LogoCorner* logoCorner() const { return logoCorner_; }

    // The gauge from 0 to `maximum` in the tabs' place.
    void showProgress(int maximum);
    // The run has begun: the tabs give way to the progress page.
    void leaveTabs();
    void showResultsBar();
    // The tab bar, each page's fields and buttons as they stand in its row,
    // "Отменить", then the results' buttons and the forum link.
    std::vector<QWidget*> focusOrder() const;

private:
    CompetitionTabs* tabs_;
    QStackedWidget* stack_ = nullptr;
    ProgressPage* progressPage_ = nullptr;
    ResultsBar* resultsBar_ = nullptr;
    LogoCorner* logoCorner_ = nullptr;
};

}  // namespace tabulon
