/*
 * Takes and releases are counted in a Record shared between the test and the assertions the
 * factory makes, so the counts can still be read once an assertion is gone.
 */
#pragma once

#include "platform/PowerAssertion.h"

#include <functional>
#include <memory>

namespace testsupport {

// A power assertion that only counts: `factory` hands the store assertions that write into one shared record.
struct FakePowerAssertion : PowerAssertion
{
    struct Record
    {
        int takes = 0;
        int releases = 0;
        bool held = false;
    };

    explicit FakePowerAssertion(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    // Destroying a held assertion counts as a release; an idle one adds nothing.
    ~FakePowerAssertion() override { setHeld(false); }

    void setHeld(bool held) override
    {
        // Changes count, not calls: true, true, false gives one take and one release.
        if (held && !m_held)
            ++m_record->takes;
        if (!held && m_held)
            ++m_record->releases;
        m_held = held;
        m_record->held = held;
    }
    bool isHeld() const override { return m_held; }

    static std::function<std::unique_ptr<PowerAssertion>()> factory(std::shared_ptr<Record> record)
    {
        return [record] { return std::unique_ptr<PowerAssertion>(std::make_unique<FakePowerAssertion>(record)); };
    }

private:
    std::shared_ptr<Record> m_record;
    bool m_held = false;
};

} // namespace testsupport
