#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The characters of an XML document, decoded here rather than by QXmlStreamReader, which turns the whole buffer
// into text before its first token and gives up on the first byte that does not decode: one stray byte in a large
// feed would cost every item. The encoding is the one a byte-order mark, UTF-16 or UTF-32 first bytes or the XML
// declaration name, else UTF-8; each sequence of bytes that is not valid in it becomes one U+FFFD. Nothing when
// the declared encoding is unknown.
std::optional<QString> feedText(const QByteArray &bytes);
