// The command-line analyser: runs the program's analysis and decisions on a
// recording and prints what the window would have shown after every tick.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "recording/audio_input.h"

namespace kw {

// Exit codes.
constexpr int kAnalyseOk = 0;
constexpr int kAnalysePartial = 1;  // the recording is damaged or ends early; the output covers what could be read
constexpr int kAnalyseError = 2;    // bad arguments, input or output; no CSV body was written

// The header line of the CSV on standard output.
extern const char* const kCsvHeader;

struct AppState;

// The CSV line of one tick (with its line end): the state after the tick and
// the samples fed so far.
std::string csvLine(const AppState& state, int64_t samplesFed);

// One run. args are the arguments after the program name; the CSV goes to out,
// messages (German) to err. standardOutput is the file behind out, if any, so
// that no output file is written over it; terminalOut says that out is a
// terminal: a run that writes review pages then prints one line naming them
// instead of the CSV. Returns one of the exit codes above.
int runAnalyse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const FileIdentity& standardOutput = {}, bool terminalOut = false);

// Full run with the process's arguments and standard streams.
int analyseMain(int argc, char** argv);

}  // namespace kw
