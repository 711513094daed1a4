#pragma once

// What the window benchmarks share: the app started offline, and a list scrolled and watched
// frame by frame.

#include "ChildBench.h"
#include "shell/app/QuillbrassaApp.h"
#include "support/DirectoryFixture.h"
#include "support/FakeReduceMotion.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace benchwindow {

// The app with every service refused, no clock ticks and the fake reduce-motion setting.
inline std::unique_ptr<QuillbrassaApp> offlineApp()
{
    RadioStore::Environment environment;
    const QUrl nowhere = testsupport::refusingBase();
    environment.directoryURLs = {nowhere};
    environment.catalogueURL = nowhere;
    environment.linksURL = nowhere;
    environment.clock.tickInterval = std::chrono::milliseconds(0);
    ShellOptions options;
    options.reduceMotion = testsupport::FakeReduceMotion::factory(nullptr);
    return std::make_unique<QuillbrassaApp>(environment, options);
}

struct FrameCost
{
    double wallMs = 0;
    double cpuMs = 0; // of the GUI thread
};

// Moves the list to `y` and waits for the frame that shows it (`frames` counts the window's swapped frames).
inline FrameCost scrollTo(QQuickWindow *window, QQuickItem *list, const int &frames, qreal y)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = benchchild::threadCpuMs();
    const int seen = frames;
    list->setProperty("contentY", y);
    window->update();
    benchchild::spinUntil([&] { return frames > seen; });
    return {double(timer.nsecsElapsed()) / 1e6, benchchild::threadCpuMs() - cpu};
}

inline qreal startY(const QQuickItem *list)
{
    return list->property("originY").toReal();
}

inline qreal endY(const QQuickItem *list)
{
    return list->property("originY").toReal() + list->property("contentHeight").toReal()
        + list->property("bottomMargin").toReal() - list->height();
}

// Whether the list has made more than a few rows.
inline bool rowsBuilt(const QQuickItem *list)
{
    const QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    return content && content->childItems().size() > 3;
}

// Whether every thumbnail (by objectName) of the rows in sight has its picture or gave up on it.
inline bool thumbnailsSettled(const QQuickItem *list, const QString &thumbnailName)
{
    const QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    const qreal top = list->property("contentY").toReal();
    for (QQuickItem *row : content->childItems()) {
        if (!row->isVisible() || row->y() + row->height() < top || row->y() > top + list->height())
            continue;
        const auto *thumbnail = row->findChild<QQuickItem *>(thumbnailName);
        if (thumbnail && thumbnail->property("logoState").toInt() == 1 /* Loading */)
            return false;
    }
    return true;
}

} // namespace benchwindow
