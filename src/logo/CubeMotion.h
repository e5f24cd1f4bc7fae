#pragma once
// How the logo cube turns: the spin angle, the step it advances by after every
// frame, and the left-button drag that sets that step. No drawing and no
// clock here: times come in as millisecond tick counts.

#include <cstdint>
#include <optional>

namespace tabulon {

class CubeMotion {
public:
    static constexpr float kTickStep = 4.0f;  // degrees added by each animation tick
    static constexpr float kInitialSpinStep = 1.0f;
    static constexpr float kFullTurn = 360.0f;

    float angle() const { return angle_; }
    float spinStep() const { return spinStep_; }
    bool dragging() const { return dragging_; }

    // The animation tick.
    void tick() { angle_ += kTickStep; }

    // After a frame is drawn: the angle advances by the spin step; once it
    // reaches a full turn it starts again from 0 (the overshoot is dropped).
    void frameDrawn();

    // The left button goes down at (x, y) at `tickMs`.
    void press(int x, int y, std::int64_t tickMs);

    // A mouse move to (x, y) at `tickMs`. While dragging: the turn in degrees
    // about the axis (1, 0, 1) to add to the view (previous x − x, so a move
    // to the right turns it negatively), and the spin step becomes the
    // distance from the press point over the time since the press. Otherwise
    // nothing changes and there is no turn.
    std::optional<float> move(int x, int y, std::int64_t tickMs);

    // Any button goes up. The spin step stays as the last move left it.
    void release() { dragging_ = false; }

    // Distance over elapsed milliseconds + 1, the +1 keeping the divisor
    // above zero for a move within the press's own millisecond.
    static float spinStepFor(int dx, int dy, std::int64_t elapsedMs);

    void setAngle(float angle) { angle_ = angle; }

private:
    float angle_ = 0.0f;
    float spinStep_ = kInitialSpinStep;
    bool dragging_ = false;
    int lastX_ = 0;
    int startX_ = 0;
    int startY_ = 0;
    std::int64_t startTick_ = 0;
};

}  // namespace tabulon
