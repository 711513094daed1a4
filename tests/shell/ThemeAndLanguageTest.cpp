/*
 * Checks two sets of fixed enum values and the functions around them: the app's language, read
 * from its raw text or from environment variables, and the six themes with their palettes.
 * Expected texts and orders are written out as literals, so adding, renaming or reordering a value
 * fails here. The tests share no state, and the language test builds its own environment instead
 * of reading the machine's.
 */
#include "base/AppLanguage.h"
#include "shell/theme/BrassaTheme.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(AppLanguage, RawValuesAreExact)
{
    EXPECT_EQ(allCases<AppLanguage>(), (QList<AppLanguage> {AppLanguage::no, AppLanguage::en}));
    EXPECT_EQ(rawValue(AppLanguage::en), QStringLiteral("en"));
    EXPECT_EQ(fromRawValue<AppLanguage>(QStringLiteral("no")), AppLanguage::no);
    // The lookup is exact: another case, a trailing space, a related code or an empty text gives
    // an empty result, not the fallback.
    for (const char *other : {"EN", "en ", "nb", "de", ""})
        EXPECT_FALSE(fromRawValue<AppLanguage>(QString::fromUtf8(other))) << other;
    EXPECT_EQ(appLanguage::fallback, AppLanguage::no);
    EXPECT_EQ(
        appLanguage::pick(AppLanguage::en, QStringLiteral("Lukk"), QStringLiteral("Close")), QStringLiteral("Close"));
}

TEST(AppLanguage, SystemDefaultFollowsTheFirstPreferredLanguage)
{
    struct Case
    {
        QList<std::pair<QString, QString>> variables;
        AppLanguage expected;
    };
    // The language code decides, not the territory: se_NO gives en although it ends in NO. C in
    // LC_ALL ends the search with no, even with an English LANG after it, while an empty LANGUAGE
    // is passed over. Within LANGUAGE an empty first entry is skipped, so :nn:en gives no.
    const QList<Case> cases = {
        {{}, AppLanguage::no},
        {{{"LANG", "nb_NO.UTF-8"}}, AppLanguage::no},
        {{{"LANG", "nn_NO.UTF-8"}}, AppLanguage::no},
        {{{"LANG", "no"}}, AppLanguage::no},
        {{{"LANG", "NB_NO"}}, AppLanguage::no},
        {{{"LANG", "en_GB.UTF-8"}}, AppLanguage::en},
        {{{"LANG", "sv_SE.UTF-8"}}, AppLanguage::en},
        {{{"LANG", "se_NO.UTF-8"}}, AppLanguage::en},
        {{{"LANG", "C"}}, AppLanguage::no},
        {{{"LANG", "C.UTF-8"}}, AppLanguage::no},
        {{{"LANG", "POSIX"}}, AppLanguage::no},
        {{{"LANG", ""}}, AppLanguage::no},
        // The first variable that names a language decides, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
        {{{"LANGUAGE", "en_US:nb"}, {"LANG", "nb_NO.UTF-8"}}, AppLanguage::en},
        {{{"LANGUAGE", ":nn:en"}, {"LANG", "en_GB.UTF-8"}}, AppLanguage::no},
        {{{"LANGUAGE", ""}, {"LC_ALL", "en_GB.UTF-8"}, {"LANG", "nb_NO.UTF-8"}}, AppLanguage::en},
        {{{"LC_MESSAGES", "nb_NO.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, AppLanguage::no},
        {{{"LC_ALL", "C"}, {"LANG", "en_GB.UTF-8"}}, AppLanguage::no},
    };
    for (const Case &c : cases) {
        // A default-constructed QProcessEnvironment is empty, so variables of the machine running
        // the test cannot change the result.
        QProcessEnvironment environment;
        QString described;
        for (const auto &[name, value] : c.variables) {
            environment.insert(name, value);
            described += name + QLatin1Char('=') + value + QLatin1Char(' ');
        }
        EXPECT_EQ(appLanguage::systemDefault(environment), c.expected) << described.toStdString();
    }
}

TEST(BrassaTheme, PreferenceTextsNameAThemeOrFallBackToWalnut)
{
    QStringList raw;
    for (BrassaTheme theme : allCases<BrassaTheme>())
        raw.append(rawValue(theme));
    EXPECT_EQ(raw, (QStringList {"walnut", "neon", "kawaii", "lofi", "punk", "reggae"}));
    EXPECT_EQ(brassaTheme::fromPreference(QStringLiteral("reggae")), BrassaTheme::reggae);
    for (const char *other : {"Walnut", "", "PUNK", "lo-fi"})
        EXPECT_EQ(brassaTheme::fromPreference(QString::fromUtf8(other)), BrassaTheme::walnut) << other;
    EXPECT_EQ(brassaTheme::displayName(BrassaTheme::kawaii), QStringLiteral("Tokyo Pop"));
    EXPECT_EQ(brassaTheme::displayName(BrassaTheme::walnut), QStringLiteral("Valnøtt"));
}

TEST(BrassaTheme, PalettesDifferInEveryColour)
{
    const auto colours = [](const BrassaPalette &p) {
        return QList<QColor> {p.accent, p.secondaryAccent, p.primaryInk, p.secondaryInk, p.subduedInk,
            p.accentButtonInk, p.panel, p.hoverPanel, p.canvasBackground, p.edge, p.ambientGlow};
    };
    for (int slot = 0; slot < 11; ++slot) {
        // rgba() includes the alpha, so two themes that share red, green and blue but differ in
        // opacity count as different. Six entries in the set mean that no two themes share the
        // colour in this slot.
        QSet<QRgb> seen;
        for (BrassaTheme theme : allCases<BrassaTheme>())
            seen.insert(colours(brassaTheme::palette(theme)).at(slot).rgba());
        EXPECT_EQ(seen.size(), 6) << "colour " << slot;
    }
    for (BrassaTheme theme : allCases<BrassaTheme>()) {
        const BrassaPalette &p = brassaTheme::palette(theme);
        // Holds in both directions: punk must have white button ink, and no other theme may.
        EXPECT_EQ(p.accentButtonInk == QColor(Qt::white), theme == BrassaTheme::punk) << rawValue(theme).toStdString();
        EXPECT_EQ(p.canvasBackground.alpha(), 255);
        EXPECT_LT(p.edge.alphaF(), 0.25f);
        EXPECT_LT(p.ambientGlow.alphaF(), 0.5f);
    }
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    EXPECT_EQ(walnut.canvasBackground.name(), QStringLiteral("#17120f"));
    // The tolerance leaves room for an alpha kept in 8 bits, where 0.11 becomes 28/255, about
    // 0.1098.
    EXPECT_NEAR(walnut.edge.alphaF(), 0.11, 0.001);
    EXPECT_EQ(brassaTheme::palette(BrassaTheme::neon).accent.name(), QStringLiteral("#00e6ff"));
}

} // namespace
