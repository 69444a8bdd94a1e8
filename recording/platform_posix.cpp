/*
 * Answers the platform questions with POSIX calls, keeping no state of its own beyond what the
 * kernel holds for the process. Most functions wrap one or two system calls and leave errno as the
 * failing call set it, so a caller must read it before calling anything else. Stream setup and
 * signal handling change the whole process; the ending handler relies on the signal flags and mask
 * chosen when it is installed.
 */
#include "recording/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace kw {

namespace {

FileIdentity identityOfStat(const struct stat& st) {
  FileKind kind = FileKind::Other;
  if (S_ISREG(st.st_mode)) kind = FileKind::Regular;
  if (S_ISFIFO(st.st_mode)) kind = FileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) kind = FileKind::Socket;
  return {true, kind, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

FileIdentity identityOfPath(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link and its target give the same device and inode.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return identityOfStat(st);
}

FileIdentity identityOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return identityOfStat(st);
}

int openForReading(const std::string& path, bool nonBlocking) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

int openForWriting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

int createUniqueFile(std::string& pattern, unsigned mode) {
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // mkostemp creates the file as 0600. fchmod sets the bits without applying the umask, so mode
  // must already have it taken out.
  if (fd >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
  return fd;
}

int createScratchFile(std::string& folder, bool& fromEnvironment) {
  const char* named = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  fromEnvironment = named && *named;
  folder = fromEnvironment ? named : "/tmp";
  std::string pattern = folder + "/kadenzwacht-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());  // gone with the descriptor, whatever happens
  return fd;
}

PathFacts factsOfPath(const std::string& path) {
  struct stat st {};
  PathFacts facts;
  if (::stat(path.c_str(), &st) != 0) {
    facts.error = errno;
    return facts;
  }
  facts.found = true;
  facts.folder = S_ISDIR(st.st_mode);
  facts.modified = static_cast<int64_t>(st.st_mtime);
  return facts;
}

PathEntry entryAt(const std::string& path, unsigned& mode) {
  struct stat st {};
  // Only ENOENT means the name is free; any other failure gives Other with errno kept, and mode is
  // left untouched.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? PathEntry::Nothing : PathEntry::Other;
  mode = st.st_mode & 07777;
  if (S_ISREG(st.st_mode)) return PathEntry::Regular;
  if (S_ISLNK(st.st_mode)) return PathEntry::Link;
  if (S_ISDIR(st.st_mode)) return PathEntry::Folder;
  errno = 0;
  return PathEntry::Other;
}

bool waitForInput(int fd, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  // The end of a pipe also counts as ready, since poll reports a hang-up unasked; a timeout or a
  // failed poll gives false.
  return ::poll(&ready, 1, milliseconds) > 0;
}

unsigned defaultFileMode() {
  // The umask can only be read by setting it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With umask 022 this gives 0644.
  return 0666 & ~mask;
}

std::string resolvedPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  // realpath also fails when nothing exists at path, which is then returned unchanged.
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

bool flushToDisk(int fd) { return ::fsync(fd) == 0; }

bool replaceFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

void removeFileNow(const char* path) { ::unlink(path); }

void prepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number; going upwards from 0, that is normally fd itself.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  // The same for a file size limit (ulimit -f): the write fails with EFBIG.
  ::signal(SIGXFSZ, SIG_IGN);
}

void onEndingSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Reset to the default action on entry, so that endBySignal ends the process.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // Every signal whose default ends the process from outside the run's own
  // code (a fault such as SIGSEGV is left to its default).
  const int signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                         SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};
  // Blocks the other ending signals while the handler runs, so that a second one cannot interrupt
  // it.
  for (int s : signals) sigaddset(&action.sa_mask, s);
  for (int s : signals) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

// Called inside the handler, the raised signal is blocked and stays pending until the handler
// returns; then the restored default action ends the process.
void endBySignal(int signal) { ::raise(signal); }

}  // namespace kw
