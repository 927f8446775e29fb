#pragma once

// Ends the engine process at once with `status`.
//
// Threads that may still run (the claim endpoint, result pumps, the
// simulator's timers) are neither joined nor torn down: the log's unfinished
// lines are written out and the process ends without running static
// destructors, so no thread can touch an object that is being destroyed.
[[noreturn]] void end_process(int status);
