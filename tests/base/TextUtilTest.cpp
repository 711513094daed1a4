/*
 * Checks the text helpers for printf-like formatting and for whole percentages. Most of it
 * compares tables or single calls with fixed strings. The last test switches the locale of the
 * whole process to one with a decimal comma and restores it at the end.
 */
#include "base/TextUtil.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

TEST(CFormat, RoundsExactHalvesToEvenAndKeepsTheSignOfZero)
{
    // 4.5 and 6.5 lie exactly halfway and go down to the even 4 and 6, while 1.5 goes up to 2.
    // -0.5 becomes zero but keeps its minus.
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {{4.5, "+4"}, {1.5, "+2"}, {-0.5, "-0"}, {0.0, "+0"}, {6.5, "+6"}, {-1.5, "-2"}, {11.6, "+12"}};
    for (const auto &c : cases)
        EXPECT_EQ(text::cFormat("%+.0f", c.value), QString::fromLatin1(c.expected)) << c.value;
}

TEST(CFormat, TextsOfAnyLengthAndUtf8Arguments)
{
    const QByteArray long200(200, 'x');
    EXPECT_EQ(text::cFormat("%s!", long200.constData()), QString::fromLatin1(long200 + '!'));
    EXPECT_EQ(text::cFormat("%.1f MHz \u00B7 %s", 96.5, "Bl\u00E5 kanal"), QStringLiteral("96.5 MHz · Blå kanal"));
    EXPECT_EQ(text::cFormat("%d:%02d", 1, 5), QStringLiteral("1:05"));
    EXPECT_EQ(text::cFormat("%s", ""), QString());
}

TEST(WholePercent, TruncatesTowardZeroWithoutMinusZeroOrOverflow)
{
    // -0.4 is cut to zero and must not print as "-0%"; 1e12 does not fit a 32-bit integer.
    const struct
    {
        double percent;
        const char *expected;
    } cases[] = {{0.0, "0%"}, {49.9, "49%"}, {100.0, "100%"}, {-0.4, "0%"}, {-1.5, "-1%"}, {1e12, "1000000000000%"}};
    for (const auto &c : cases)
        EXPECT_EQ(text::wholePercent(c.percent), QString::fromLatin1(c.expected)) << c.percent;
}

// A Norwegian locale made for the test: the process's own locale writes a decimal comma, the helper a point.
TEST(CFormat, KeepsThePointUnderANorwegianProcessLocale)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const int made = QProcess::execute(QStringLiteral("localedef"),
        {QStringLiteral("-i"), QStringLiteral("nb_NO"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            locales.filePath(QStringLiteral("nb_NO.UTF-8"))});
    ASSERT_EQ(made, 0) << "localedef (package locales) could not make nb_NO.UTF-8";
    // Points the C library at the temporary directory; this has to come before setlocale, which
    // looks the name up there.
    setenv("LOCPATH", locales.path().toLocal8Bit().constData(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "nb_NO.UTF-8"), nullptr);

    char plain[32];
    std::snprintf(plain, sizeof plain, "%.1f", 96.5);
    EXPECT_STREQ(plain, "96,5") << "the locale took effect";
    EXPECT_EQ(text::cFormat("%.1f", 96.5), QStringLiteral("96.5"));
    EXPECT_EQ(text::cFormat("%.0f KB", 2.5), QStringLiteral("2 KB"));
    std::snprintf(plain, sizeof plain, "%.1f", 96.5);
    EXPECT_STREQ(plain, "96,5") << "the thread's locale is back as it was";

    // Locale and environment belong to the process, so later tests would otherwise inherit the
    // comma.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

} // namespace
