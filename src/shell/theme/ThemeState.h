#pragma once

#include "shell/ExistingSingleton.h"
#include "shell/theme/BrassaTheme.h"

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The theme every view draws with, as the QML singleton `Theme`: the chosen theme's name and its eleven colours.
// A change of theme blends the colours over 0.22 s here, once, so no view animates them itself.
class ThemeState : public QObject, public ExistingSingleton<ThemeState>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString name READ name NOTIFY themeChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY themeChanged)
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryInk READ primaryInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryInk READ secondaryInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor subduedInk READ subduedInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor accentButtonInk READ accentButtonInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor panel READ panel NOTIFY colorsChanged)
    Q_PROPERTY(QColor hoverPanel READ hoverPanel NOTIFY colorsChanged)
    Q_PROPERTY(QColor canvasBackground READ canvasBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor edge READ edge NOTIFY colorsChanged)
    Q_PROPERTY(QColor ambientGlow READ ambientGlow NOTIFY colorsChanged)

public:
    static constexpr int transitionMs = 220;

    // Starts on the theme the preference text names, without a transition.
    explicit ThemeState(const QString &preference, QObject *parent = nullptr);

    BrassaTheme theme() const { return m_theme; }
    // Takes the theme the text names (walnut for any other text) and blends over to its colours.
    void setPreference(const QString &preference);

    QString name() const;
    QString displayName() const;
    // One entry per theme in picker order: {"raw": raw value, "name": display name}.
    static QVariantList choices();

    // The colours on screen: those of `theme`, or a blend while a change is under way.
    const BrassaPalette &shown() const { return m_shown; }
    QColor accent() const { return m_shown.accent; }
    QColor secondaryAccent() const { return m_shown.secondaryAccent; }
    QColor primaryInk() const { return m_shown.primaryInk; }
    QColor secondaryInk() const { return m_shown.secondaryInk; }
    QColor subduedInk() const { return m_shown.subduedInk; }
    QColor accentButtonInk() const { return m_shown.accentButtonInk; }
    QColor panel() const { return m_shown.panel; }
    QColor hoverPanel() const { return m_shown.hoverPanel; }
    QColor canvasBackground() const { return m_shown.canvasBackground; }
    QColor edge() const { return m_shown.edge; }
    QColor ambientGlow() const { return m_shown.ambientGlow; }

Q_SIGNALS:
    void themeChanged();
    void colorsChanged();

private:
    void showBlend(double progress);

    BrassaTheme m_theme;
    BrassaPalette m_from;
    BrassaPalette m_shown;
    QVariantAnimation m_transition;
};
