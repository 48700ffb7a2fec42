// Media streams: what is open, and the outside's answers for the newest one
// when the media engine is the scripted one.
#include "program/TerminalConsole.h"

#include <cstdio>
#include <sstream>

#include "media/GStreamerMediaBackend.h"
#include "media/ScriptedMediaBackend.h"
#include "program/ConsoleArguments.h"

TerminalConsole::Commands TerminalConsole::mediaCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"media"},
       {{"media", "list the media streams that are open"},
        {"media ready|playthrough|stall|fail|end|duration N", "answer for the newest open stream (scripted engine)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         // The whole argument text is passed on, and an empty one means list.
         return console.mediaCommand(arguments.text());
       }},
  };
}

void TerminalConsole::playWebStreamsByThemselves() {
  auto media = ScriptedMediaBackend::shared();
  // Without the scripted engine there is nothing to add a rule to, so streams are left to the real
  // engine.
  if (!media) return;
  media->addRule([](const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; },
                 [](const std::shared_ptr<ScriptedMediaStream>& stream) {
                   // Each matching stream is scheduled both answers, Playable and then
                   // Playthrough, each given 0.5 seconds.
                   stream->answerAfter(0.5, MediaEvent::of(MediaEventKind::Playable));
                   stream->answerAfter(0.5, MediaEvent::of(MediaEventKind::Playthrough));
                 });
}

std::string TerminalConsole::mediaCommand(const std::string& argument) {
  auto media = ScriptedMediaBackend::shared();
  if (!media) {
    auto engine = std::dynamic_pointer_cast<GStreamerMediaBackend>(MediaBackend::shared());
    if (!engine) return "the media engine is not the scripted one\n";
    // The GStreamer engine can only be listed; any answer word is refused.
    if (!argument.empty()) return "the media engine plays by itself: it takes no answers\n";
    auto streams = engine->openStreams();
    if (streams.empty()) return "no media stream is open\n";
    std::ostringstream text;
    int number = 1;
    for (const auto& stream : streams) {
      char position[32];
      // The position is printed to one decimal place, so 12.345 seconds shows as 12.3.
      std::snprintf(position, sizeof position, "%.1f", stream.position);
      text << number++ << ". " << stream.url << " (" << (stream.playing ? "playing" : "not playing") << ", at "
           << position << " s)\n";
    }
    return text.str();
  }
  auto open = media->openStreams();
  if (argument.empty()) {
    if (open.empty()) return "no media stream is open\n";
    std::ostringstream text;
    int number = 1;
    for (const auto& stream : open) {
      char position[32];
      std::snprintf(position, sizeof position, "%.1f", stream->position());
      text << number++ << ". " << stream->url() << " (" << (stream->isPlaying() ? "playing" : "not playing") << ", at "
           << position << " s):";
      // The scripted listing also shows each recorded call on the stream, each followed by `;`.
      for (const auto& call : stream->calls()) text << " " << call << ";";
      text << "\n";
    }
    return text.str();
  }
  if (open.empty()) return "no media stream is open\n";
  // Answers always go to the last stream in `openStreams`, which is the one the usage calls the
  // newest.
  auto stream = open.back();
  ConsoleArguments words(argument);
  const std::string answer = words.word().value_or("");
  if (answer == "ready")
    stream->playable();
  else if (answer == "playthrough")
    stream->playthrough();
  else if (answer == "stall")
    stream->stall();
  else if (answer == "fail")
    stream->fail("the stream failed");
  else if (answer == "end")
    stream->end();
  else if (answer == "duration") {
    const auto seconds = words.number();
    // `duration` needs a number after it; without one the usage for that form is printed.
    if (!seconds) return "media duration SECONDS\n";
    stream->setDuration(*seconds);
  } else {
    return "media [ready|playthrough|stall|fail|end|duration N]\n";
  }
  return "";
}

// The engine is chosen in the same order as in `mediaCommand`: scripted first, then GStreamer. The
// result is empty when neither engine exists or no stream is open.
std::optional<double> TerminalConsole::newestStreamPosition() const {
  if (auto media = ScriptedMediaBackend::shared()) {
    auto open = media->openStreams();
    if (open.empty()) return std::nullopt;
    return open.back()->position();
  }
  if (auto engine = std::dynamic_pointer_cast<GStreamerMediaBackend>(MediaBackend::shared())) {
    auto streams = engine->openStreams();
    if (streams.empty()) return std::nullopt;
    return streams.back().position;
  }
  return std::nullopt;
}
