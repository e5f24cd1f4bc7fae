#pragma once
// How the process keeps the memory a run frees.

namespace tabulon {

// Keeps freed memory in the process for the next run instead of handing it
// back to the system at once: a run builds its grids and records afresh,
// and memory handed back is faulted in again page by page on the next run
// (dearly so on virtual machines). Large blocks come from the same heap, up
// to the largest threshold the allocator takes. Call once, before any run.
void keepFreedMemory();

}  // namespace tabulon
