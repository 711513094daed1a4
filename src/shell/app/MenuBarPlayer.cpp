/*
 * Keeps a tray icon whose menu mirrors the radio menu model. Each change the model signals
 * rebuilds the menu from nothing; playback choices go straight to the model, while showing the
 * window and quitting leave as signals for the owner to act on. The model is held by reference and
 * must outlive this object. The icon stays hidden until setShown turns it on.
 */
#include "shell/app/MenuBarPlayer.h"

#include "shell/app/RadioMenuModel.h"
#include "shell/theme/BrassaFonts.h"

#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// The radio glyph of the icon font, light on transparent, at the sizes trays ask for.
QIcon radioIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QFont font(BrassaFonts::icons());
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(QColor(0xf2, 0xf0, 0xeb));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(0xe03e)));
        // Ended before the pixmap is handed over, so that no painter is still open on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

MenuBarPlayer::MenuBarPlayer(RadioMenuModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    m_icon.setIcon(radioIcon());
    m_icon.setToolTip(QStringLiteral("Quillbrassa"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only the plain click is handled, because the context click already opens the menu set
        // above.
        if (reason == QSystemTrayIcon::Trigger)
            m_menu.popup(QCursor::pos());
    });
    connect(&model, &RadioMenuModel::nowPlayingChanged, this, &MenuBarPlayer::rebuild);
    connect(&model, &RadioMenuModel::playPauseTextChanged, this, &MenuBarPlayer::rebuild);
    // The signals report later changes only, so the first menu is built here.
    rebuild();
}

void MenuBarPlayer::setShown(bool shown)
{
    m_icon.setVisible(shown);
}

void MenuBarPlayer::rebuild()
{
    // Clearing deletes the actions the menu owns along with their connections, so repeated
    // rebuilds do not pile up entries.
    m_menu.clear();
    const QStringList lines = m_model.nowPlayingLines();
    // Plain text lines: an "&" in a station's name is a character, not a mnemonic.
    for (const QString &line : lines)
        m_menu.addAction(QString(line).replace(QLatin1Char('&'), QStringLiteral("&&")))->setEnabled(false);
    // Without lines above it, a separator would open the menu.
    if (!lines.isEmpty())
        m_menu.addSeparator();
    m_menu.addAction(m_model.playPauseText(), &m_model, &RadioMenuModel::togglePlay);
    m_menu.addAction(QStringLiteral("Forrige kanal"), &m_model, [this] { m_model.stepStation(-1); });
    m_menu.addAction(QStringLiteral("Neste kanal"), &m_model, [this] { m_model.stepStation(1); });
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("Vis Quillbrassa"), this, &MenuBarPlayer::showWindowRequested);
    QAction *quit = m_menu.addAction(QStringLiteral("Avslutt Quillbrassa"), this, &MenuBarPlayer::quitRequested);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}
