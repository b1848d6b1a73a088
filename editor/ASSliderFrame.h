#pragma once

#include <QFrame>

#include <cstdint>

class QLabel;
class ASSliderFrameDelegate;

// The editor's timeline: a thin track with a playback knob (the filled part
// of the track) and, while editing is allowed, two trim handles below the
// track. Values are in the player's time unit. GUI thread.
class ASSliderFrame : public QFrame {
    Q_OBJECT
public:
    // Offset of the track from either side, and the handle size.
    static constexpr int kInset = 13;
    static constexpr int kHandleWidth = 13;
    static constexpr int kHandleHeight = 18;

    enum DragMode { DragNone = 0, DragKnob = 1, DragTrimStart = 2, DragTrimEnd = 3 };

    explicit ASSliderFrame(QWidget* parent = nullptr);

    // Not owned.
    void setDelegate(ASSliderFrameDelegate* delegate) { m_delegate = delegate; }
    void setCanEditValue(bool editable);
    bool canEditValue() const { return m_editable; }

    // Applied only while the current maximum is not below the minimum.
    void setMinValue(int64_t value);
    void setMaxValue(int64_t value);
    // start = min(value, end); end = max(value, start).
    void setCutStartValue(int64_t value);
    void setCutEndValue(int64_t value);
    // Ignored while the mouse is pressed; clamped to [minimum, maximum].
    void setknobValue(int64_t value);
    // The same without the pressed check.
    void setknobValueInside(int64_t value);

    int64_t getKnobValue() const { return m_knob; }
    int64_t getCutStartValue() const { return m_start; }
    int64_t getCutEndValue() const { return m_end; }
    int64_t getMinValue() const { return m_min; }
    int64_t getMaxValue() const { return m_max; }
    DragMode dragMode() const { return m_mode; }

    // Geometry of the parts, in widget coordinates (for tests and the form).
    QRect trackRect() const;
    QRect knobRect() const;
    QRect startHandleRect() const;
    QRect endHandleRect() const;
    bool handlesVisible() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawRect();
    int64_t range() const;
    int trackWidth() const;
    void knobFromX(int x);
    void startFromX(int x);
    void endFromX(int x);

    QLabel* m_track;
    QLabel* m_fill;
    QLabel* m_leftHandle;
    QLabel* m_rightHandle;
    int64_t m_knob = 10;
    int64_t m_start = 0;
    int64_t m_min = 0;
    int64_t m_max = 100;
    int64_t m_end = 100;
    bool m_pressed = false;
    DragMode m_mode = DragNone;
    bool m_editable = false;
    ASSliderFrameDelegate* m_delegate = nullptr;
};
