/*
 * Reads the tuner through the accessibility tree of its window and drives its reduce-motion
 * property from QML. The first test finds the tuner by its accessible name and reads its
 * description again after each change of station. The second binds a small QObject into the
 * harness's QML, so a change signal travels through the binding to the tuner and its clock.
 */
#include "TunerHarness.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace tunertest;

namespace {

// Stands in for the desktop's reduce-motion setting as the views read it.
class FakeMotion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)

public:
    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced)
    {
        // The value is stored before the signal, since the QML binding reads it again while the
        // signal is being delivered.
        m_reduced = reduced;
        Q_EMIT reducedChanged();
    }

Q_SIGNALS:
    void reducedChanged();

private:
    bool m_reduced = false;
};

// Searches depth first, a node before its children, and gives the first match; null for a null
// node or when nothing matches.
QAccessibleInterface *findByName(QAccessibleInterface *node, const QString &name)
{
    if (!node)
        return nullptr;
    if (node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findByName(node->child(i), name))
            return found;
    }
    return nullptr;
}

class TunerAccessibility : public DrawnTest
{
};

TEST_F(TunerAccessibility, NamesTheTunerAndDescribesTheStation)
{
    TunerHarness harness;
    ASSERT_TRUE(harness.show());
    QAccessibleInterface *tuner
        = findByName(QAccessible::queryAccessibleInterface(&harness.window()), QStringLiteral("Quillbrassa tuner"));
    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(tuner->object(), &harness.tuner());
    EXPECT_EQ(tuner->role(), QAccessible::Graphic);
    EXPECT_EQ(tuner->text(QAccessible::Description), QStringLiteral("Klar"));

    RadioStation station;
    station.name = QStringLiteral("Radio Gr\u00FCnerl\u00F8kka");
    harness.tuner().setStation(station);
    harness.tuner().setHasStation(true);
    EXPECT_EQ(tuner->text(QAccessible::Description), QStringLiteral("Radio Gr\u00FCnerl\u00F8kka"));

    // An episode alone names no station.
    harness.tuner().setHasStation(false);
    harness.tuner().setHasPodcastEpisode(true);
    EXPECT_EQ(tuner->text(QAccessible::Description), QStringLiteral("Klar"));
}

TEST_F(TunerAccessibility, ReduceMotionSettingStopsTheMotion)
{
    FakeMotion motion;
    HarnessOptions options;
    // The name given here is the one the binding below uses. `motion` is declared before the
    // harness and so outlives it.
    options.contextObjects = {{QStringLiteral("motion"), &motion}};
    options.tunerProperties = QStringLiteral("reduceMotion: motion.reduced");
    TunerHarness harness(options);
    harness.tuner().setPlaybackState(RadioPlaybackState::connecting());
    ASSERT_TRUE(harness.show());
    EXPECT_TRUE(harness.tuner().clockRunning());

    motion.setReduced(true);
    EXPECT_TRUE(harness.tuner().reduceMotion());
    EXPECT_FALSE(harness.tuner().clockRunning());
    RadioStation station;
    station.name = QStringLiteral("abc");
    harness.tuner().setStation(station);
    harness.tuner().setHasStation(true);
    EXPECT_FALSE(harness.tuner().clockRunning());
    harness.settle();
    EXPECT_DOUBLE_EQ(harness.tuner().needleFrequency(), station.dialFrequency());

    // The state is still connecting, so the clock starts again without a new playback state.
    motion.setReduced(false);
    EXPECT_TRUE(harness.tuner().clockRunning());
}

} // namespace

#include "AccessibilityTest.moc"
