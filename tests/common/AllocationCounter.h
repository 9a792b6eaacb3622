#pragma once

#include <atomic>
#include <cstddef>

// Counts global operator new calls on the thread that armed it (tests only).
namespace alloccount
{
std::size_t count();

// Counts allocations made on this thread while it is alive.
class Scope
{
public:
    Scope();
    ~Scope();
    std::size_t allocations() const;

private:
    std::size_t startCount;
};
}
