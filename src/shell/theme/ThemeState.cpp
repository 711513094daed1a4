/*
 * Holds the chosen theme and the colours on screen, which are separate while a change is under
 * way. A new preference switches `m_theme` at once, then the animation calls `showBlend` until
 * `m_shown` reaches the new palette. Names therefore change on the first step, colours over the
 * whole transition.
 */
#include "shell/theme/ThemeState.h"

#include <QVariantMap>

namespace {

QColor blend(const QColor &from, const QColor &to, double t)
{
    // Plain linear mix per channel, alpha included: 0.2 to 0.6 at t = 0.125 gives 0.25.
    const auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

BrassaPalette blend(const BrassaPalette &from, const BrassaPalette &to, double t)
{
    // The order must match the field order of BrassaPalette; all are QColor, so a swapped pair
    // would still compile.
    return {blend(from.accent, to.accent, t), blend(from.secondaryAccent, to.secondaryAccent, t),
        blend(from.primaryInk, to.primaryInk, t), blend(from.secondaryInk, to.secondaryInk, t),
        blend(from.subduedInk, to.subduedInk, t), blend(from.accentButtonInk, to.accentButtonInk, t),
        blend(from.panel, to.panel, t), blend(from.hoverPanel, to.hoverPanel, t),
        blend(from.canvasBackground, to.canvasBackground, t), blend(from.edge, to.edge, t),
        blend(from.ambientGlow, to.ambientGlow, t)};
}

} // namespace

ThemeState::ThemeState(const QString &preference, QObject *parent)
    : QObject(parent)
    , m_theme(brassaTheme::fromPreference(preference))
    , m_shown(brassaTheme::palette(m_theme))
{
    m_transition.setDuration(transitionMs);
    // Slow at both ends: 55 ms in, a quarter of the time, the progress is 2 × 0.25² = 0.125.
    m_transition.setEasingCurve(QEasingCurve::InOutQuad);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    connect(&m_transition, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &progress) { showBlend(progress.toDouble()); });
}

void ThemeState::setPreference(const QString &preference)
{
    const BrassaTheme theme = brassaTheme::fromPreference(preference);
    if (theme == m_theme)
        return;
    m_theme = theme;
    // A change during a transition starts from the colours on screen, so nothing jumps.
    m_transition.stop();
    // Has to be copied before the start, since each step overwrites `m_shown` with a mix that
    // begins at `m_from`.
    m_from = m_shown;
    Q_EMIT themeChanged();
    m_transition.start();
}

QString ThemeState::name() const
{
    return rawValue(m_theme);
}

QString ThemeState::displayName() const
{
    return brassaTheme::displayName(m_theme);
}

QVariantList ThemeState::choices()
{
    QVariantList list;
    for (BrassaTheme theme : allCases<BrassaTheme>())
        list.append(QVariantMap {
            {QStringLiteral("raw"), rawValue(theme)}, {QStringLiteral("name"), brassaTheme::displayName(theme)}});
    return list;
}

void ThemeState::showBlend(double progress)
{
    const BrassaPalette &target = brassaTheme::palette(m_theme);
    // The last step takes the palette itself, so rounding in the mix cannot leave a colour
    // slightly off.
    m_shown = progress >= 1.0 ? target : blend(m_from, target, progress);
    Q_EMIT colorsChanged();
}
