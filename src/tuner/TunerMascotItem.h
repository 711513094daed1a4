#pragma once

#include <QImage>
#include <QQuickPaintedItem>

// One mascot: its picture with a soft drop shadow, padded evenly so the item's centre is the picture's and it turns
// about it. Both are made once per picture, size and device pixel ratio; motion only moves, turns and fades the
// item.
class TunerMascotItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture)
    Q_PROPERTY(double pictureHeight READ pictureHeight)
    Q_PROPERTY(QPointF offset READ offset)
    Q_PROPERTY(QRectF pictureRect READ pictureRect)
    Q_PROPERTY(qint64 pictureKey READ pictureKey)

public:
    explicit TunerMascotItem(QQuickItem *parent);

    QString picture() const { return m_picture; }
    double pictureHeight() const { return m_height; }
    // The mascot's offset from its place on the canvas, as its theme moves it (arrival and departure aside).
    QPointF offset() const { return m_offset; }
    // Where the picture lies, unturned, in the parent's coordinates.
    QRectF pictureRect() const { return m_pictureRect; }
    // Identifies the decoded picture the mascot was made from, so tests can tell that views share it.
    qint64 pictureKey() const { return m_source.cacheKey(); }
    bool hasPicture() const { return !m_image.isNull(); }
    // The picture's size in view points (empty without a picture).
    QSizeF pictureSize() const;

    // Takes the picture at `height` points with a shadow of black at `shadowOpacity`.
    void setPicture(const QString &name, double height, double shadowOpacity, double devicePixelRatio);
    // Puts the picture's rectangle at `rect` (view points), turned by `rotation` degrees about its centre.
    void place(const QRectF &rect, QPointF offset, double rotation, double opacity);

    void paint(QPainter *painter) override;

private:
    QString m_picture;
    double m_height = 0;
    double m_shadowOpacity = 0;
    double m_devicePixelRatio = 0;
    QPointF m_offset;
    QRectF m_pictureRect;
    QImage m_source;
    // Written on the GUI thread; paint() runs while the GUI thread waits for it.
    QImage m_image;
    QImage m_shadow;
    double m_pad = 0;
};
