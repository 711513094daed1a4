#pragma once

// Keeps the machine from sleeping while held. The store holds one while the alarm is armed.
class PowerAssertion
{
public:
    virtual ~PowerAssertion() = default;
    // Idempotent: asking twice never takes a second assertion.
    virtual void setHeld(bool held) = 0;
    // True once the system granted the assertion and until it is released.
    virtual bool isHeld() const = 0;
};
