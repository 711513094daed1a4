/*
 * Plays a live MP3 mount through QNetworkAccessManager and checks the headers, the audio and the
 * ICY titles that a client receives. The reply's signals feed IcyReader, which parts the byte
 * stream into audio and metadata blocks, and the test polls the collected blocks until a title
 * shows up. The block interval from the response header has to reach the reader before the first
 * body bytes do, because nothing in the stream itself marks where a block begins.
 */
#include "support/IcecastFixture.h"
#include "support/Wait.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <gtest/gtest.h>

using testsupport::IcecastServer;

namespace {

// Splits an ICY stream into audio bytes and metadata blocks as it arrives.
struct IcyReader
{
    // Audio bytes between two metadata blocks. Set this and audioLeft before the first feed();
    // with both at 0, the first audio byte would be taken for a block length.
    int metaint = 0;
    QByteArray pending;
    QByteArray audio;
    QList<QByteArray> blocks;
    qint64 audioLeft = 0;

    void feed(const QByteArray &bytes)
    {
        pending += bytes;
        for (;;) {
            if (audioLeft > 0) {
                const qint64 n = std::min<qint64>(audioLeft, pending.size());
                audio += pending.left(n);
                pending.remove(0, n);
                audioLeft -= n;
                if (audioLeft > 0)
                    return;
            }
            if (pending.isEmpty())
                return;
            // The length byte counts units of 16 bytes, so 2 announces 32 bytes. A 0 still adds an
            // empty block, which keeps one entry per interval. The unsigned cast stops values from
            // 128 up turning negative.
            const int length = static_cast<unsigned char>(pending.at(0)) * 16;
            // An incomplete block stays in pending together with its length byte, and the next
            // feed() starts again from there.
            if (pending.size() < 1 + length)
                return;
            blocks.append(pending.mid(1, length));
            pending.remove(0, 1 + length);
            audioLeft = metaint;
        }
    }
};

// Length of the MPEG-1 Layer III frame whose header starts at `at`, 0 when there is none.
int mp3FrameLength(const QByteArray &data, qsizetype at)
{
    static constexpr int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int rates[] = {44100, 48000, 32000, 0};
    if (at + 4 > data.size())
        return 0;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data.at(at + i)); };
    // Accepts 0xFA and 0xFB as the second byte: they differ only in the CRC flag, which does not
    // affect the length.
    if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA)
        return 0;
    const int bitrate = kbps[byte(2) >> 4];
    const int rate = rates[(byte(2) >> 2) & 3];
    // At 128 kbit/s and 44100 Hz this is 144000 * 128 / 44100 = 417 bytes, or 418 with the padding
    // bit set.
    return bitrate && rate ? 144000 * bitrate / rate + ((byte(2) >> 1) & 1) : 0;
}

// True when the bytes hold a run of frames, each header where the previous frame ends.
bool holdsMp3Frames(const QByteArray &data, int run)
{
    // A listener can join in the middle of a frame, so every offset is tried. A chance sync
    // pattern drops out when no header follows at the computed distance.
    for (qsizetype start = 0; start < data.size(); ++start) {
        qsizetype at = start;
        int frames = 0;
        while (frames < run && mp3FrameLength(data, at) > 0) {
            at += mp3FrameLength(data, at);
            ++frames;
        }
        if (frames == run)
            return true;
    }
    return false;
}

TEST(IcecastFixture, ServesMp3MountWithIcyTitleSetThroughAdmin)
{
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    ASSERT_TRUE(icecast.startSource({QStringLiteral("/tone.mp3"), IcecastServer::Codec::Mp3, "First"}))
        << icecast.errorString().toStdString();

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(icecast.url(QStringLiteral("/tone.mp3")));
    request.setRawHeader("Icy-MetaData", "1");
    QNetworkReply *reply = manager.get(request);
    IcyReader icy;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        icy.metaint = reply->rawHeader("icy-metaint").toInt();
        icy.audioLeft = icy.metaint;
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { icy.feed(reply->readAll()); });

    // A finished reply also ends the wait, so a lost connection fails at once instead of after 10
    // seconds.
    const auto titleArrives = [&](const QByteArray &title, qsizetype fromBlock) {
        return testsupport::waitFor(
                   [&] {
                       for (qsizetype i = fromBlock; i < icy.blocks.size(); ++i) {
                           if (icy.blocks.at(i).startsWith("StreamTitle='" + title + "';"))
                               return true;
                       }
                       return reply->isFinished();
                   },
                   10000)
            && !reply->isFinished();
    };

    EXPECT_TRUE(titleArrives("First", 0));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(icy.metaint, 16000);
    EXPECT_TRUE(holdsMp3Frames(icy.audio, 8));

    // The title bytes go out unchanged, so UTF-8 arrives as UTF-8.
    const QByteArray title = QStringLiteral("Tone \u00C6r\u00F8 \u2014 Fixture").toUtf8();
    // Counted before the title changes, so a block that arrives during setTitle() is still
    // searched.
    const qsizetype blocksBefore = icy.blocks.size();
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/tone.mp3"), title)) << icecast.errorString().toStdString();
    EXPECT_TRUE(titleArrives(title, blocksBefore));
    reply->abort();
    reply->deleteLater();
}

} // namespace
