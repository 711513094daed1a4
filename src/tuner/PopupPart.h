#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A drawn part of a pop-up that takes the clicks on its own shape (`contains`) and says `clicked` for each, so a
// click on the part never reaches what lies below it, even where the part is transparent around its shape.
class PopupPart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit PopupPart(QQuickItem *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
