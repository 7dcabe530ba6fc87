#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QScrollArea;

// A small hint window with a title and a text that points at a widget. At most one is shown at a
// time; it closes when clicked, when its time is up (unless the mouse is over it) or when its
// target goes away.
class BalloonTip : public QWidget
{
    Q_OBJECT

public:
    BalloonTip(QWidget *target, const QString &title, const QString &text);
    ~BalloonTip() override;

    // Replaces the current balloon with one over the target's centre; msecs below 0 means 10000.
    static void showBalloon(QWidget *target, const QString &title, const QString &text, int msecs, bool showArrow);
    static void hideCurrent();
    static bool isShowing();
    static BalloonTip *current();

    QString title() const { return m_title; }
    QString text() const { return m_text; }

    // Where a balloon goes and what outline it has, for a target centre pos on a screen whose
    // available area is screen. firstSize is the balloon's size before the arrow's room is added to
    // its margins and size after it (the same either way the arrow points). The arrow's tip is at pos.
    struct Placement
    {
        bool arrowAtTop = true;
        bool arrowAtLeft = true;
        QPoint topLeft;
        QPainterPath outline;
    };
    static Placement place(const QPoint &pos, const QSize &firstSize, const QSize &size, const QRect &screen,
                           bool showArrow);

private slots:
    void onCheckParentVis();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Places the balloon with its arrow at pos (global) and shapes it; starts the close timer when
    // msecs > 0.
    void balloon(const QPoint &pos, int msecs, bool showArrow);
    QPoint targetCentre() const;

    QPointer<QWidget> m_target;
    QString m_title;
    QString m_text;
    QPixmap m_pixmap;
    int m_timerId = -1;
    QPoint m_parentPos;
    bool m_showArrow = true;
};

// Shows the tip once per settings store: nothing (false) while another balloon is up, before the
// prerequisite tip was shown, under a foreign modal window (unless allowUnderModal), at a hidden,
// disabled (unless allowDisabled) or empty target, when the tip was shown before, or in a run
// without a window. The tip counts as shown from the moment it is put up.
bool showBalloonTipOnce(QWidget *target, QScrollArea *scrollArea, const QString &tipKey, const QString &title,
                        const QString &text, const QString &prerequisiteKey, int msecs, bool showArrow,
                        bool allowUnderModal, bool allowDisabled);
// The user found the feature by himself: the tip is never shown.
void markBalloonTipShown(const QString &tipKey);
void hideBalloonTip();
