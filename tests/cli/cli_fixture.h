// Helpers of the analyser tests: a temporary directory, WAV files written
// here and other formats made from them with the ffmpeg tool, and runs of the analyser in process and as a program.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/analyse.h"

namespace kw::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwcli-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string le16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
inline std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The 44-byte header of a PCM (format 1) or float (format 3) WAV announcing
// dataBytes of samples.
inline std::string wavHeader(uint32_t dataBytes, int rate = 16000, int channels = 1, int bits = 16, int format = 1) {
  const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
  return "RIFF" + le32(dataBytes + 36) + "WAVE" + "fmt " + le32(16) + le16(static_cast<uint32_t>(format)) +
         le16(static_cast<uint32_t>(channels)) + le32(static_cast<uint32_t>(rate)) +
         le32(static_cast<uint32_t>(rate) * block) + le16(block) + le16(static_cast<uint32_t>(bits)) + "data" +
         le32(dataBytes);
}

inline std::string pcmBytes(const std::vector<int16_t>& samples) {
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t s : samples) bytes += le16(static_cast<uint16_t>(s));
  return bytes;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Interleaved 16-bit frames as a WAV file.
inline void writeAudio(const std::string& path, const std::vector<int16_t>& interleaved, int rate, int channels = 1) {
  const std::string data = pcmBytes(interleaved);
  writeBytes(path, wavHeader(static_cast<uint32_t>(data.size()), rate, channels) + data);
}

inline void writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::string data(samples.size() * 4, '\0');
  if (!samples.empty()) std::memcpy(data.data(), samples.data(), data.size());  // little-endian host
  writeBytes(path, wavHeader(static_cast<uint32_t>(data.size()), rate, 1, 32, 3) + data);
}

// Converts with the ffmpeg command-line tool: "ffmpeg -i from <options> to".
inline void encode(const std::string& from, const std::string& to, const std::string& options = "") {
  const std::string command =
      "ffmpeg -nostdin -v error -y -i '" + from + "' " + options + " '" + to + "' </dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
}

// The same frames as FLAC (lossless: decoded, they are the samples again).
inline void writeFlac(const std::string& path, const std::vector<int16_t>& interleaved, int rate, int channels = 1) {
  const std::string wav = path + ".source.wav";
  writeAudio(wav, interleaved, rate, channels);
  encode(wav, path);
  std::filesystem::remove(wav);
}

inline std::string readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  return out;
}

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

inline RunResult analyse(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  RunResult r;
  r.code = runAnalyse(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A shell command whose output and messages land in the files stdout and
// stderr of dir; the exit code of its last command.
inline int runShell(const std::string& command, const TempDir& dir) {
  const std::string full = "(" + command + ") >'" + dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
  const int status = std::system(full.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef KW_ANALYSE_EXE
// The analyser program with these (shell-quoted) arguments.
inline int runProgram(const std::string& arguments, const TempDir& dir) {
  return runShell(std::string(KW_ANALYSE_EXE) + " " + arguments, dir);
}
#endif

// A path in single quotes for the shell.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace kw::test
