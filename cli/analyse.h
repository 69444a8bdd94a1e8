// The command-line analyser: runs the program's analysis and decisions on a
// recording and prints what the window would have shown after every tick.
#pragma once

namespace kw {

// Full run with the process's arguments; returns the exit code (0 ok, 2 error).
int analyseMain(int argc, char** argv);

}  // namespace kw
