// What reading and writing files needs of the operating system beyond the
// C++ library, for the analyser and the program:
// opening files as bytes, temporary files moved into place, the identity of
// a file, the standard streams and the signals that end a run. One
// implementation for POSIX systems, one for Windows; CMake picks one. Names
// are UTF-8 on both: the Windows side converts them for the system's wide
// functions, whatever the process's code page.
#pragma once

#include <cstdint>
#include <string>

namespace kw {

// The kinds of file two names can share harmfully: written over, a regular
// file loses what it held; a pipe or socket would carry the output into what
// is read from it (or hang). Devices (/dev/null, a terminal) are none of these.
enum class FileKind : int32_t { Other, Regular, Pipe, Socket };

// Where an input or output file is: device and file number (inode, or
// volume serial and file index), for telling whether two names (or a name
// and standard input) are one file.
struct FileIdentity {
  bool known = false;  // the file exists (for an input: it is open)
  FileKind kind = FileKind::Other;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The identity of what path names now (following links); unknown when
// nothing is there or it cannot be asked.
FileIdentity identityOfPath(const std::string& path);
// The identity of an open descriptor (standard output, say).
FileIdentity identityOfDescriptor(int fd);

// Opens an existing file for reading its bytes as they are (no text-mode
// translation), not inherited by child processes. nonBlocking: a FIFO opens
// without waiting for a writer. -1 with errno set on failure.
int openForReading(const std::string& path, bool nonBlocking = false);
// Opens an existing device or pipe for writing into it directly. -1 with errno.
int openForWriting(const std::string& path);
// Creates a new file for writing whose name is pattern with its last six
// characters ("XXXXXX") replaced; pattern then holds the name. mode: the
// permission bits the file gets (where the system has them). -1 with errno.
int createUniqueFile(std::string& pattern, unsigned mode);
// A file without a name in the temporary folder, removed when closed. -1 with
// errno. folder receives the folder tried; fromEnvironment whether a variable
// (TMPDIR) named it, so that a message can say where a forgotten one points.
int createScratchFile(std::string& folder, bool& fromEnvironment);

// What a name stands for, links followed: whether anything is there (else
// error holds errno), whether it is a folder, and when it last changed
// (seconds since 1970, UTC).
struct PathFacts {
  bool found = false;
  bool folder = false;
  int error = 0;
  int64_t modified = 0;
};
PathFacts factsOfPath(const std::string& path);

// What a name stands for itself, a link not followed.
enum class PathEntry : int32_t { Nothing, Regular, Link, Folder, Other };
// The entry at path; mode receives a regular file's permission bits. Other
// with errno set when it cannot be asked (errno 0 for a pipe or a device).
PathEntry entryAt(const std::string& path, unsigned& mode);
// The permission bits a new file gets by default (0666 less the umask).
unsigned defaultFileMode();
// The file path names after following links; path itself when there is none.
std::string resolvedPath(const std::string& path);

// Whether the descriptor has data to read (or its end) within the time, ms.
bool waitForInput(int fd, int milliseconds);

// Writes the descriptor's data through to the disk. False with errno.
bool flushToDisk(int fd);
// Moves from into the place of to, replacing a file there in one step.
// False with errno.
bool replaceFile(const std::string& from, const std::string& to);
// Removes a file; safe to call from a signal handler.
void removeFileNow(const char* path);

// Readies the standard streams for a run: closed descriptors 0 to 2 are
// opened on the null device (else the first files opened would take their
// places), a reader that goes away ("| head") becomes a failed write instead
// of a sudden end, and the streams carry bytes unchanged.
void prepareStandardStreams();
// Calls handler, once, on the signals that ask the process to end (Ctrl-C,
// a termination request, a closed terminal); a signal ignored from the start
// stays ignored. The handler ends the process with endBySignal.
void onEndingSignals(void (*handler)(int));
// Ends the process as the signal would have, with the exit status shells expect.
void endBySignal(int signal);

}  // namespace kw
