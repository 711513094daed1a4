#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <utility>

// Subscribes to a published property: the reaction gets the current value at once, then every assignment,
// synchronously and in order. The reaction ends with the context object.
template<typename Object, typename Getter, typename Signal, typename Reaction>
QMetaObject::Connection observe(Object *object, Getter getter, Signal signal, const QObject *context,
                                Reaction reaction)
{
    reaction(std::invoke(getter, object));
    return QObject::connect(object, signal, context,
                            [object, getter, reaction]() mutable { reaction(std::invoke(getter, object)); });
}
