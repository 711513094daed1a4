/*
 * Checks the form behind adding a station, without any user interface. A table runs the static
 * check that turns four texts into either a station or an error message. The other tests go
 * through a form object: its properties are set by name, as the input list describes them, and
 * save() then works on a store backed by files on disk. They cover a refused save, a successful
 * one and a duplicate.
 */
#include "BrowserWorld.h"

#include "browsers/AddStationForm.h"
#include "support/RecordPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserWorld;

TEST(AddStation, InputsMakeAFavouriteStationOrSayWhatIsMissing)
{
    const QString noName = QStringLiteral("Skriv inn et kanalnavn.");
    const QString badAddress = QStringLiteral("Skriv inn en gyldig http://- eller https://-adresse.");
    const struct
    {
        AddStationForm::Input input;
        QString error; // empty: a station of the trimmed texts below
        AddStationForm::Input made;
    } cases[] = {
        {{"NRK Jazz", "https://lyd.nrk.no/jazz", "Norway", "Jazz, Acoustic"}, {},
            {"NRK Jazz", "https://lyd.nrk.no/jazz", "Norway", "Jazz, Acoustic"}},
        {{" \t Radio  Blank \n", "\n http://a.example/live \t", "  Norge ", "\njazz\n"}, {},
            {"Radio  Blank", "http://a.example/live", "Norge", "jazz"}},
        {{"Upper", "HTTPS://A.EXAMPLE/Live", "", ""}, {}, {"Upper", "HTTPS://A.EXAMPLE/Live", "", ""}},
        {{"   ", "not even an address", "", ""}, noName, {}},
        {{"", "https://a.example", "", ""}, noName, {}},
        {{"Name", "a.example/live", "", ""}, badAddress, {}},
        {{"Name", "ftp://a.example/live", "", ""}, badAddress, {}},
        {{"Name", "file:///home/me/radio.mp3", "", ""}, badAddress, {}},
        {{"Name", "https://", "", ""}, badAddress, {}},
        {{"Name", "   ", "", ""}, badAddress, {}},
    };
    for (const auto &c : cases) {
        const std::variant<RadioStation, QString> result = AddStationForm::station(c.input);
        // A row with a message ends here, as there is no station to compare.
        if (!c.error.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.input.name.toStdString();
            EXPECT_EQ(std::get<QString>(result), c.error) << c.input.name.toStdString();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<RadioStation>(result)) << c.input.name.toStdString();
        const RadioStation &made = std::get<RadioStation>(result);
        RadioStation expected;
        // The id is new on each call and cannot be predicted. Copying it lets the comparison of
        // whole records cover the other fields, while the id is checked on its own.
        expected.id = made.id;
        expected.name = c.made.name;
        expected.streamURL = c.made.streamURL;
        expected.country = c.made.country;
        expected.tags = c.made.tags;
        expected.isFavorite = true;
        EXPECT_EQ(made, expected);
        EXPECT_FALSE(made.id.isNull());
        EXPECT_EQ(made.formatBadge(), QString()) << "no codec, no bitrate";
    }
    // Two calls with the same input, so a difference between the ids can only come from the calls
    // themselves.
    const auto first = std::get<RadioStation>(AddStationForm::station({"A", "https://a.example", "", ""}));
    const auto second = std::get<RadioStation>(AddStationForm::station({"A", "https://a.example", "", ""}));
    EXPECT_NE(first.id, second.id) << "a new id each time";
    EXPECT_EQ(first.displaySubtitle(), QStringLiteral("Nettradio"));
}

TEST(AddStation, FourLabelledInputsEachEditingItsText)
{
    QStringList shown;
    AddStationForm form;
    for (const QVariant &entry : AddStationForm::inputs()) {
        const QVariantMap input = entry.toMap();
        shown.append(input.value("label").toString() + u'|' + input.value("placeholder").toString());
        const QByteArray property = input.value("input").toString().toUtf8();
        // setProperty returns true only for a declared property that takes the value, so an entry
        // naming a property the form lacks fails here.
        EXPECT_TRUE(form.setProperty(property.constData(), QStringLiteral("typed"))) << property.constData();
    }
    EXPECT_EQ(shown,
        (QStringList {"Kanalnavn|NRK Jazz", "Strøm-URL|https://...", "Land (valgfritt)|Norway",
            "Sjanger / stikkord (valgfritt)|Jazz, Acoustic"}));
}

TEST(AddStation, SavingAddsOnceAndADuplicateChangesNothing)
{
    BrowserWorld world;
    world.saveLibrary({browsertest::station(QStringLiteral("Saved"))});
    RadioStore &store = world.store();

    AddStationForm form;
    form.setStore(&store);
    QSignalSpy errors(&form, &AddStationForm::errorChanged);
    // With the address set and the name still missing, the first save must fail on the name alone.
    form.setProperty("streamURL", QStringLiteral("https://new.example/live"));
    EXPECT_FALSE(form.save()) << "the sheet stays open";
    EXPECT_EQ(form.error(), AddStationForm::missingNameText);
    form.setProperty("name", QStringLiteral("New"));
    EXPECT_EQ(form.error(), AddStationForm::missingNameText) << "editing keeps the message";
    EXPECT_EQ(form.property("streamURL").toString(), QStringLiteral("https://new.example/live"));
    EXPECT_TRUE(form.save());
    ASSERT_EQ(store.stations().size(), 2);
    EXPECT_EQ(store.stations().last().name, QStringLiteral("New"));
    EXPECT_TRUE(store.stations().last().isFavorite);
    // One signal covers the whole sequence: the refused save sets the message, and neither the
    // edits nor the successful save announces another change.
    EXPECT_EQ(errors.count(), 1);

    // Read after the first form has saved, so the comparison below concerns the second form only.
    const QByteArray before = statefiles::read(world.xdg, QStringLiteral("Stations.json"));
    AddStationForm again;
    again.setStore(&store);
    again.setProperty("name", QStringLiteral("Same address"));
    // A leading blank and a scheme in capitals do not keep the address from matching one that is
    // already saved.
    again.setProperty("streamURL", QStringLiteral(" HTTP://127.0.0.1:1/saved.ogg"));
    EXPECT_TRUE(again.save()) << "a duplicate closes the sheet";
    EXPECT_EQ(store.stations().size(), 2) << "and adds nothing";
    EXPECT_EQ(statefiles::read(world.xdg, QStringLiteral("Stations.json")), before) << "the file is untouched";
}

} // namespace
