/*
 * Tests the header row in a drawn window: where its elements lie, how its buttons are filled and
 * what a click or the pointer does. A ViewWorld supplies the window and the store, and the
 * preferences it starts with are passed in when it is built. State is changed through the store, a
 * property of the view or a click, then read back from named items, from an image of the window or
 * from the preferences. Colours are taken from single pixels, so an image has to be grabbed after
 * the change it is meant to show.
 */
#include "support/DirectoryFixture.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"
#include "shell/theme/BrassaTheme.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Listed from left to right. The width test walks the list in this order, so a button moved in the
// row has to move here as well.
const QStringList headerElements = {QStringLiteral("headerBadge"), QStringLiteral("rouletteButton"),
    QStringLiteral("hifiButton"), QStringLiteral("sleepButton"), QStringLiteral("alarmButton"),
    QStringLiteral("themeStrip"), QStringLiteral("languageButton"), QStringLiteral("aboutButton")};

// The raw values are passed on unchecked, which lets a test start with a theme name that does not
// exist.
WorldOptions inLanguage(const QString &languageRaw, const QString &themeRaw = QStringLiteral("walnut"))
{
    WorldOptions options;
    options.preferences = {{QStringLiteral("appLanguage"), languageRaw}, {QStringLiteral("brassaTheme"), themeRaw}};
    return options;
}

// Starts from the store's current alarm so that fields other than these three keep their values.
void armAlarm(RadioStore &store, int hour, int minute, bool enabled = true)
{
    AlarmConfig alarm = store.alarm();
    alarm.hour = hour;
    alarm.minute = minute;
    alarm.enabled = enabled;
    store.setAlarm(alarm);
}

// The order fixes the positions used below: 0 is walnut, 2 is kawaii and 4 is punk.
QList<QQuickItem *> chips(ViewWorld &world)
{
    QList<QQuickItem *> list;
    for (const char *raw : {"walnut", "neon", "kawaii", "lofi", "punk", "reggae"})
        list.append(world.item(QStringLiteral("themeChip_") + QLatin1String(raw)));
    return list;
}

// One compact chip, or one that was not found, is enough for false.
bool chipNamesShown(ViewWorld &world)
{
    for (QQuickItem *chip : chips(world)) {
        if (!chip || chip->property("compact").toBool())
            return false;
    }
    return true;
}

TEST(HeaderBarWidth, EverythingFitsTheRowAndChipNamesShowOnlyWhenTheFullRowFits)
{
    for (const char *language : {"no", "en"}) {
        ViewWorld world({}, inLanguage(QString::fromLatin1(language)));
        // With both a sleep timer and an alarm set, those two buttons carry a text, so the row is
        // measured with them at work.
        world.store().setSleepTimer(90);
        armAlarm(world.store(), 7, 30);
        for (const int width : {780, 1280}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(language)).arg(width).toStdString());
            world.resize({width, 820});
            EXPECT_EQ(world.item(QStringLiteral("sleepButton"))->property("text").toString(), QStringLiteral("90:00"));
            EXPECT_EQ(world.item(QStringLiteral("alarmButton"))->property("text").toString(), QStringLiteral("07:30"));
            const QRectF row = sceneRect(world.item(QStringLiteral("headerRegion")));
            // Starts at the row's left edge, so the first element must lie inside the row. After
            // that it holds the right edge of the element before, so an overlap or a swapped pair
            // fails.
            qreal previousRight = row.left();
            for (const QString &name : headerElements) {
                const QRectF element = sceneRect(world.item(name));
                EXPECT_GE(element.left(), previousRight) << name.toStdString();
                // The hundredth of a pixel allows for rounding in scene coordinates; it is too
                // small to hide a real overflow.
                EXPECT_LE(element.right(), row.right() + 0.01) << name.toStdString();
                EXPECT_GE(element.top(), row.top()) << name.toStdString();
                EXPECT_LE(element.bottom(), row.bottom() + 0.01) << name.toStdString();
                EXPECT_GT(element.width(), 0) << name.toStdString();
                previousRight = element.right();
            }
            // The full row needs about 1,000 pixels, so the names fit at 1280 and must give way at
            // 780.
            EXPECT_EQ(chipNamesShown(world), width == 1280);
            // The full row as its texts measure it: about 1,000 to 1,020 pixels.
            const qreal full
                = world.item(QStringLiteral("headerRegion"))->childItems().first()->property("fullRowWidth").toReal();
            // Checked at both window widths, so the measure must stay that of the full row even
            // while the chips are compact.
            EXPECT_GT(full, 960);
            EXPECT_LT(full, 1060);
        }
    }
}

struct Landmark
{
    const char *button;
    QColor expected; // the fill where the label leaves it
};

// The fill of a button a few pixels in from its left edge, away from its label and its one-pixel stroke.
QColor fillOf(const QImage &shot, QQuickItem *button)
{
    return pixel(shot, button, {3, button->height() / 2});
}

// What lies behind a button: the canvas and the glow just left of it.
QColor behind(const QImage &shot, QQuickItem *button)
{
    // The negative x lies outside the button, to the left of its edge, so its own fill is not
    // sampled.
    return pixel(shot, button, {-4, button->height() / 2});
}

