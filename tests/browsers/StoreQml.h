#pragma once

#include "store/RadioStore.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

namespace browsertest {

// A QML engine that finds the app's modules and names the store `testStore`, and a component made from QML text.
struct StoreQml
{
    StoreQml(RadioStore &store, const QByteArray &text)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("testStore"), &store);
        component.setData(text, QUrl());
    }

    QQmlEngine engine;
    QQmlComponent component {&engine};
};

} // namespace browsertest
