/*
 * Builds a small QML scene from a string, binds the view models and the canvas to the Store
 * singleton and its studio and ambience objects, and reads the results back from C++. The store is
 * made and exposed before the engine, and the scene is destroyed before the world settles, so the
 * bindings have live objects behind them throughout.
 */
#include "shell/ExistingSingleton.h"
#include "shell/studio/VisualizerCanvas.h"
#include "support/PlaybackWorld.h"
#include "support/TempXdg.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <gtest/gtest.h>

// Pulls the statically linked QML plugins into the executable. Without these lines the imports of
// Transport and Studio below could fail to find their types.
Q_IMPORT_QML_PLUGIN(Quillbrassa_TransportPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_StudioPlugin)

namespace {

// The view models and the canvas as the views will declare them: over the Store singleton and its members.
TEST(StudioQmlTypes, ViewModelsAndTheCanvasTakeTheStoreAndItsMembers)
{
    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld world;
    RadioStore store(world.environment());
    // Hands QML this existing object as its Store, so the pointer comparison below can hold. It
    // has to happen before the scene is created, because the bindings read Store at that point.
    ExistingSingleton<RadioStore>::expose(&store);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The two Repeaters create one delegate for each entry of eq.bands and eq.presets, so their
    // counts show that both lists reach QML as usable models.
    component.setData(R"(
        import QtQuick
        import Quillbrassa.Store
        import Quillbrassa.Transport
        import Quillbrassa.Studio

        Item {
            TransportBarModel { objectName: "transport"; store: Store }
            LiveMiniVULevels { objectName: "meter" }
            StudioClusterModel { objectName: "cluster"; store: Store; english: true }
            EQPopoverModel { id: eq; objectName: "eq"; studio: Store.studio }
            AmbiencePopoverModel { objectName: "ambience"; mixer: Store.ambience }
            VisualizerBarModel { objectName: "bar"; studio: Store.studio; isPlaying: true }
            VisualizerCanvas { objectName: "canvas"; studio: Store.studio; accent: "red"; width: 400; height: 62 }
            Repeater { objectName: "bands"; model: eq.bands; Item { property string text: model.valueText } }
            Repeater { objectName: "presets"; model: eq.presets; Item { property bool selected: model.selected } }
        }
    )",
        QUrl(QStringLiteral("qrc:/test/Types.qml")));
    // create() returns null when the QML does not load, and gives ownership of the root to the
    // caller.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();

    QObject *transport = root->findChild<QObject *>(QStringLiteral("transport"));
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->property("store").value<RadioStore *>(), &store);
    EXPECT_EQ(transport->property("playSymbol").toString(), QStringLiteral("play.fill"));
    // This model has english set to true, so its help is English. The ambience model sets no
    // language and its mute text below is Norwegian.
    EXPECT_EQ(root->findChild<QObject *>(QStringLiteral("cluster"))->property("recordHelp").toString(),
        QStringLiteral("Record live radio stream to ~/Music/Quillbrassa Recordings"));
    EXPECT_FALSE(root->findChild<QObject *>(QStringLiteral("bar"))->property("notice").toString().isEmpty());
    EXPECT_EQ(root->findChild<QObject *>(QStringLiteral("ambience"))->property("muteText").toString(),
        QStringLiteral("Demp"));
    auto *canvas = root->findChild<VisualizerCanvas *>(QStringLiteral("canvas"));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->studio(), store.studio());
    EXPECT_EQ(canvas->accent(), QColor(Qt::red));
    EXPECT_EQ(root->findChild<QObject *>(QStringLiteral("bands"))->property("count").toInt(), 7);
    EXPECT_EQ(root->findChild<QObject *>(QStringLiteral("presets"))->property("count").toInt(), 6);
    // Ends the bindings while the store and its members are still alive.
    root.reset();
    world.settle();
}

} // namespace
