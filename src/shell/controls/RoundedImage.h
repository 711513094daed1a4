#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A picture clipped to a rounded rectangle with smooth corners (clipping an Image cannot round, and shader masks
// draw nothing under the software renderer). The picture is `image`, or the one an image provider of the QML
// engine gives for `source` ("image://<provider>/<id>"); other addresses are not read. It fills the item, cropped
// to keep its aspect ratio, or fits inside it.
class RoundedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)

public:
    explicit RoundedImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    bool hasPicture() const { return !m_picture.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void sourceChanged();
    void radiusChanged();
    void cropChanged();
    void pictureChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void loadPicture();

    QImage m_image;
    QUrl m_source;
    qreal m_radius = 0;
    bool m_crop = true;
    QImage m_picture; // what is drawn: `image`, else the provider's answer for `source`
    QImage m_scaled; // the picture at the last painted size, so a repaint does not scale again
    QSize m_scaledFor;
};
