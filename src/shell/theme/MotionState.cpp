/*
 * Passes the source's change signal on as its own, so bindings re-read `reduced`.
 */
#include "shell/theme/MotionState.h"

MotionState::MotionState(ReduceMotion &source, QObject *parent)
    : QObject(parent)
    , m_source(&source)
{
    connect(&source, &ReduceMotion::reducedChanged, this, &MotionState::reducedChanged);
}
