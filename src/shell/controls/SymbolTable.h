#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The symbols the views name (the other platform's symbol names) and the Material Icons codepoint that draws each:
// the one table every view reads, extended here when a view needs a new symbol.
namespace symbolTable {

std::optional<char32_t> codepoint(const QString &name);
// Every name in the table, in table order.
QStringList names();

} // namespace symbolTable

// The table as the QML singleton `Symbols`: `Symbols.glyph("radio")` is the text that draws the symbol in the icon
// font (empty for a name the table lacks).
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString glyph(const QString &name);
    Q_INVOKABLE static QStringList names() { return symbolTable::names(); }
};
