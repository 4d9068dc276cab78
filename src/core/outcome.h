#pragma once

// How an operation ended, for the front ends that report it (the window shows
// only the operation's own messages; the command line turns it into a status).
enum class Outcome {
    Done,         // ran to its end
    NotConnected, // the unit did not answer, or the exchange ended early
    Incomplete,   // ran to its end but lines were skipped
    BadInput,     // refused before anything was sent (a message said why)
    Cancelled,    // the operator did not confirm
    Busy,         // another operation was running
};
