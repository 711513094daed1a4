#pragma once

#include "tuner/PopupPart.h"

#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The star burst behind a pop-up: 18 tips over the item's rectangle, filled with a radial gradient whose colours
// run evenly from 20 to 240 points out from the centre. Painted once at its size; the pop-up only scales and
// turns the item. It takes the clicks on the star.
class PopupBurst : public PopupPart
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double innerRatio READ innerRatio WRITE setInnerRatio NOTIFY lookChanged)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY lookChanged)

public:
    explicit PopupBurst(QQuickItem *parent = nullptr);

    double innerRatio() const { return m_innerRatio; }
    void setInnerRatio(double ratio);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);

    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

    static constexpr int points = 18;
    static constexpr double side = 460;
    static constexpr double startRadius = 20;
    static constexpr double endRadius = 240;

Q_SIGNALS:
    void lookChanged();

private:
    double m_innerRatio = 0.62;
    QList<QColor> m_colors;
};
