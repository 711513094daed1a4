/*
 * Reads the titles woven into an ICY radio stream and hands the audio back without them. The
 * stripper is a three-state machine (audio, length byte, block text) whose state lives in members,
 * so a chunk may end at any byte and the next call carries on there. Each pass of its loop
 * consumes bytes for one state, and a completed block goes through parseIcyMetaBuffer before the
 * audio count restarts. Call reset with the interval from parseIcyMetaInt before the first byte of
 * a new stream, since the count runs from there.
 */
#include "audio/IcyMetadata.h"

#include "base/TextUtil.h"

#include <algorithm>
#include <limits>

int parseIcyMetaInt(QByteArrayView headerValue)
{
    qsizetype begin = 0;
    qsizetype end = headerValue.size();
    const auto blank = [&](qsizetype i) { return headerValue[i] == ' ' || headerValue[i] == '\t'; };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    QByteArrayView digits = headerValue.sliced(begin, end - begin);
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        // Capping at every digit keeps the next step within 64 bits however long the number is;
        // "99999999999" ends as 2147483647.
        value = std::min<qint64>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return negative ? 0 : int(value);
}

std::optional<QString> parseIcyMetaBuffer(QByteArrayView block)
{
    static const QString key = QStringLiteral("StreamTitle='");
    const QString content = text::decodeUtf8OrLatin1(block);
    const qsizetype keyAt = content.indexOf(key);
    if (keyAt < 0)
        return std::nullopt;
    const qsizetype start = keyAt + key.size();
    // The closing quote is looked for together with its semicolon first, so an apostrophe inside
    // the title survives: "StreamTitle='Don't Go';" gives "Don't Go". A lone quote counts only
    // when no such pair follows.
    qsizetype end = content.indexOf(QLatin1String("';"), start);
    if (end < 0)
        end = content.indexOf(QLatin1Char('\''), start);
    if (end < 0)
        return std::nullopt;
    const QString title = content.mid(start, end - start).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

void IcyMetadataStripper::reset(int metaInt)
{
    m_metaInt = std::max(metaInt, 0);
    m_bytesUntilMeta = m_metaInt;
    m_readingMetaLength = false;
    m_metaRemaining = 0;
    m_metaBuffer.clear();
}

QByteArray IcyMetadataStripper::stripIcyMetadata(
    QByteArrayView chunk, const std::function<void(const QString &)> &onTitle)
{
    if (m_metaInt < 1)
        return chunk.toByteArray();
    QByteArray audio;
    audio.reserve(chunk.size());
    qsizetype at = 0;
    while (at < chunk.size()) {
        const qsizetype left = chunk.size() - at;
        if (m_readingMetaLength) {
            const auto length = static_cast<unsigned char>(chunk[at++]);
            m_readingMetaLength = false;
            m_metaRemaining = 16 * qint64(length);
            m_metaBuffer.clear();
            // No text follows a zero length, so the audio count restarts here; the branch below
            // restarts it after a non-empty block.
            if (length == 0)
                m_bytesUntilMeta = m_metaInt;
        } else if (m_metaRemaining > 0) {
            const qsizetype take = qsizetype(std::min<qint64>(left, m_metaRemaining));
            m_metaBuffer.append(chunk.sliced(at, take));
            at += take;
            m_metaRemaining -= take;
            if (m_metaRemaining == 0) {
                if (const auto title = parseIcyMetaBuffer(m_metaBuffer); title && onTitle)
                    onTitle(*title);
                m_bytesUntilMeta = m_metaInt;
            }
        } else {
            const qsizetype take = qsizetype(std::min<qint64>(left, m_bytesUntilMeta));
            audio.append(chunk.sliced(at, take));
            at += take;
            m_bytesUntilMeta -= take;
            if (m_bytesUntilMeta == 0)
                m_readingMetaLength = true;
        }
    }
    return audio;
}
