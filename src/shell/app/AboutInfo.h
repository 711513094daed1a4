#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the about sheet shows and opens, as the QML singleton `About`.
class AboutInfo : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(About)
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString makerDomain READ makerDomain CONSTANT)

public:
    using QObject::QObject;

    // The application's version, else "2.2.0".
    static QString version();
    static QString makerDomain();

    // Each opens its page in the default browser, through the workspace; an address that is not a valid URL
    // opens nothing. The maker's page is the English one when `english`, else the Norwegian one.
    Q_INVOKABLE static void openTipPage();
    Q_INVOKABLE static void openMakerPage(bool english);
};
