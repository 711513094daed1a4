#pragma once

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

// Makes an object the app creates itself the QML singleton of its type: the type's registration (QML_SINGLETON)
// inherits `create`, and the app calls `expose` before the engine first reads the singleton. The engine never
// owns the object. The type must not be default-constructible: Qt 6.4 would rather construct a fresh one.
template<typename T> class ExistingSingleton
{
public:
    static void expose(T *instance) { s_instance = instance; }

    static T *create(QQmlEngine *, QJSEngine *)
    {
        Q_ASSERT_X(s_instance, "ExistingSingleton", "read by QML before the app exposed it");
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    static inline QPointer<T> s_instance;
};
