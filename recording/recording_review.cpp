#include "recording/recording_review.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>

#include "base/number_format.h"
#include "ui/review_html.h"

namespace kw {

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

// How a page calls a recording: its file name without the folders, as text
// that can be shown.
std::string displayName(const std::string& path) {
  if (path == kStdinPath) return "Standardeingabe";
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  return shownText(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The subject of a message about the audio input.
std::string inputName(const std::string& path) {
  return path == kStdinPath ? std::string("Die Standardeingabe") : "Die Datei " + inQuotes(path);
}

std::string openErrorText(AudioOpenResult result, const std::string& path, const std::string& format) {
  const std::string name = inputName(path);
  // The container's first name in capitals: "mov,mp4,m4a,..." -> "MOV".
  std::string formatLabel = format.substr(0, format.find(','));
  for (char& c : formatLabel) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  switch (result) {
    case AudioOpenResult::Missing:
      return name + " wurde nicht gefunden.";
    case AudioOpenResult::Unreadable:
      return name + " kann nicht gelesen werden.";
    case AudioOpenResult::Empty:
      return name + " ist leer.";
    case AudioOpenResult::NotAudio:
      return path == kStdinPath ? name + " liefert keine lesbaren Audiodaten."
                                : name + " ist keine lesbare Audiodatei.";
    case AudioOpenResult::NeedsSeeking:
      return name + " liefert das Format " + inQuotes(formatLabel) +
             ", das sich nur aus einer Datei lesen lässt, nicht aus einer Pipe. Bitte die Datei direkt angeben.";
    case AudioOpenResult::NoAudioStream:
      return name + " enthält keine Tonspur.";
    case AudioOpenResult::UnsupportedCodec:
      return name + " enthält eine Tonspur in einem Format, das nicht gelesen werden kann.";
    case AudioOpenResult::NoSamples:
      return name + " enthält keine Audiodaten.";
    case AudioOpenResult::Damaged:
      return name + " ist beschädigt; es ließen sich keine Audiodaten daraus lesen.";
    case AudioOpenResult::Ok:
      break;
  }
  return {};
}

// "480044 Bytes"; from a pipe, beyond the count the input reads, "mehr als 1 MB".
std::string bytesAfterEndText(const AudioInput& input) {
  if (!input.seekable && input.bytesAfterEnd >= kCountedBytesAfterEnd) return "mehr als 1 MB";
  return std::to_string(input.bytesAfterEnd) + (input.bytesAfterEnd == 1 ? " Byte" : " Bytes");
}

// What the file holds besides what was analysed: its other sound tracks,
// bytes after the end of a WAV. Empty when nothing.
std::string unreadText(const AudioInput& input, const std::string& path) {
  const std::string name = inputName(path);
  std::string text;
  if (!input.tracks.empty()) {
    const auto label = [](const AudioTrack& t) {
      std::string s = "Tonspur " + std::to_string(t.number) + " (";
      if (!t.language.empty()) s += t.language + ", ";
      return s + (t.seconds >= 0 ? germanSeconds(t.seconds) + " s" : std::string("Länge unbekannt")) + ")";
    };
    std::string analysed;
    std::vector<std::string> others;
    for (const AudioTrack& t : input.tracks) {
      if (t.analysed) {
        analysed = label(t);
      } else {
        others.push_back(label(t));
      }
    }
    text += "Hinweis: " + name + " enthält " + std::to_string(input.tracks.size()) + " Tonspuren; analysiert wurde " +
            analysed + ", nicht ";
    for (std::size_t i = 0; i < others.size(); ++i) {
      text += (i == 0 ? "" : i + 1 == others.size() ? " und " : ", ") + others[i];
    }
    text += ".\n";
  }
  if (input.bytesAfterEnd > 0 && !input.recordingAfterEnd) {
    text += "Hinweis: " + name + " enthält nach dem Ende ihrer Audiodaten noch " + bytesAfterEndText(input) +
            ", die nicht gelesen wurden.\n";
  }
  return text;
}

// What is wrong with the recording, as far as it was read; empty when nothing.
std::string damageText(const AudioInput& input, const std::string& path, int64_t samplesFed) {
  const std::string name = inputName(path);
  const std::string analysed = germanSeconds(static_cast<double>(samplesFed) / kSampleRate);
  std::string text;
  if (input.gapCount > 0) {
    text += "Warnung: " + name + " ist beschädigt; was fehlt, ist durch Stille derselben Länge ersetzt:\n";
    for (const AudioGap& gap : input.gaps) {
      text += "  Lücke bei " + germanSeconds(gap.atSeconds, 1) + " s (" + germanSeconds(gap.seconds, 1) + " s)\n";
    }
    const int64_t more = input.gapCount - static_cast<int64_t>(input.gaps.size());
    if (more > 0) {
      text += "  und " + std::to_string(more) + (more == 1 ? " weitere Lücke" : " weitere Lücken") +
              "; alle zusammen " + germanSeconds(input.gapSeconds, 1) + " s\n";
    }
  }
  if (input.recordingAfterEnd) {
    text += "Warnung: " + name + " enthält nach dem Ende ihrer Aufnahme eine weitere WAV-Datei (" +
            bytesAfterEndText(input) + "); sie wurde nicht analysiert.\n";
  }
  if (input.readError) {
    text += "Warnung: " + name + " ließ sich nicht zu Ende lesen (Lesefehler); analysiert wurden die ersten " +
            analysed + " s.\n";
  } else if (input.endedEarly) {
    text += "Warnung: " + name + " endet vorzeitig; analysiert wurden " + analysed + " s von " +
            germanSeconds(input.announcedSeconds) + " s.\n";
  }
  return text;
}

// The same for the review page: what the figures rest on, in one line.
std::string damageNote(const AudioInput& input, int64_t samplesFed) {
  const std::string analysed = germanSeconds(static_cast<double>(samplesFed) / kSampleRate);
  std::string text;
  if (input.gapCount > 0) {
    text += "Die Aufnahme ist beschädigt: " +
            (input.gapCount == 1 ? std::string("eine Lücke") : std::to_string(input.gapCount) + " Lücken") +
            " (zusammen " + germanSeconds(input.gapSeconds, 1) + " s) durch Stille ersetzt.";
  }
  if (input.recordingAfterEnd) {
    text += std::string(text.empty() ? "" : " ") + "Nach ihrem Ende folgt eine weitere WAV-Datei (" +
            bytesAfterEndText(input) + "); sie wurde nicht analysiert.";
  }
  if (!text.empty() && (input.readError || input.endedEarly)) text += ' ';
  if (input.readError) {
    text += "Die Aufnahme ließ sich nicht zu Ende lesen (Lesefehler); analysiert wurden die ersten " + analysed +
            " s.";
  } else if (input.endedEarly) {
    text += "Die Aufnahme endet vorzeitig; analysiert wurden " + analysed + " s von " +
            germanSeconds(input.announcedSeconds) + " s.";
  }
  return text;
}

// The local clock's reading at a moment in seconds since 1970 (UTC).
ClockTime localClock(int64_t epochSeconds) {
  const std::time_t at = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &at) != 0) return {};
#else
  if (localtime_r(&at, &local) == nullptr) return {};
#endif
  return ClockTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   std::min(local.tm_sec, 59)};
}

