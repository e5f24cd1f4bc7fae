#pragma once
// The corner right of the tab strip that holds the turning logo; its right
// button asks for the window's menu (the logo itself does the same).

#include <QWidget>

#include <functional>

class QMenu;

namespace tabulon {

class LogoCorner : public QWidget {
    Q_OBJECT
public:
    // `menu` is what the logo's own right button opens; `log` takes the
    // logo's trace lines.
    LogoCorner(QMenu* menu, std::function<void(const QString&)> log, QWidget* parent = nullptr);

    QWidget* logo() const { return logo_; }

signals:
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* logo_ = nullptr;  // the logo cube, or its placeholder
};

}  // namespace tabulon
