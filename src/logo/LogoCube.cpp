#include "logo/LogoCube.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <numbers>

// The picture lives in a static library; an explicit reference keeps the
// linker from dropping its registration.
static void initLogoResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(logo);
        return true;
    }();
    (void)done;
}

namespace tabulon {

namespace {

constexpr int kPanelWidth = 60;
constexpr int kPanelHeight = 65;

// The drawing always uses this square, whatever the panel's size; its
// offset puts the cube's centre near the middle of the designed panel.
constexpr int kViewportOrigin = -16;
constexpr int kViewportSize = 100;

constexpr double kFieldOfView = 30.0;
constexpr double kNear = 1.0;
constexpr double kFar = 9.0;
constexpr float kDistance = 8.0f;
constexpr float kTilt = 30.0f;

QString logLine(const QString& reason)
{
    return QStringLiteral("Логотип не показан: ") + reason;
}

struct Corner {
    float x, y, z;
    double s, t;
};

// The six faces in drawing order; t = 0 is the first stored row of the
// picture, its bottom row.
constexpr Corner kFaces[6][4] = {
    {{1, 1, 1, 0, 0}, {-1, 1, 1, 0.25, 0}, {-1, -1, 1, 0.25, 0.5}, {1, -1, 1, 0, 0.5}},
    {{1, 1, -1, 0, 0.5}, {1, -1, -1, 0.25, 0.5}, {-1, -1, -1, 0.25, 1}, {-1, 1, -1, 0, 1}},
    {{-1, 1, 1, 0.25, 0}, {-1, 1, -1, 0.5, 0}, {-1, -1, -1, 0.5, 0.5}, {-1, -1, 1, 0.25, 0.5}},
    {{1, 1, 1, 0.75, 0}, {1, -1, 1, 1, 0}, {1, -1, -1, 1, 0.5}, {1, 1, -1, 0.75, 0.5}},
    {{-1, 1, -1, 0.75, 0}, {-1, 1, 1, 0.75, 0.5}, {1, 1, 1, 0.5, 0.5}, {1, 1, -1, 0.5, 0}},
    {{-1, -1, -1, 0.25, 0.5}, {1, -1, -1, 0.5, 0.5}, {1, -1, 1, 0.5, 1}, {-1, -1, 1, 0.25, 1}},
};

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Where the cube cannot be drawn: an empty corner of the same size that still
// offers the menu.
class LogoPlaceholder : public QWidget {
public:
    LogoPlaceholder(QWidget* parent, QMenu* menu) : QWidget(parent), menu_(menu)
    {
        setObjectName(QStringLiteral("logoPlaceholder"));
        resize(kPanelWidth, kPanelHeight);
    }
    QSize sizeHint() const override { return {kPanelWidth, kPanelHeight}; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton && menu_)
            menu_->popup(event->globalPosition().toPoint());
    }

private:
    QMenu* menu_;
};

bool displayPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

// Whether a context can be had at all, asked before any OpenGL widget
// exists: a widget whose context fails takes its window's drawing down with it.
QString contextProblem()
{
    QOpenGLContext probe;
    if (!probe.create())
        return QStringLiteral("не удалось создать контекст OpenGL");
    if (probe.isOpenGLES())
        return QStringLiteral("контекст OpenGL ES без фиксированного конвейера");
    if (probe.format().profile() == QSurfaceFormat::CoreProfile)
        return QStringLiteral("контекст OpenGL core profile без фиксированного конвейера");
    return {};
}

}  // namespace

