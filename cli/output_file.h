// Output files of the analyser: written beside their target under a
// temporary name and moved into place only when everything went well, so
// that a refused or failed run leaves an existing file as it was.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "recording/audio_input.h"
#include "recording/platform.h"

namespace kw {

// Whether two output paths end up in one file: the same file (of a kind
// sameFile compares) when both exist, the same place when neither does yet ("q.csv" and "./q.csv").
bool sameOutputTarget(const std::string& a, const std::string& b);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards what was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Prepares writing to path. A regular file (or none yet) is written to a
  // new file beside it; a device or pipe (/dev/null, a FIFO) is written to
  // directly, as nothing can be put in its place. On failure returns false
  // and a German reason.
  bool open(const std::string& path, std::string& reason);
  // The same for a name the analyser made up itself (a page in a folder): a
  // symbolic link there is replaced by the file, never written through, and
  // what is neither a regular file nor a link (a FIFO, a device, a folder) is
  // refused, as replaceProblem says.
  bool openReplacing(const std::string& path, std::string& reason);
  // An unnamed scratch file in the temporary folder, for holding text back.
  bool openScratch(std::string& reason);

  void write(std::string_view text);
  bool failed() const { return error_ != 0; }
  // Why writing failed, in German.
  std::string failure() const;

  // Flushes to the disk and closes; false (and failed()) when that fails.
  bool finish();
  // Moves the finished file into place. False with a reason on failure.
  bool commit(std::string& reason);
  // Removes the temporary file; the target stays as it was.
  void discard();

  // Copies a finished scratch file's text to out in pieces.
  bool copyTo(std::ostream& out);

 private:
  int fd_ = -1;
  int error_ = 0;         // errno of the first failed write or close; 0 = none
  bool direct_ = false;   // written to the target itself
  bool scratch_ = false;
  int slot_ = -1;         // where temporary_ is registered for removal on a signal
  std::string target_;    // where the file ends up
  std::string temporary_; // the file being written, until commit

  // The temporary file beside target_, with the given mode.
  bool openTemporary(unsigned mode, std::string& reason);
};

// Why a file of the analyser's own naming may not take the place of what is
// at path, in German; empty when nothing is there, a regular file or a
// symbolic link (which is replaced, whatever it points to).
std::string replaceProblem(const std::string& path);

// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1/2, SIGALRM and the other
// signals that end a process from outside remove the temporary files of the outputs
// being written before they end the process as they would have (a signal
// ignored from the start stays ignored). For the process's own run only.
void removeTemporariesOnSignals();

// A German phrase for an errno value ("kein Platz mehr auf dem Datenträger").
std::string systemReason(int error);

}  // namespace kw
