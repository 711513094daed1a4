#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

// What tells the Oi! and the Dub! pop-up apart; angles in degrees, times in seconds. QML reads it as the value
// type `popupLook` (the singleton `PopupLooks` has both rows).
struct PopupLook
{
    Q_GADGET
    QML_VALUE_TYPE(popupLook)
    Q_PROPERTY(QString sound MEMBER sound)
    Q_PROPERTY(QString picture MEMBER picture)
    Q_PROPERTY(double burstInnerRatio MEMBER burstInnerRatio)
    Q_PROPERTY(QList<QColor> burstColors MEMBER burstColors)
    Q_PROPERTY(QSizeF badgeFrame MEMBER badgeFrame)
    Q_PROPERTY(QColor badgeFill MEMBER badgeFill)
    Q_PROPERTY(QColor badgeStroke MEMBER badgeStroke)
    Q_PROPERTY(QString word MEMBER word)
    Q_PROPERTY(double wordSize MEMBER wordSize)
    Q_PROPERTY(QColor wordColor MEMBER wordColor)
    Q_PROPERTY(bool wordShadow MEMBER wordShadow)
    Q_PROPERTY(double dismissAfter MEMBER dismissAfter)

public:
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
    bool operator==(const PopupLook &) const = default;
};

// Every moving value of a pop-up at one progress x: 0 is where it starts, 1 its resting pose. Values between
// (and past 1, where the spring overshoots) lie on the line through the two.
struct PopupPose
{
    Q_GADGET
    QML_VALUE_TYPE(popupPose)
    Q_PROPERTY(double backdropOpacity MEMBER backdropOpacity)
    Q_PROPERTY(double burstScale MEMBER burstScale)
    Q_PROPERTY(double burstAngle MEMBER burstAngle)
    Q_PROPERTY(double pictureScale MEMBER pictureScale)
    Q_PROPERTY(double pictureAngle MEMBER pictureAngle)
    Q_PROPERTY(double badgeScale MEMBER badgeScale)
    Q_PROPERTY(double badgeAngle MEMBER badgeAngle)

public:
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
// When the spring has come to rest: from then on it stays within a thousandth of 1.
double springSettleTime(double response, double dampingFraction);
// The ease-in cubic Bézier (0.42, 0, 1, 1) at time fraction u in [0, 1].
double easeIn(double u);
// The exit: from progress `from` to 0 in `fadeOutSeconds` on the ease-in curve, `t` seconds after it started.
double fadeOut(double from, double t);
// Maps a point of the badge's unmoved frame to where it is drawn: c + R(angle)·S(scale)·(p + shift − c).
QTransform badgeTransform(const QRectF &frame, double scale, double angleDegrees);

} // namespace popupMotion
