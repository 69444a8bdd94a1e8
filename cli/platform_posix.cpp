/*
 * Wraps the POSIX calls behind file identity, output files and signals. An output passes through
 * createUniqueFile, flushToDisk and replaceFile in that order, so its target changes only once the
 * new content is on disk. Failures leave their reason in errno, which OutputFile reads straight
 * afterwards.
 */
#include "cli/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace kw {

namespace {

FileIdentity identityOfStat(const struct stat& st) {
  // Folders and devices stay Other, which sameFile never matches: two outputs to /dev/null do not
  // collide.
  FileKind kind = FileKind::Other;
  if (S_ISREG(st.st_mode)) kind = FileKind::Regular;
  if (S_ISFIFO(st.st_mode)) kind = FileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) kind = FileKind::Socket;
  return {true, kind, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

FileIdentity identityOfPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return identityOfStat(st);
}

FileIdentity identityOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return identityOfStat(st);
}

// With nonBlocking a FIFO opens at once instead of waiting for a writer.
int openForReading(const std::string& path, bool nonBlocking) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

int openForWriting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

int createUniqueFile(std::string& pattern, unsigned mode) {
  // Overwrites the trailing XXXXXX in place, so the caller finds the real name in pattern.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // mkostemp creates the file as 0600; fchmod sets mode regardless of the umask.
  if (fd >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
  return fd;
}

int createScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/kadenzwacht-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());  // gone with the descriptor, whatever happens
  return fd;
}

unsigned defaultFileMode() {
  // The umask can only be read by setting it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives 0644.
  return 0666 & ~mask;
}

std::string resolvedPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

bool flushToDisk(int fd) { return ::fsync(fd) == 0; }

// rename swaps the name atomically, but only within one file system, hence temporaries beside
// their target.
bool replaceFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

void removeFileNow(const char* path) { ::unlink(path); }

void prepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // A closed descriptor would be handed to the next file opened, which would then receive the
    // program's printed output.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

void onEndingSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Reset to the default action on entry, so that endBySignal ends the process.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  // Blocks all three while the handler runs, so a second one cannot interrupt the clean-up.
  for (int s : signals) sigaddset(&action.sa_mask, s);
  for (int s : signals) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

// Inside the handler the signal is still blocked; it takes effect when the handler returns.
void endBySignal(int signal) { ::raise(signal); }

}  // namespace kw
