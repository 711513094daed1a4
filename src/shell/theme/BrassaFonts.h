#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The typefaces the views use, as the QML singleton `Fonts`. The files come from the resource bundle's "fonts"
// folder; sizes in the views are pixels.
class BrassaFonts : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Fonts)
    QML_SINGLETON
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)
    Q_PROPERTY(QString rounded READ rounded CONSTANT)
    Q_PROPERTY(QString icons READ icons CONSTANT)

public:
    using QObject::QObject;

    static QString text() { return QStringLiteral("Inter"); }
    static QString mono() { return QStringLiteral("JetBrains Mono"); }
    static QString rounded() { return QStringLiteral("Comfortaa"); }
    // Material Icons: glyphs are picked by codepoint.
    static QString icons() { return QStringLiteral("Material Icons"); }

    // Adds every font file in the folder to the application's fonts and lets the text faces fall back to the
    // bundled emoji and CJK faces. Returns how many files loaded.
    static int load(const QString &folder);
};
