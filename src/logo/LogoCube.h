#pragma once
// The turning logo cube in the corner of the main window's tab strip, drawn
// with the fixed-function OpenGL pipeline, and the plain stand-in used where
// OpenGL cannot draw.

#include "logo/Bitmap.h"
#include "logo/CubeMotion.h"

#include <QMatrix4x4>
#include <QObject>
#include <QOpenGLWidget>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QOpenGLFunctions_1_1;
class QTimer;

namespace tabulon {

// The logo for the corner of the tab strip (60 × 65 pixels): the turning cube on a display platform
// with OpenGL, else a plain placeholder of the same size. The right button opens `menu` at the pointer.
// `log` receives the one line written when OpenGL cannot draw.
QWidget* createLogoWidget(QWidget* parent, QMenu* menu, std::function<void(const QString&)> log);

// The built-in texture picture, read from the embedded bitmap.
std::optional<Bitmap> loadLogoTexture();

// The cube's animation and mouse handling, kept apart from the drawing so
// that it runs without OpenGL. It watches the mouse events of `panel` and asks
// `panel` for a repaint whenever the cube should be drawn again.
class CubeAnimator : public QObject {
    Q_OBJECT
public:
    CubeAnimator(QWidget* panel, QMenu* menu, QObject* parent = nullptr);

    const CubeMotion& motion() const { return motion_; }
    CubeMotion& motion() { return motion_; }

    // The turns added by drags since the view was last set up, to be
    // applied after the view's own tilt.
    const QMatrix4x4& dragTurn() const { return dragTurn_; }
    // The view is set up afresh: turns added by earlier drags are dropped.
    void resetView() { dragTurn_.setToIdentity(); }

    // The animation runs from start() (the cube is ready to draw) to stop();
    // a button release restarts the timer only in between.
    void start();
    void stop();
    QTimer* timer() const { return frameTimer_; }

    // Milliseconds on a clock that never goes back; a steady clock unless
    // replaced (tests).
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    static constexpr int kIntervalMs = 50;

public slots:
    void advanceFrame();
    void pressOnPanel(Qt::MouseButton button, const QPoint& pos, const QPoint& globalPos);
    void dragOnPanel(const QPoint& pos);
    void releaseOnPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
    QMenu* menu_;
    QTimer* frameTimer_;
    CubeMotion motion_;
    QMatrix4x4 dragTurn_;
    bool active_ = false;
    std::function<qint64()> clock_;
};

class LogoCube : public QOpenGLWidget {
    Q_OBJECT
public:
    LogoCube(QWidget* parent, QMenu* menu, std::function<void(const QString&)> log);
    ~LogoCube() override;

    CubeAnimator* animator() const { return animator_; }
    // False once OpenGL turned out unable to draw the cube.
    bool drawing() const { return !failed_; }

    QSize sizeHint() const override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void fail(const QString& reason);
    void drawFaces();

    CubeAnimator* animator_;
    std::function<void(const QString&)> log_;
    QOpenGLFunctions_1_1* gl_ = nullptr;
    bool failed_ = false;
};

}  // namespace tabulon
