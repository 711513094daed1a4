/*
 * Supplies the about sheet with its version and domain texts and opens its two pages, both through
 * one helper that checks the address first.
 */
#include "shell/app/AboutInfo.h"

#include "platform/Workspace.h"
#include "shell/app/AboutLinks.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

void open(const char *address)
{
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
    if (url.isValid())
        Workspace::shared().openURL(url);
}

} // namespace

QString AboutInfo::version()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("2.2.0") : version;
}

QString AboutInfo::makerDomain()
{
    return QString::fromLatin1(aboutLinks::makerDomain);
}

void AboutInfo::openTipPage()
{
    open(aboutLinks::tipPage);
}

void AboutInfo::openMakerPage(bool english)
{
    open(english ? aboutLinks::makerPageEnglish : aboutLinks::makerPageNorwegian);
}
