#pragma once

#include "tuner/TunerFace.h"
#include "tuner/TunerFrame.h"

#include <QQuickPaintedItem>
#include <QTransform>
#include <atomic>
#include <memory>

// One box of one layer of a face, as its own cached texture. The item lies on whole device pixels, so the texture
// is never resampled, and it repaints only when what the layer shows or where its picture falls within a pixel
// changes.
class TunerLayerItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int paintCount READ paintCount)

public:
    // Where the design space lies in the view: its origin and scale, and the window's device pixel ratio.
    struct Placement
    {
        QPointF origin;
        double scale = 1;
        double devicePixelRatio = 1;
    };

    TunerLayerItem(TunerLayer slot, int box, QQuickItem *parent);

    TunerLayer slot() const { return m_slot; }
    // How often the layer has been painted (tests count repaints).
    int paintCount() const { return m_paints.load(); }

    void show(const std::shared_ptr<const TunerFace> &face, const TunerFrame &frame, const Placement &placement);

    void paint(QPainter *painter) override;

private:
    const TunerLayer m_slot;
    const int m_box;
    // Written on the GUI thread; paint() runs on the render thread while the GUI thread waits for it.
    std::shared_ptr<const TunerFace> m_face;
    TunerFrame m_frame;
    QTransform m_designToItem;
    // What was last shown: the layer's key and its picture's place within the item's pixels.
    LayerKey m_key;
    QTransform m_picturePlace;
    double m_devicePixelRatio = 0;
    // Only a layer that follows the frame keeps its still steps; any other repaints only when it moves.
    bool m_keepStill = false;
    StillCache m_still;
    std::atomic<int> m_paints {0};
};
