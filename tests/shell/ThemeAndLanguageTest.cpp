#include "shell/values/AppLanguage.h"
#include "shell/values/BrassaTheme.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(AppLanguage, RawValuesAreExact)
{
    EXPECT_EQ(allCases<AppLanguage>(), (QList<AppLanguage> {AppLanguage::no, AppLanguage::en}));
    EXPECT_EQ(rawValue(AppLanguage::en), QStringLiteral("en"));
    EXPECT_EQ(fromRawValue<AppLanguage>(QStringLiteral("no")), AppLanguage::no);
    for (const char *other : {"EN", "en ", "nb", "de", ""})
        EXPECT_FALSE(fromRawValue<AppLanguage>(QString::fromUtf8(other))) << other;
    EXPECT_EQ(appLanguage::fallback, AppLanguage::no);
    EXPECT_EQ(
        appLanguage::pick(AppLanguage::en, QStringLiteral("Lukk"), QStringLiteral("Close")), QStringLiteral("Close"));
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
        QSet<QRgb> seen;
        for (BrassaTheme theme : allCases<BrassaTheme>())
            seen.insert(colours(brassaTheme::palette(theme)).at(slot).rgba());
        EXPECT_EQ(seen.size(), 6) << "colour " << slot;
    }
    for (BrassaTheme theme : allCases<BrassaTheme>()) {
        const BrassaPalette &p = brassaTheme::palette(theme);
        EXPECT_EQ(p.accentButtonInk == QColor(Qt::white), theme == BrassaTheme::punk) << rawValue(theme).toStdString();
        EXPECT_EQ(p.canvasBackground.alpha(), 255);
        EXPECT_LT(p.edge.alphaF(), 0.25f);
        EXPECT_LT(p.ambientGlow.alphaF(), 0.5f);
    }
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    EXPECT_EQ(walnut.canvasBackground.name(), QStringLiteral("#17120f"));
    EXPECT_NEAR(walnut.edge.alphaF(), 0.11, 0.001);
    EXPECT_EQ(brassaTheme::palette(BrassaTheme::neon).accent.name(), QStringLiteral("#00e6ff"));
}

} // namespace
