#include "ui/hint_line.h"

#include "platform/program_info.h"

namespace fp {

namespace {

struct THint {
  const char* name;
  const char* text;
};

constexpr THint kHints[] = {
    {"dvdopen", "Click the button to add DVD discs."},
    {"ifoopen", "Click the button to add IFO files."},
    {"profiles", "Click the Profile combobox to change the output format."},
    {"profilestext", "Click the Profile combobox to change the output format."},
    {"audio", "Click the audio combobox to change channels."},
    {"subtitle", "Click the subtitle combobox to change the subtitles."},
    {"video_size",
     "Click the video size combobox to change the width and height of the video output."},
    {"video_quality",
     "Click the video quality combobox to change the quality of the video output."},
    {"audio_quality",
     "Click the audio quality combobox to change the audio quality of the video output."},
    {"channels", "Click the Channels combobox to choose the audio output whether stereo or not."},
    {"play", "Click the button to play."},
    {"pause", "Click the button to pause."},
    {"stopplay", "Click the button to stop playing."},
    {"play_bar", "It is used to show the progress of the player."},
    {"play_time", "It is used to show the elapsed playing time."},
    {"chapter", "Click the button to switch the display of the DVD title."},
    {"cutter", "Click the button, you can cut DVD movies."},
    {"converter", "Click the button, you can convert to the video format you need."},
    {"stopconverter", "Click the button to stop converting."},
    {"browse", "Click the button to change the target folder."},
    {"open", "Click the button to open the target folder."},
    {"openfolder", "Click the button to add the folder that contains video files."},
    {"openfiles", "Click the button to add video files."},
    {"remove", "Click the button to remove video from list."},
    {"clear", "Click the button to clear video from list."},
};

}  // namespace

QString WelcomeText(std::string_view exe_name) {
  return QStringLiteral("Welcome to use %1.").arg(QString::fromStdString(DropExeSuffix(exe_name)));
}

QString HintText(const QString& object_name, std::string_view exe_name) {
  for (const THint& hint : kHints)
    if (object_name == QLatin1String(hint.name)) return QString::fromLatin1(hint.text);
  return WelcomeText(exe_name);
}

}  // namespace fp
