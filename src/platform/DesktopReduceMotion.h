#pragma once

#include "platform/ReduceMotion.h"

#include <QDBusMessage>
#include <QString>

using GSettings = struct _GSettings;

// GNOME's "enable-animations" (off means reduced motion), read through the desktop portal's Settings and
// followed through its SettingChanged signal. Where no portal answers, the same key is read and followed through
// GSettings when this machine has the schema; otherwise motion is never reduced. The first answer arrives
// asynchronously; until then motion counts as not reduced.
class DesktopReduceMotion final : public ReduceMotion
{
    Q_OBJECT

public:
    static inline const QString settingsNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString animationsKey = QStringLiteral("enable-animations");

    explicit DesktopReduceMotion(QObject *parent = nullptr);
    ~DesktopReduceMotion() override;

    static Factory factory();

    bool isReduced() const override { return m_reduced; }

private Q_SLOTS:
    void portalSettingChanged(const QDBusMessage &message);

private:
    void readPortal();
    void followGSettings();
    void readGSettings();
    void setAnimationsEnabled(bool enabled);

    bool m_reduced = false;
    GSettings *m_settings = nullptr;
    unsigned long m_changedHandler = 0;
};
