/*
 * Assembles the running shell and takes it apart again. The constructor creates the state objects,
 * publishes them to QML, loads the main window and then adds the tray player, whose signals lead
 * back here to show the window or quit. Changed preferences flow from ShellPreferences into the
 * theme, the language and the tray icon. The delegate holds the window between calls and turns a
 * close into a hide, so the program runs on until quit() leaves the event loop.
 */
#include "shell/app/QuillbrassaApp.h"

#include "base/Observe.h"
#include "platform/DesktopReduceMotion.h"
#include "platform/ResourceBundle.h"
#include "services/DirectTrackLinkResolver.h"
#include "shell/app/MenuBarPlayer.h"
#include "shell/store/StoreSingleton.h"
#include "shell/theme/BrassaFonts.h"

#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QQmlEngineExtensionPlugin>

// The shell's QML modules are static libraries; importing their plugins here links them into every user of the app.
Q_IMPORT_QML_PLUGIN(Quillbrassa_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_StorePlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_BrowsersPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_ConciergePlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_PodcastsPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_TunerPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_StudioPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_TransportPlugin)
Q_IMPORT_QML_PLUGIN(Quillbrassa_ShellPlugin)

QuillbrassaApp::QuillbrassaApp(RadioStore::Environment environment, ShellOptions options, QObject *parent)
    : QObject(parent)
    , m_preferences(appLanguage::systemDefault())
    , m_store(std::make_unique<RadioStore>(std::move(environment)))
    , m_theme(m_preferences.themeRaw())
    , m_language(m_preferences.languageRaw())
    , m_radioMenu(*m_store)
    , m_reduceMotion(options.reduceMotion ? options.reduceMotion() : DesktopReduceMotion::factory()())
    , m_motion(*m_reduceMotion)
    , m_companion(*m_store)
{
    // Qt by default ends the application once its last visible window closes; the tray player has
    // to go on without one.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The `environment` argument was moved into the store above, so its addresses are read back
    // from there.
    DirectTrackLinkResolver::configureShared(m_store->environment().catalogueURL, m_store->environment().linksURL);
    BrassaFonts::load(resourceBundle::folder(QStringLiteral("fonts")));

    // The initializer list already gave the theme and the language their starting values; these
    // connections carry later changes.
    connect(&m_preferences, &ShellPreferences::themeRawChanged, this,
        [this] { m_theme.setPreference(m_preferences.themeRaw()); });
    connect(&m_preferences, &ShellPreferences::languageRawChanged, this,
        [this] { m_language.setPreference(m_preferences.languageRaw()); });

    // Main.qml can use these objects as soon as it loads, so they are exposed before
    // openMainWindow(). They stay owned here.
    ExistingSingleton<QuillbrassaApp>::expose(this);
    ExistingSingleton<ShellPreferences>::expose(&m_preferences);
    ExistingSingleton<RadioStore>::expose(m_store.get());
    ExistingSingleton<ThemeState>::expose(&m_theme);
    ExistingSingleton<LanguageState>::expose(&m_language);
    ExistingSingleton<RadioMenuModel>::expose(&m_radioMenu);
    ExistingSingleton<MotionState>::expose(&m_motion);
    ExistingSingleton<StoreCompanion>::expose(&m_companion);

    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Quillbrassa/Shell/org.quillbrassa.Quillbrassa.svg")));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Qt 6.4 finds modules compiled into resources only with the resource root on the import path.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of the provider. It is registered before the window loads, so
    // pictures requested during loading find it.
    m_engine->addImageProvider(StoreCompanion::artworkProviderId, m_companion.createArtworkProvider());
    openMainWindow();

    m_menuBarPlayer = std::make_unique<MenuBarPlayer>(m_radioMenu);
    connect(m_menuBarPlayer.get(), &MenuBarPlayer::showWindowRequested, this, &QuillbrassaApp::showMainWindow);
    connect(m_menuBarPlayer.get(), &MenuBarPlayer::quitRequested, this, &QuillbrassaApp::quit);
    m_store->setRaiseHandler([this] { showMainWindow(); });
    observe(&m_preferences, &ShellPreferences::showMenuBarPlayer, &ShellPreferences::showMenuBarPlayerChanged,
        m_menuBarPlayer.get(), [this](bool shown) { m_menuBarPlayer->setShown(shown); });
}

QuillbrassaApp::~QuillbrassaApp()
{
    // The player refers to m_radioMenu and goes first. The delegate then lets go of the window
    // before the engine destroys it, and the objects exposed to QML are members that outlive the
    // engine.
    m_menuBarPlayer.reset();
    m_delegate.attach(nullptr);
    m_engine.reset();
}

void QuillbrassaApp::openMainWindow()
{
    m_engine->load(QUrl(QString::fromLatin1(mainWindowUrl)));
    // The engine appends a root object with each successful load, so the newest window is the last
    // one. With no root at all the delegate gets null and showMainWindow() does nothing.
    const QList<QObject *> roots = m_engine->rootObjects();
    m_delegate.attach(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last()));
}

void QuillbrassaApp::showMainWindow()
{
    // The window lives for the whole run; should it ever be gone, a new one opens in its place.
    if (!m_delegate.mainWindow())
        openMainWindow();
    m_delegate.showMainWindow();
}

void QuillbrassaApp::quit()
{
    QCoreApplication::exit(0);
}

QString QuillbrassaApp::shortcutText(const QVariant &shortcut)
{
    // An integer is read as a QKeySequence::StandardKey, whose keys depend on the platform;
    // anything else is read as text such as "Ctrl+Q". An invalid variant becomes an empty string
    // and so an empty result.
    const QKeySequence sequence = shortcut.metaType().id() == QMetaType::Int
        ? QKeySequence(QKeySequence::StandardKey(shortcut.toInt()))
        : QKeySequence(shortcut.toString());
    return sequence.toString(QKeySequence::NativeText);
}