TEST(HeaderBarLooks, ButtonsLightWithTheirFeature)
{
    ViewWorld world;
    world.resize({920, 820});
    RadioStore &store = world.store();
    QQuickItem *view = world.mainView();
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    // The accent at 14 % opacity, the tint that some of the buttons use as their fill.
    const QColor accent14
        = QColor::fromRgbF(walnut.accent.redF(), walnut.accent.greenF(), walnut.accent.blueF(), 0.14f);

    struct Case
    {
        const char *what;
        std::function<void()> set;
        const char *button;
        bool lit;
        QString text;
    };
    // The cases run in order in one world and nothing is reset between them, so each starts with
    // what the ones before it left. That is why the cases with no timer and no alarm stand before
    // those that set them.
    const QList<Case> cases = {
        {"nothing set", [] {}, "hifiButton", false, QStringLiteral("Hi-Fi")},
        {"Hi-Fi bar shown", [&] { view->setProperty("showHiFiBar", true); }, "hifiButton", true,
            QStringLiteral("Hi-Fi")},
        {"bar hidden, 128 kbit/s",
            [&] {
                // The bar is hidden again first, so that the filter alone accounts for the lit
                // button.
                view->setProperty("showHiFiBar", false);
                store.setHifiFilter(HiFiFilter {128, AudioCodecFilter::all, false});
            },
            "hifiButton", true, QStringLiteral("Hi-Fi")},
        {"bar hidden, -5 kbit/s",
            [&] {
                // Replaces the 128 of the case before. A negative bit rate does not count as a
                // filter, so the light goes out.
                store.setHifiFilter(HiFiFilter {-5, AudioCodecFilter::all, false});
            },
            "hifiButton", false, QStringLiteral("Hi-Fi")},
        {"no sleep timer", [] {}, "sleepButton", false, QString()},
        {"sleep 1:05",
            [&] {
                // Two minutes less 55 ticks of a second leave 120 - 55 = 65 seconds, shown as 1:05
                // with no leading zero on the minutes.
                store.setSleepTimer(2);
                world.tick(55);
            },
            "sleepButton", true, QStringLiteral("1:05")},
        {"sleep 90:00", [&] { store.setSleepTimer(90); }, "sleepButton", true, QStringLiteral("90:00")},
        {"alarm off at 07:05", [&] { armAlarm(store, 7, 5, false); }, "alarmButton", false, QString()},
        {"alarm on at 07:05", [&] { armAlarm(store, 7, 5, true); }, "alarmButton", true, QStringLiteral("07:05")},
        {"no roulette", [] {}, "rouletteButton", false, QStringLiteral("Overrask!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        QQuickItem *button = world.item(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("text").toString(), c.text);
        // Grabbed after set() has run, and used for both the fill and the background, so the two
        // samples come from the same picture.
        const QImage shot = grab(world.window());
        const QColor fill = fillOf(shot, button);
        QColor expected;
        const QByteArray name(c.button);
        // Three kinds of button. Hi-Fi goes from the panel colour to solid accent, the roulette
        // from a tint to solid accent, and the timers from the panel colour to a tint. A tint lets
        // the background through, so its expected colour is mixed from the pixel beside the
        // button, while solid fills come straight from the palette.
        if (name == "hifiButton")
            expected = c.lit ? walnut.accent : walnut.panel;
        else if (name == "rouletteButton")
            expected = c.lit ? walnut.accent : over(accent14, behind(shot, button));
        else
            expected = c.lit ? over(accent14, behind(shot, button)) : walnut.panel;
        // Three steps of tolerance absorb the rounding that comes with mixing and drawing colours.
        EXPECT_TRUE(near(fill, expected, 3)) << fill.name().toStdString() << " vs " << expected.name().toStdString();
        // A lit timer writes its text in the accent colour.
        if ((name == "sleepButton" || name == "alarmButton") && c.lit) {
            EXPECT_EQ(button->property("ink").value<QColor>().rgb(), walnut.accent.rgb());
        }
    }
}

// Against a directory that answers after 2 s, the roulette stays lit while disabled, ignores clicks, then recovers.
TEST(HeaderBarLooks, RouletteIsLitAndDeafWhileItScans)
{
    testsupport::TestHttpServer directory;
    // Holding back the answer for two seconds keeps the scan going long enough to look at the
    // button and click it again.
    directory.setHandler([](const testsupport::TestHttpServer::Request &) {
        testsupport::TestHttpServer::Response answer = testsupport::directoryAnswer({});
        answer.headDelayMs = 2000;
        return answer;
    });
    RadioStore::Environment environment;
    // The store asks this server alone, so its request count covers the whole scan.
    environment.directoryURLs = {testsupport::baseOf(directory)};
    ViewWorld world(environment);
    world.resize({920, 820});
    QQuickItem *roulette = world.item(QStringLiteral("rouletteButton"));
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);

    click(roulette);
    ASSERT_TRUE(world.store().rouletteScanning());
    EXPECT_FALSE(roulette->isEnabled());
    EXPECT_TRUE(near(fillOf(grab(world.window()), roulette), walnut.accent, 3));
    // Controls are often faded while disabled; this one has to keep its full strength to look lit.
    EXPECT_EQ(roulette->opacity(), 1);
    // The first request must have arrived before the second click. Otherwise the count below could
    // be 1 merely because that request was still on its way.
    ASSERT_TRUE(directory.waitForRequests(1));
    click(roulette);
    // Time for a second request to come in, and still well inside the two-second delay, so the
    // scan is not over yet.
    spin(200);
    EXPECT_EQ(directory.requestCount(), 1);

    // The limit leaves ample room beyond the two seconds the server waits.
    ASSERT_TRUE(waitFor([&] { return !world.store().rouletteScanning(); }, 8000));
    EXPECT_TRUE(roulette->isEnabled());
    EXPECT_FALSE(near(fillOf(grab(world.window()), roulette), walnut.accent, 3));
    // The scan does not end silently: it leaves a banner to show.
    EXPECT_TRUE(world.store().rouletteBanner().has_value());
}

// The tool-tip the pointer brings up on a control, once it shows.
QString shownHelpTip(ViewWorld &world, QQuickItem *control)
{
    // The text is taken only once the tip is open, and is empty if none opens within three
    // seconds.
    hover(control);
    QString text;
    waitFor(
        [&] {
            QObject *tip = world.object(QStringLiteral("helpTip"));
            if (tip && tip->property("opened").toBool())
                text = tip->property("text").toString();
            return !text.isEmpty();
        },
        3000);
    // Moves the pointer off the control and waits for the tip to disappear, so that the next call
    // cannot read the text of this one.
    hover(world.item(QStringLiteral("headerBadge")));
    waitFor([&] { return world.object(QStringLiteral("helpTip")) == nullptr; });
    return text;
}

TEST(HeaderBarChips, ChipsWriteThePreferenceAndAnUnknownThemeSelectsWalnut)
{
    // The theme name is none of the six that have a chip.
    ViewWorld world({}, inLanguage(QStringLiteral("no"), QStringLiteral("vaporwave")));
    world.resize({1280, 820});
    const QList<QQuickItem *> all = chips(world);
    // Collects the selected chips instead of testing one, so a second selected chip would fail as
    // well.
    QStringList selected;
    for (QQuickItem *chip : all) {
        if (chip->property("selected").toBool())
            selected.append(chip->property("text").toString());
    }
    EXPECT_EQ(selected, QStringList {QStringLiteral("Valnøtt")});

    click(all[4]);
    // The preference holds the raw name, not the translated label on the chip.
    EXPECT_EQ(preferences::value(QStringLiteral("brassaTheme")).toString(), QStringLiteral("punk"));
    EXPECT_TRUE(all[4]->property("selected").toBool());
    EXPECT_FALSE(all[0]->property("selected").toBool());
    // The punk colours arrive after the 0.22 s blend.
    const QRgb punkAccent = brassaTheme::palette(BrassaTheme::punk).accent.rgb();
    // Polls with a new image each time until the blend is over. The comparison is exact, since a
    // near match could be met before the final colour is reached.
    EXPECT_TRUE(waitFor([&] { return fillOf(grab(world.window()), all[4]).rgb() == punkAccent; }, 2000));

    // Compact at 780, a chip's name is its tool-tip; named, it has none.
    EXPECT_EQ(all[2]->property("helpText").toString(), QString());
    // The row no longer fits with names at this width, so the same chip that had no help text
    // above now needs one.
    world.resize({780, 680});
    EXPECT_EQ(shownHelpTip(world, all[2]), QStringLiteral("Tokyo Pop"));
}

TEST(HeaderBarChips, TheLanguageButtonSwitchesAndItsToolTipFollows)
{
    ViewWorld world({}, inLanguage(QStringLiteral("no")));
    QQuickItem *language = world.item(QStringLiteral("languageButton"));
    // The button shows the language in use, while its tool-tip names the one a click leads to,
    // written in the language in use.
    EXPECT_EQ(language->property("text").toString(), QStringLiteral("NO"));
    EXPECT_EQ(shownHelpTip(world, language), QStringLiteral("Bytt språk til engelsk"));
    EXPECT_EQ(world.item(QStringLiteral("rouletteButton"))->property("text").toString(), QStringLiteral("Overrask!"));

    click(language);
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    EXPECT_EQ(language->property("text").toString(), QStringLiteral("EN"));
    // Another button is read as well, to show that the switch reaches the rest of the header
    // without building the view again.
    EXPECT_EQ(world.item(QStringLiteral("rouletteButton"))->property("text").toString(), QStringLiteral("Surprise!"));
    EXPECT_EQ(shownHelpTip(world, language), QStringLiteral("Switch language to Norwegian"));
    EXPECT_EQ(shownHelpTip(world, world.item(QStringLiteral("aboutButton"))), QStringLiteral("About Quillbrassa"));

    // A second click goes back, so the button alternates between the two languages.
    click(language);
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("no"));
}

} // namespace
