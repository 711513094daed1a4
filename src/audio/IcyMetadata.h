#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// ICY in-band metadata: after every `metaInt` audio bytes the server sends one length byte L and 16 × L bytes of
// text such as "StreamTitle='Artist - Title';", zero-padded. L = 0 is an empty block.

// The "icy-metaint" header value: a decimal integer with an optional sign, spaces and tabs around it. 0 means the
// stream carries no metadata (absent, zero, negative or not a number).
int parseIcyMetaInt(QByteArrayView headerValue);

// The stream title of one metadata block, trimmed; nothing when the block has none or it is blank. The block is
// read as UTF-8, or as Latin-1 when it is not valid UTF-8.
std::optional<QString> parseIcyMetaBuffer(QByteArrayView block);

// Separates audio bytes from metadata blocks across chunk boundaries.
class IcyMetadataStripper
{
public:
    explicit IcyMetadataStripper(int metaInt = 0) { reset(metaInt); }

    void reset(int metaInt);
    int metaInt() const { return m_metaInt; }

    // Returns the audio bytes of the chunk in order (possibly none). Each completed block with a title is
    // handed to `onTitle` before the call returns.
    QByteArray stripIcyMetadata(QByteArrayView chunk, const std::function<void(const QString &)> &onTitle);

private:
    int m_metaInt = 0;
    qint64 m_bytesUntilMeta = 0;
    bool m_readingMetaLength = false;
    qint64 m_metaRemaining = 0;
    QByteArray m_metaBuffer;
};
