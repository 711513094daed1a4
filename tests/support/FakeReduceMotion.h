#pragma once

#include "platform/ReduceMotion.h"

#include <QPointer>

namespace testsupport {

// The reduce-motion wish as the test sets it; `factory` hands out one and points `made` at it.
class FakeReduceMotion : public ReduceMotion
{
    Q_OBJECT

public:
    explicit FakeReduceMotion(bool reduced = false)
        : m_reduced(reduced)
    {
    }

    bool isReduced() const override { return m_reduced; }

    void set(bool reduced)
    {
        if (reduced == m_reduced)
            return;
        m_reduced = reduced;
        Q_EMIT reducedChanged(reduced);
    }

    static Factory factory(QPointer<FakeReduceMotion> *made, bool reduced = false)
    {
        return [made, reduced] {
            auto motion = std::make_unique<FakeReduceMotion>(reduced);
            if (made)
                *made = motion.get();
            return std::unique_ptr<ReduceMotion>(std::move(motion));
        };
    }

private:
    bool m_reduced;
};

} // namespace testsupport
