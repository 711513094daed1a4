/*
 * Places a layer's box in the view and decides whether its cached picture is out of date. show()
 * works out the new geometry and compares it with what was last shown before it stores anything,
 * then calls update() only on a difference. paint() later draws from the stored face, frame and
 * transform, so these have to match the position the item was last given.
 */
#include "tuner/TunerLayerItem.h"

#include <QPainter>
#include <cmath>

namespace {

// Places differ when any coefficient moves by more than rounding noise.
bool samePlace(const QTransform &a, const QTransform &b)
{
    const double values[][2] = {{a.m11(), b.m11()}, {a.m12(), b.m12()}, {a.m21(), b.m21()}, {a.m22(), b.m22()},
        {a.dx(), b.dx()}, {a.dy(), b.dy()}};
    for (const auto &pair : values) {
        if (std::abs(pair[0] - pair[1]) > 1e-6)
            return false;
    }
    return true;
}

// The device pixels that cover [start, start + length) in view points: the first, and how many whole points.
std::pair<double, double> outward(double start, double length, double ratio)
{
    // Rounds outward on device pixels, then rounds the size up to points. With start 10.5, length
    // 20 and ratio 1.5, the edges 15.75 and 45.75 become 15 and 46, which gives position 10 and
    // size ceil(31 / 1.5) = 21.
    const double first = std::floor(start * ratio);
    const double last = std::ceil((start + length) * ratio);
    return {first / ratio, std::ceil((last - first) / ratio)};
}

} // namespace

TunerLayerItem::TunerLayerItem(TunerLayer slot, int box, QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_slot(slot)
    , m_box(box)
{
    setAntialiasing(false);
    setOpaquePainting(false);
}

void TunerLayerItem::show(
    const std::shared_ptr<const TunerFace> &face, const TunerFrame &frame, const Placement &placement)
{
    const TunerFace::LayerPlan plan = face->layer(m_slot);
    // With fewer boxes in the plan than this index, the item hides and keeps its stored state.
    if (m_box >= plan.boxes.size()) {
        setVisible(false);
        return;
    }
    const double anchor = m_slot == TunerLayer::needle ? face->needleX(frame.freq) : 0;
    const QRectF box = plan.boxes.at(m_box).translated(anchor, 0);
    const double s = placement.scale;
    const double ratio = placement.devicePixelRatio;
    // Whole points in size (the painted node rounds its size to points) on whole device pixels in place.
    const auto [x, width] = outward(placement.origin.x() + s * box.x(), s * box.width(), ratio);
    const auto [y, height] = outward(placement.origin.y() + s * box.y(), s * box.height(), ratio);

    QTransform designToItem;
    designToItem.translate(placement.origin.x() - x, placement.origin.y() - y);
    designToItem.scale(s, s);
    // Includes the needle's shift, which designToItem leaves out: a needle that moves by whole
    // device pixels takes its item along and keeps its place within it, so the move alone causes
    // no repaint.
    QTransform picturePlace = designToItem;
    picturePlace.translate(anchor, 0);

    const LayerKey key = layerKey(frame, plan.inputs);
    const bool changed = face != m_face || !(key == m_key) || !samePlace(picturePlace, m_picturePlace)
        || ratio != m_devicePixelRatio || QSizeF(width, height) != size();
    setPosition({x, y});
    setSize({width, height});
    setVisible(true);
    m_face = face;
    m_frame = frame;
    m_designToItem = designToItem;
    m_keepStill = plan.inputs != FrameInputs();
    if (changed) {
        m_key = key;
        m_picturePlace = picturePlace;
        m_devicePixelRatio = ratio;
        update();
    }
}

void TunerLayerItem::paint(QPainter *painter)
{
    if (!m_face)
        return;
    painter->setTransform(m_designToItem, true);
    m_face->paintLayer(m_slot, *painter, m_frame, m_keepStill ? &m_still : nullptr);
    ++m_paints;
}
