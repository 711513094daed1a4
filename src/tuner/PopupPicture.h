#pragma once

#include "tuner/PopupPart.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A pop-up's picture with its drop shadow (black at 0.75, blur radius 22, 10 points down), fitted to a height of
// 360 within `availableWidth`. The item is the fitted picture plus `margin` on every side, where the shadow
// reaches, so its centre is the picture's centre; with no picture it is empty. Painted once at its size. It takes
// the clicks on the picture, not on its shadow.
class PopupPicture : public PopupPart
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY pictureChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY pictureChanged)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize NOTIFY pictureChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit PopupPicture(QQuickItem *parent = nullptr);

    // The resource bundle's picture of this name with the extension "png", read once per process.
    QString name() const { return m_name; }
    void setName(const QString &name);
    void setImage(const QImage &image);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    // The picture as laid out, empty when there is none.
    QSizeF pictureSize() const;
    static double margin() { return shadowMargin; }

    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

    static constexpr double frameHeight = 360;
    static constexpr double shadowOpacity = 0.75;
    static constexpr double shadowRadius = 22;
    static constexpr double shadowOffsetY = 10;
    // The blur's reach (three standard deviations of radius / 2) plus the offset.
    static constexpr double shadowMargin = 44;

Q_SIGNALS:
    void pictureChanged();

private:
    void relayout();

    QString m_name;
    QImage m_image;
    double m_availableWidth = 1e6;
};
