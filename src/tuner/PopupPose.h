#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

// What tells the Oi! and the Dub! pop-up apart; angles in degrees, times in seconds.
struct PopupLook
{
    QString sound; // "wav" resource
    QString picture; // "png" resource
    double burstInnerRatio = 0;
    QList<QColor> burstColors; // centre outwards
    double burstAngleStart = 0, burstAngleRest = 0;
    double pictureAngleStart = 0, pictureAngleRest = 0;
    QSizeF badgeFrame;
    QColor badgeFill, badgeStroke;
    QString word;
    double wordSize = 0;
    QColor wordColor;
    bool wordShadow = false; // white at 0.7, offset (2, 2)
    double badgeAngleStart = 0, badgeAngleRest = 0;
    double springResponse = 0, springDamping = 0;
    double dismissAfter = 0;

    static PopupLook oi();
    static PopupLook dub();
};

// Every moving value of a pop-up at one progress x: 0 is where it starts, 1 its resting pose. Values between
// (and past 1, where the spring overshoots) lie on the line through the two.
struct PopupPose
{
    double backdropOpacity = 0;
    double burstScale = 0, burstAngle = 0;
    double pictureScale = 0, pictureAngle = 0;
    double badgeScale = 0, badgeAngle = 0;

    static PopupPose at(const PopupLook &look, double x);
    bool operator==(const PopupPose &) const = default;
};

namespace popupMotion {

constexpr double fadeOutSeconds = 0.18;
// The badge's frame is moved by this before it is scaled and turned about the centre of the unmoved frame.
constexpr QPointF badgeShift {42, -12};

// The entrance: an under-damped spring from 0 at rest towards 1, `t` seconds after it started.
double spring(double t, double response, double dampingFraction);
// The ease-in cubic Bézier (0.42, 0, 1, 1) at time fraction u in [0, 1].
double easeIn(double u);
// The exit: from progress `from` to 0 in `fadeOutSeconds` on the ease-in curve, `t` seconds after it started.
double fadeOut(double from, double t);
// Maps a point of the badge's unmoved frame to where it is drawn: c + R(angle)·S(scale)·(p + shift − c).
QTransform badgeTransform(const QRectF &frame, double scale, double angleDegrees);

} // namespace popupMotion
