// Replaceable global operator new/delete of the test program: counts array
// allocations and can fail the n-th allocation from now on, so that the
// modules' own allocations (which bind to these when the program exports
// them) can be made to fail one by one.
#ifndef NANOMEX_TEST_ALLOC_HOOKS_H
#define NANOMEX_TEST_ALLOC_HOOKS_H

#include <cstddef>

namespace alloc_hooks {

extern long array_news;
extern long array_deletes;

// Fail the n-th operator new or new[] from now on (1 = the next); 0 disarms.
void fail_at(long n);
// Whether the armed failure has happened since fail_at.
bool failed();
// Fail every operator new or new[] of more than `bytes` (a process that
// cannot be granted more at once); 0 lifts the limit.
void limit_bytes(std::size_t bytes);
// Serve one operator new of `bytes` or more at a time from address space
// alone (a mapping that reserves no memory), for a request that asks for
// room and gives it back untouched, as a module does before it has the
// host create a result too large for this machine's memory; 0 turns it
// off. Linux only: returns whether it is on.
bool reserve_from(std::size_t bytes);

} // namespace alloc_hooks

#endif
