#pragma once
// The main window's bottom bar: the rotating fact on the left and the link
// "Поддержать проект" on the right, on the tooltip colour.

#include <QLabel>
#include <QWidget>

namespace tabulon {

// "Поддержать проект": a click, Enter or Space activates it.
class SupportLink : public QLabel {
    Q_OBJECT
public:
    explicit SupportLink(QWidget* parent = nullptr);

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(QWidget* parent = nullptr);

    QLabel* factLabel() const { return factLabel_; }
    SupportLink* supportLink() const { return supportLink_; }

private:
    QLabel* factLabel_ = nullptr;
    SupportLink* supportLink_ = nullptr;
};

}  // namespace tabulon