// A container's date tag as a moment on the local clock: "2027-01-02T09:15:00"
// with a blank for the "T", optional fractions of a second and an optional
// zone ("Z", "+01:00", "+0100", "+01"). A time with a zone is converted to
// local time; one without is taken as local time already. A bare date or a
// year says no time of day and is not taken.
bool tagClock(const std::string& tag, ClockTime& out) {
  ClockTime t;
  if (tag.size() < 19 || !readIsoDateTime(std::string_view(tag).substr(0, 19), t)) return false;
  std::size_t at = 19;
  if (at < tag.size() && tag[at] == '.') {
    for (++at; at < tag.size() && std::isdigit(static_cast<unsigned char>(tag[at])); ++at) {
    }
  }
  const std::string zone = tag.substr(at);
  if (zone.empty()) {
    out = t;
    return true;
  }
  int32_t offsetMinutes = 0;
  if (zone != "Z") {
    std::string digits;
    for (char c : zone.substr(1)) {
      if (c != ':') digits += c;
    }
    const bool shaped = (zone[0] == '+' || zone[0] == '-') && (digits.size() == 2 || digits.size() == 4) &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!shaped) return false;
    offsetMinutes = std::stoi(digits.substr(0, 2)) * 60 + (digits.size() == 4 ? std::stoi(digits.substr(2)) : 0);
    if (zone[0] == '-') offsetMinutes = -offsetMinutes;
  }
  const int64_t utc = civilDays(t) * 86400 + t.hour * 3600 + t.minute * 60 + t.second - offsetMinutes * 60;
  const ClockTime local = localClock(utc);
  if (!local.known()) return false;
  out = local;
  return true;
}

// When a recording was made: its container's date tag, else its file's
// modification time; not known for standard input.
ClockTime recordingStart(const AudioInput& input, const std::string& path) {
  ClockTime t;
  if (tagClock(recordingDateTag(input), t)) return t;
  if (path == kStdinPath) return {};
  const PathFacts facts = factsOfPath(path);
  return facts.found ? localClock(facts.modified) : ClockTime{};
}

void reviewRecording(const std::string& path, const AppSettings& settings, Host& host, RecordingReview& out,
                     const RecordingTick& afterTick) {
  AudioInput input;
  AudioOpenResult opened = openAudioFile(input, path);
  if (opened == AudioOpenResult::Ok) opened = startAudio(input);
  if (opened != AudioOpenResult::Ok) {
    out.failure = openErrorText(opened, path, input.formatName);
    return;
  }
  auto state = std::make_unique<AppState>();
  out.history = std::make_unique<ReviewHistory>();
  state->settings = settings;
  state->review = out.history.get();
  initAppState(*state);
  startCapture(*state, host);
  out.samplesFed = 0;
  feedRecording(input, *state, host, out.samplesFed, [] {}, [] {},
                [&] { return !afterTick || afterTick(*state, input, out.samplesFed); });
  countHeardFrames(*out.history, state->detector);  // those after the last tick were heard too
  finishHesitations(*state);  // and the sounds of its last moments
  out.unread = unreadText(input, path);
  out.warnings = damageText(input, path, out.samplesFed);
  out.damage = damageNote(input, out.samplesFed);
  out.summary = summarizeReview(*out.history, settings.Untergrenze, settings.Obergrenze);
  out.start = recordingStart(input, path);
}

}  // namespace kw
