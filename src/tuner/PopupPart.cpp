/*
 * Takes left presses and turns a release on the part's shape into clicked.
 */
#include "tuner/PopupPart.h"

#include <QMouseEvent>

PopupPart::PopupPart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PopupPart::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this item the mouse grabber, so the release arrives here too.
    event->accept();
}

void PopupPart::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (contains(event->position()))
        Q_EMIT clicked();
}
