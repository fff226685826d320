#pragma once

namespace hexlines {

// Large texts live in large fresh allocations, and first-touch page faults
// dominate their cost (on virtual machines by far). glibc backs large
// allocations with transparent huge pages only when told at process start,
// so this re-executes the program once with that tunable set, unless the
// user has set GLIBC_TUNABLES already. Returns only when it does not.
void RestartWithHugePagesIfUnset(char** argv);

}  // namespace hexlines