std::optional<Bitmap> loadLogoTexture()
{
    initLogoResource();
    QFile file(QStringLiteral(":/logo/cars.bmp"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return loadBitmap(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

QWidget* createLogoWidget(QWidget* parent, QMenu* menu, std::function<void(const QString&)> log)
{
    QString problem;
    if (!displayPlatform())
        problem = QStringLiteral("нет OpenGL на платформе \"%1\"").arg(QGuiApplication::platformName());
    else
        problem = contextProblem();
    if (problem.isEmpty())
        return new LogoCube(parent, menu, std::move(log));
    if (log)
        log(logLine(problem));
    return new LogoPlaceholder(parent, menu);
}

// ---------------------------------------------------------------------------

CubeAnimator::CubeAnimator(QWidget* panel, QMenu* menu, QObject* parent)
    : QObject(parent), panel_(panel), menu_(menu), frameTimer_(new QTimer(this)), clock_(steadyMilliseconds)
{
    frameTimer_->setObjectName(QStringLiteral("frameTimer"));
    frameTimer_->setInterval(kIntervalMs);
    connect(frameTimer_, &QTimer::timeout, this, &CubeAnimator::advanceFrame);
    panel->installEventFilter(this);
}

void CubeAnimator::start()
{
    active_ = true;
    frameTimer_->start();
}

void CubeAnimator::stop()
{
    active_ = false;
    frameTimer_->stop();
}

void CubeAnimator::advanceFrame()
{
    motion_.tick();
    panel_->update();
}

void CubeAnimator::pressOnPanel(Qt::MouseButton button, const QPoint& pos, const QPoint& globalPos)
{
    if (button == Qt::RightButton) {
        if (menu_)
            menu_->popup(globalPos);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    frameTimer_->stop();
    motion_.press(pos.x(), pos.y(), clock_());
}

void CubeAnimator::dragOnPanel(const QPoint& pos)
{
    const std::optional<float> turn = motion_.move(pos.x(), pos.y(), clock_());
    if (!turn)
        return;
    // Added after what is there already, as a further turn of the view.
    dragTurn_.rotate(*turn, 1.0f, 0.0f, 1.0f);
    panel_->update();
}

void CubeAnimator::releaseOnPanel()
{
    motion_.release();
    if (active_)
        frameTimer_->start();
}

bool CubeAnimator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressOnPanel(mouse->button(), mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove: dragOnPanel(static_cast<QMouseEvent*>(event)->position().toPoint()); return true;
        case QEvent::MouseButtonRelease: releaseOnPanel(); return true;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

LogoCube::LogoCube(QWidget* parent, QMenu* menu, std::function<void(const QString&)> log)
    : QOpenGLWidget(parent), animator_(new CubeAnimator(this, menu, this)), log_(std::move(log))
{
    setObjectName(QStringLiteral("logoCube"));
    resize(kPanelWidth, kPanelHeight);
}

LogoCube::~LogoCube()
{
    animator_->stop();
    // The texture is the context's default one and goes with the context.
    makeCurrent();
    gl_ = nullptr;
    doneCurrent();
}

QSize LogoCube::sizeHint() const
{
    return {kPanelWidth, kPanelHeight};
}

void LogoCube::fail(const QString& reason)
{
    if (failed_)
        return;
    failed_ = true;
    animator_->stop();
    if (log_)
        log_(logLine(reason));
}

void LogoCube::initializeGL()
{
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context());
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        fail(QStringLiteral("контекст OpenGL без функций версии 1.1"));
        return;
    }
    QOpenGLFunctions_1_1* gl = gl_;

    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_LIGHT2);  // with its default parameters
    gl->glShadeModel(GL_SMOOTH);

    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    if (const std::optional<Bitmap> picture = loadLogoTexture(); picture && picture->width > 0 && picture->height > 0) {
        // The loader hands over rows as stored, without padding.
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, 3, picture->width, picture->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         picture->pixels.data());
    }
    gl->glEnable(GL_POINT_SMOOTH);
    gl->glEnable(GL_LINE_SMOOTH);
    gl->glEnable(GL_TEXTURE_2D);

    animator_->start();
}

void LogoCube::resizeGL(int, int)
{
    animator_->resetView();
}

void LogoCube::paintGL()
{
    if (!gl_) {
        // Nothing can be drawn: leave the corner as plain as the panel.
        QOpenGLFunctions* f = context()->functions();
        f->glClearColor(1, 1, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    QOpenGLFunctions_1_1* gl = gl_;

    // The view: the toolkit sets its own viewport before every paint, so the
    // whole set-up is repeated here; the drags' turns come after the tilt.
    const qreal ratio = devicePixelRatioF();
    gl->glClearColor(1, 1, 1, 1);
    gl->glViewport(qRound(kViewportOrigin * ratio), qRound(kViewportOrigin * ratio), qRound(kViewportSize * ratio),
                   qRound(kViewportSize * ratio));
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    const double top = kNear * std::tan(kFieldOfView / 2.0 * std::numbers::pi / 180.0);
    gl->glFrustum(-top, top, -top, top, kNear, kFar);  // a 30° perspective with aspect 1
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glTranslatef(0.0f, 0.0f, -kDistance);
    gl->glRotatef(kTilt, 1.0f, 0.0f, 0.0f);
    gl->glMultMatrixf(animator_->dragTurn().constData());

    // The frame.
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glPushMatrix();
    const float angle = animator_->motion().angle();
    gl->glRotatef(angle, 1.0f, 1.0f, 0.0f);
    gl->glRotatef(angle, 0.0f, 0.0f, 1.0f);
    drawFaces();
    gl->glPopMatrix();

    animator_->motion().frameDrawn();
}

void LogoCube::drawFaces()
{
    QOpenGLFunctions_1_1* gl = gl_;
    for (const auto& face : kFaces) {
        gl->glBegin(GL_QUADS);
        for (const Corner& c : face) {
            gl->glTexCoord2d(c.s, c.t);
            gl->glVertex3f(c.x, c.y, c.z);
        }
        gl->glEnd();
    }
}

}  // namespace tabulon
