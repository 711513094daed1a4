/*
 * Checks the three steps by which titles are taken out of an ICY radio stream: reading the
 * metadata interval from its header, finding the title in one metadata block, and separating
 * blocks from audio while the stream arrives in pieces. The stripper keeps its place between
 * calls, so one instance must see the pieces of a stream in order. The stripping tests build
 * streams whose audio and titles are known and compare both with what comes out.
 */
#include "audio/IcyMetadata.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace {

struct MetaIntCase
{
    const char *header;
    int expected;
};

// Whatever is not a whole decimal number gives 0, as do negative numbers, and the stripper takes 0
// to mean a stream without metadata. A number too large for an int stops at 2147483647 and does
// not wrap round.
TEST(IcyMetaInt, AcceptsSignedDecimalsWithBlanksAndNothingElse)
{
    const MetaIntCase cases[] = {
        {" +8192 ", 8192},
        {"\t16000\t", 16000},
        {"16000", 16000},
        {"0", 0},
        {"-5", 0},
        {"abc", 0},
        {"12a", 0},
        {"", 0},
        {"+", 0},
        {"99999999999", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseIcyMetaInt(c.header), c.expected) << '"' << c.header << '"';
}

struct TitleCase
{
    const char *name;
    // The two blocks with zero bytes give their length or fill explicitly, because a QByteArray
    // made from a plain literal stops at the first zero.
    QByteArray block;
    std::optional<QString> title;
};

// A title ends at the first quote followed by a semicolon, so the apostrophe in Don't survives.
// Without such a pair it ends at the next quote, which leaves "Don". A title that is empty after
// trimming counts as none.
TEST(IcyMetaBuffer, FindsTheTitleAsTheServerMeantIt)
{
    // Bytes that are not valid UTF-8 are read as Latin-1, so both spellings give the same title.
    // Their literals are split after the escape because the following b is a hex digit and would
    // be taken into it.
    const TitleCase cases[] = {
        {"Plain", "StreamTitle='Artist - Song';StreamUrl='';", QStringLiteral("Artist - Song")},
        {"ApostropheClosedByTerminator", "StreamTitle='Don't Stop';", QStringLiteral("Don't Stop")},
        {"ApostropheWithoutTerminator", "StreamTitle='Don't Stop'", QStringLiteral("Don")},
        {"Trimmed", QByteArray("StreamTitle='  Padded \n';\0\0\0", 27), QStringLiteral("Padded")},
        {"Empty", "StreamTitle='';", std::nullopt},
        {"Blank", "StreamTitle='   ';", std::nullopt},
        {"Latin1",
            "StreamTitle='Bl\xE5"
            "b\xE6r';",
            QStringLiteral("Bl\u00e5b\u00e6r")},
        {"Utf8",
            "StreamTitle='Bl\xC3\xA5"
            "b\xC3\xA6r';",
            QStringLiteral("Bl\u00e5b\u00e6r")},
        {"KeyIsCaseSensitive", "streamtitle='x';", std::nullopt},
        {"NoKey", "StreamUrl='http://x';", std::nullopt},
        {"NoClosingQuote", "StreamTitle=unquoted;", std::nullopt},
        {"ZeroBlock", QByteArray(32, '\0'), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseIcyMetaBuffer(c.block), c.title) << c.name;
}

// Bytes that look random but are the same on each run, so a lost, repeated or misplaced piece of
// audio shows up in a plain comparison.
QByteArray audioPattern(int size)
{
    QByteArray audio(size, '\0');
    quint32 x = 12345;
    for (char &b : audio) {
        x = x * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after a few steps.
        b = char(x >> 24);
    }
    return audio;
}

// Cycles through a plain title, none, one with an apostrophe and one in Latin-1. Blocks 0 to 8
// therefore hold seven titles, with 1 and 5 empty.
QByteArray titleForBlock(qint64 n)
{
    switch (n % 4) {
    case 0:
        return "Song " + QByteArray::number(n);
    case 1:
        return {}; // length byte 0
    case 2:
        return "It's " + QByteArray::number(n);
    default:
        return "Bl\xE5 " + QByteArray::number(n);
    }
}

struct Stripped
{
    QByteArray audio;
    QStringList titles;
};

Stripped stripInChunks(const QByteArray &stream, int metaint, qsizetype chunk)
{
    // One stripper serves all the chunks, since a block or its length byte may be cut anywhere and
    // has to be continued in the next call.
    IcyMetadataStripper stripper(metaint);
    Stripped out;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        out.audio += stripper.stripIcyMetadata(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)),
            [&](const QString &title) { out.titles << title; });
    }
    return out;
}

TEST(IcyStripping, GivesTheSameAudioAndTitlesWhateverTheChunkSize)
{
    for (const int metaint : {16, 8192, 16000}) {
        // Nine and a half intervals: with 16 that is 152 bytes, so nine blocks are followed by 8
        // bytes of audio that no block closes. Those must come out too.
        const QByteArray audio = audioPattern(metaint * 9 + metaint / 2);
        const QByteArray stream = testsupport::icyInterleave(audio, metaint, titleForBlock);
        QStringList expected;
        for (qint64 n = 0; n < 9; ++n) {
            // An empty block must not call back at all, so it adds no entry here.
            if (!titleForBlock(n).isEmpty())
                expected << QString::fromLatin1(titleForBlock(n));
        }
        // One byte at a time cuts at every possible place. Sizes just below, at and above the
        // interval make the cuts drift across the blocks.
        for (const qsizetype chunk : {qsizetype(stream.size()), qsizetype(1), qsizetype(3), qsizetype(metaint - 1),
                 qsizetype(metaint), qsizetype(metaint + 1)}) {
            const Stripped out = stripInChunks(stream, metaint, chunk);
            EXPECT_EQ(out.audio, audio) << "metaint " << metaint << ", chunks of " << chunk;
            EXPECT_EQ(out.titles, expected) << "metaint " << metaint << ", chunks of " << chunk;
        }
    }
}

TEST(IcyStripping, BlockSplitRightAfterItsLengthByte)
{
    const int metaint = 100;
    const QByteArray audio = audioPattern(2 * metaint);
    const QByteArray block = testsupport::icyMetaBlock("Split");
    const QByteArray stream = audio.left(metaint) + block + audio.mid(metaint);
    IcyMetadataStripper stripper(metaint);
    QStringList titles;
    const auto onTitle = [&](const QString &t) { titles << t; };
    // The first call ends with the length byte: 100 bytes of audio and one more. The title can be
    // reported only once the rest of the block has come, and the length byte must not turn up in
    // the audio.
    QByteArray out = stripper.stripIcyMetadata(QByteArrayView(stream).first(metaint + 1), onTitle);
    EXPECT_TRUE(titles.isEmpty());
    out += stripper.stripIcyMetadata(QByteArrayView(stream).sliced(metaint + 1), onTitle);
    EXPECT_EQ(out, audio);
    EXPECT_EQ(titles, QStringList {QStringLiteral("Split")});
}

TEST(IcyStripping, WithoutMetaIntEverythingIsAudio)
{
    IcyMetadataStripper stripper(0);
    int calls = 0;
    // The bytes look like metadata on purpose, so a stripper that searched for the key and did not
    // count bytes would fail.
    const QByteArray bytes("StreamTitle='x';\x01\x02", 18);
    EXPECT_EQ(stripper.stripIcyMetadata(bytes, [&](const QString &) { ++calls; }), bytes);
    EXPECT_EQ(calls, 0);
}

} // namespace
