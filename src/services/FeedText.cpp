#include "services/FeedText.h"

#include <QByteArrayView>
#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

struct Detected
{
    QByteArray encoding;
    qsizetype skip = 0; // bytes of a byte-order mark
};

// Byte-order marks, then the first character "<" written wide; the four-byte forms are tested first because the
// UTF-32LE mark begins like the UTF-16LE one.
std::optional<Detected> fromFirstBytes(QByteArrayView bytes)
{
    struct Mark
    {
        QByteArrayView bytes;
        const char *encoding;
        bool isByteOrderMark;
    };
    static const std::array<Mark, 9> marks {{
        {QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE", true},
        {QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE", true},
        {QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8", true},
        {QByteArrayView("\xFE\xFF", 2), "UTF-16BE", true},
        {QByteArrayView("\xFF\xFE", 2), "UTF-16LE", true},
        {QByteArrayView("\x00\x00\x00<", 4), "UTF-32BE", false},
        {QByteArrayView("<\x00\x00\x00", 4), "UTF-32LE", false},
        {QByteArrayView("\x00<", 2), "UTF-16BE", false},
        {QByteArrayView("<\x00", 2), "UTF-16LE", false},
    }};
    for (const Mark &mark : marks) {
        if (bytes.startsWith(mark.bytes))
            return Detected {mark.encoding, mark.isByteOrderMark ? mark.bytes.size() : 0};
    }
    return std::nullopt;
}

// The encoding named in an XML declaration at the very start of ASCII-compatible bytes; empty without one.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf(QByteArrayView("?>"));
    const QByteArrayView declaration = bytes.first(end < 0 ? std::min<qsizetype>(bytes.size(), 1024) : end);
    qsizetype at = declaration.indexOf(QByteArrayView("encoding"));
    if (at < 0)
        return {};
    at += 8;
    const auto skipBlanks = [&] {
        while (at < declaration.size() && QByteArrayView(" \t\r\n").contains(declaration[at]))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at++];
    const qsizetype close = declaration.indexOf(quote, at);
    if (close < 0)
        return {};
    return declaration.sliced(at, close - at).toByteArray();
}

// Every malformed, unassigned or cut-off sequence gives one U+FFFD. ICU's own substitution writes U+001A for a
// single bad byte in some legacy code pages, which XML does not allow.
void replaceWithReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
    UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

void replaceLoneSurrogates(QString &text)
{
    QChar *const characters = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (characters[i].isHighSurrogate() && i + 1 < text.size() && characters[i + 1].isLowSurrogate())
            ++i;
        else if (characters[i].isSurrogate())
            characters[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

std::optional<QString> feedText(const QByteArray &bytes)
{
    Detected detected = fromFirstBytes(bytes).value_or(Detected {});
    if (detected.encoding.isEmpty()) {
        detected.encoding = declaredEncoding(bytes);
        if (detected.encoding.isEmpty())
            detected.encoding = "UTF-8";
    }

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(detected.encoding.constData(), &status));
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), replaceWithReplacementCharacter, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    // No encoding makes more than two UTF-16 units of one byte; the loop grows the buffer should one ever do.
    const char *source = bytes.constData() + detected.skip;
    const char *const sourceEnd = bytes.constData() + bytes.size();
    QString text(std::max<qsizetype>(16, (sourceEnd - source) + 16), Qt::Uninitialized);
    qsizetype written = 0;
    for (;;) {
        UChar *target = reinterpret_cast<UChar *>(text.data()) + written;
        UChar *const targetStart = target;
        UChar *const targetEnd = reinterpret_cast<UChar *>(text.data()) + text.size();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
        written += target - targetStart;
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        text.resize(text.size() * 2);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(written);
    // A few encodings (UTF-7 among them) can spell a lone surrogate: a bad sequence like any other.
    if (!text.isValidUtf16())
        replaceLoneSurrogates(text);
    return text;
}
