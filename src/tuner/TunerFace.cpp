/*
 * Runs a face's one paint() function either for a single layer or for the whole picture; the
 * FaceSteps passed in filters the steps, so both ways share the same drawing code. makeTunerFace()
 * picks the face for a theme.
 */
#include "tuner/TunerFace.h"

#include "tuner/KawaiiFace.h"
#include "tuner/LofiFace.h"
#include "tuner/NeonFace.h"
#include "tuner/PunkFace.h"
#include "tuner/ReggaeFace.h"
#include "tuner/WalnutFace.h"

namespace {

void prepare(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

} // namespace

void TunerFace::paintLayer(TunerLayer slot, QPainter &painter, const TunerFrame &frame, StillCache *cache) const
{
    painter.save();
    prepare(painter);
    if (cache) {
        // The face's address is the cache's owner, so a different face refills it. The lambda lets
        // drawStill() run paint() again on the cache's image; it holds `frame` by reference, which
        // is fine as `steps` ends with this call.
        const FaceSteps steps(painter, slot, *cache, this,
            [this, &frame](const FaceSteps &still, QPainter &onto) { paint(still, onto, frame); });
        paint(steps, painter, frame);
    } else {
        paint(FaceSteps(painter, slot), painter, frame);
    }
    painter.restore();
}

void TunerFace::paintAll(QPainter &painter, const TunerFrame &frame) const
{
    painter.save();
    prepare(painter);
    paint(FaceSteps(painter, std::nullopt), painter, frame);
    painter.restore();
}

std::shared_ptr<const TunerFace> makeTunerFace(BrassaTheme theme)
{
    switch (theme) {
    // Walnut shares the final return with any value outside the enum.
    case BrassaTheme::walnut:
        break;
    case BrassaTheme::neon:
        return std::make_shared<NeonFace>();
    case BrassaTheme::kawaii:
        return std::make_shared<KawaiiFace>();
    case BrassaTheme::lofi:
        return std::make_shared<LofiFace>();
    case BrassaTheme::punk:
        return std::make_shared<PunkFace>();
    case BrassaTheme::reggae:
        return std::make_shared<ReggaeFace>();
    }
    return std::make_shared<WalnutFace>();
}
