#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace kw {

namespace {

// The temporary files being written, for a signal handler to remove: a fixed
// table, read without locks or allocation. A slot is free (0), being filled
// (1) or holds a name to remove (2).
constexpr int kTemporarySlots = 8;
struct TemporarySlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
TemporarySlot temporarySlots[kTemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The slot now holding path; -1 when none is free (the file is then only
// removed by the run itself).
int registerTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    int expected = 0;
    if (!temporarySlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(temporarySlots[i].path, path.c_str(), path.size() + 1);
    temporarySlots[i].state.store(2);
    return i;
  }
  return -1;
}

void unregisterTemporary(int& slot) {
  if (slot >= 0) temporarySlots[slot].state.store(0);
  slot = -1;
}

void removeTemporariesAndEnd(int signal) {
  for (TemporarySlot& slot : temporarySlots) {
    if (slot.state.load() == 2) removeFileNow(slot.path);
  }
  endBySignal(signal);
}

}  // namespace

void removeTemporariesOnSignals() { onEndingSignals(removeTemporariesAndEnd); }

bool sameOutputTarget(const std::string& a, const std::string& b) {
  const FileIdentity ia = identityOfPath(a);
  const FileIdentity ib = identityOfPath(b);
  if (ia.known || ib.known) return sameFile(ia, ib);
  // Neither exists yet: both would be created in the same place.
  std::error_code ea;
  std::error_code eb;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

std::string systemReason(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT  // no quotas on Windows
    case EDQUOT:
#endif
      return "kein Platz mehr auf dem Datenträger";
    case EACCES:
    case EPERM:
      return "keine Schreibrechte";
    case ENOENT:
      return "den Ordner gibt es nicht";
    case ENOTDIR:
      return "ein Teil des Pfads ist kein Ordner";
    case EROFS:
      return "das Dateisystem ist schreibgeschützt";
    case EISDIR:
      return "das ist ein Ordner";
    case ENAMETOOLONG:
      return "der Name ist zu lang";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers";
    case EPIPE:
      return "der Empfänger hat die Pipe geschlossen";
    case EFBIG:
      return "die Datei würde größer, als erlaubt ist";
    default:
      return "Systemfehler " + std::to_string(error);
  }
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string& reason) {
  struct stat st {};
  unsigned mode = defaultFileMode();
  target_ = path;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      reason = systemReason(EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      fd_ = openForWriting(path);
      if (fd_ < 0) {
        reason = systemReason(errno);
        return false;
      }
      direct_ = true;
      return true;
    }
    // A link to a file: the file is replaced, the link stays.
    target_ = resolvedPath(path);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    reason = systemReason(errno);
    return false;
  }
  return openTemporary(mode, reason);
}

std::string replaceProblem(const std::string& path) {
  unsigned mode = 0;
  switch (entryAt(path, mode)) {
    case PathEntry::Nothing:
    case PathEntry::Regular:
    case PathEntry::Link:
      return {};
    case PathEntry::Folder:
      return systemReason(EISDIR);
    case PathEntry::Other:
      break;
  }
  return errno != 0 ? systemReason(errno) : "dort liegt keine gewöhnliche Datei (etwa eine Pipe oder ein Gerät)";
}

bool OutputFile::openReplacing(const std::string& path, std::string& reason) {
  reason = replaceProblem(path);
  if (!reason.empty()) return false;
  target_ = path;
  // Only a regular file of that name lends its mode; a link's target has no
  // say in what replaces the link.
  unsigned mode = 0;
  const bool regular = entryAt(path, mode) == PathEntry::Regular;
  return openTemporary(regular ? mode : defaultFileMode(), reason);
}

bool OutputFile::openTemporary(unsigned mode, std::string& reason) {
  const std::filesystem::path target(target_);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  // Hidden, and short enough for any file name limit.
  std::string name = target.filename().string().substr(0, 64);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  fd_ = createUniqueFile(pattern, mode);
  if (fd_ < 0) {
    reason = systemReason(errno);
    return false;
  }
  temporary_ = pattern;
  slot_ = registerTemporary(temporary_);
  return true;
}

bool OutputFile::openScratch(std::string& reason) {
  std::string folder;
  bool named = false;
  fd_ = createScratchFile(folder, named);
  if (fd_ < 0) {
    // Which folder was meant: a TMPDIR set long ago is easily forgotten.
    reason = systemReason(errno) + " (der temporäre Ordner „" + folder + "“" + (named ? ", aus TMPDIR" : "") + ")";
    return false;
  }
  scratch_ = true;
  return true;
}

void OutputFile::write(std::string_view text) {
  while (!text.empty() && error_ == 0 && fd_ >= 0) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string OutputFile::failure() const { return systemReason(error_); }

bool OutputFile::finish() {
  if (fd_ < 0 || scratch_) return error_ == 0;
  // Only a file that reached the disk may replace the old one.
  if (!direct_ && error_ == 0 && !flushToDisk(fd_)) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

bool OutputFile::commit(std::string& reason) {
  if (temporary_.empty()) return true;
  if (!replaceFile(temporary_, target_)) {
    reason = systemReason(errno);
    return false;
  }
  unregisterTemporary(slot_);
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) removeFileNow(temporary_.c_str());
  unregisterTemporary(slot_);
  temporary_.clear();
}

bool OutputFile::copyTo(std::ostream& out) {
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return static_cast<bool>(out);
    out.write(buffer, n);
  }
}

}  // namespace kw
