#include "logo/CubeMotion.h"

#include <cmath>

namespace tabulon {

void CubeMotion::frameDrawn()
{
    angle_ += spinStep_;
    if (angle_ >= kFullTurn)
        angle_ = 0.0f;
}

void CubeMotion::press(int x, int y, std::int64_t tickMs)
{
    lastX_ = x;
    startX_ = x;
    startY_ = y;
    startTick_ = tickMs;
    dragging_ = true;
}

std::optional<float> CubeMotion::move(int x, int y, std::int64_t tickMs)
{
    if (!dragging_)
        return std::nullopt;
    const auto turn = static_cast<float>(lastX_ - x);
    lastX_ = x;
    spinStep_ = spinStepFor(x - startX_, y - startY_, tickMs - startTick_);
    return turn;
}

float CubeMotion::spinStepFor(int dx, int dy, std::int64_t elapsedMs)
{
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    return static_cast<float>(distance / double(elapsedMs + 1));
}

}  // namespace tabulon
