#pragma once

#include "base/RawValues.h"

#include <QColor>
#include <QMetaType>
#include <QString>

// The six visual themes, in picker order.
enum class BrassaTheme { walnut, neon, kawaii, lofi, punk, reggae };

template<> struct RawValueTable<BrassaTheme>
{
    static constexpr std::array<RawValueRow<BrassaTheme>, 6> rows {{
        {BrassaTheme::walnut, "walnut"},
        {BrassaTheme::neon, "neon"},
        {BrassaTheme::kawaii, "kawaii"},
        {BrassaTheme::lofi, "lofi"},
        {BrassaTheme::punk, "punk"},
        {BrassaTheme::reggae, "reggae"},
    }};
};

// The eleven colours every themed view draws with (sRGB; `edge` and `ambientGlow` are translucent).
struct BrassaPalette
{
    Q_GADGET
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor secondaryAccent MEMBER secondaryAccent CONSTANT)
    Q_PROPERTY(QColor primaryInk MEMBER primaryInk CONSTANT)
    Q_PROPERTY(QColor secondaryInk MEMBER secondaryInk CONSTANT)
    Q_PROPERTY(QColor subduedInk MEMBER subduedInk CONSTANT)
    Q_PROPERTY(QColor accentButtonInk MEMBER accentButtonInk CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor hoverPanel MEMBER hoverPanel CONSTANT)
    Q_PROPERTY(QColor canvasBackground MEMBER canvasBackground CONSTANT)
    Q_PROPERTY(QColor edge MEMBER edge CONSTANT)
    Q_PROPERTY(QColor ambientGlow MEMBER ambientGlow CONSTANT)

public:
    QColor accent;
    QColor secondaryAccent;
    QColor primaryInk;
    QColor secondaryInk;
    QColor subduedInk;
    QColor accentButtonInk;
    QColor panel;
    QColor hoverPanel;
    QColor canvasBackground;
    QColor edge;
    QColor ambientGlow;

    bool operator==(const BrassaPalette &) const = default;
};

namespace brassaTheme {

// The theme a stored preference names; any other text, in any case, is walnut.
BrassaTheme fromPreference(const QString &raw);

// "Valnøtt", "Neon", "Tokyo Pop", "Lo-Fi Vinyl", "Punk '77", "Kingston Dub", the same in both languages.
QString displayName(BrassaTheme theme);

const BrassaPalette &palette(BrassaTheme theme);

} // namespace brassaTheme

Q_DECLARE_METATYPE(BrassaTheme)
Q_DECLARE_METATYPE(BrassaPalette)
