// Turning reading aloud on: the user's settings, and the engine's parts checked
// before anything is shown, so that a missing package is said plainly at once
// and not found out by a silent run.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "machine/host/sound/sound.h"
#include "machine/host/sound/sound_file.h"
#include "machine/host/system/descriptor_limit.h"
#include "machine/host/system/messages.h"
#include "machine/host/processes/program_path.h"
#include "machine/host/voice/voice.h"
#include "machine/host/voice/mecab_library.h"
#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_worker.h"
#include "machine/host/voice/voice_words.h"

// Turns the user's settings into an engine_settings, proves that the engine makes a sound with
// them, and only then sets this flag and starts the words and the worker. Control runs one way
// through voice_start: settings and files, the sound device, a trial utterance. A check that fails
// ends in refuse, which does not return, so each step relies on the ones before it. With the voice
// variable unset or empty, nothing is checked and the flag stays false.
bool voice_on = false;

namespace {

// Callers have no return or else after it: the code that follows a refused check takes the check
// as passed.
[[noreturn]] void refuse(const std::string& sentence)
{
    // Must come first, since the next call does not return. The settings checks get here before
    // audio_start has run, so this call has to cope with sound never started.
    audio_shutdown();
    refuse_to_start(sentence);
}

bool starts_as_voice(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // sizeof counts the closing zero, so one less gives the 8 characters of [GLOBAL].
    std::string start(sizeof voice_file_start - 1, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file that cannot be opened, or is shorter than 8 bytes, leaves the stream failed and so
    // counts as no voice.
    return file && start == voice_file_start;
}

// One short utterance, not played: the engine, its dictionary and its voice
// must make a sound together before the run starts.
void try_engine(const engine_settings& settings)
{
    // An engine that ends without reading its line must not end the program with
    // it; the host ignores SIGPIPE for the whole run, this is only earlier.
    signal(SIGPIPE, SIG_IGN);
    std::vector<int16_t> samples;
    engine_result result = synthesize(settings, trial_words, samples, engine_bound_ms);
    if (result == engine_result::sound && !samples.empty())
        return;
    std::string shortage = shortage_named(engine_start_shortage());
    if (!shortage.empty())
        refuse("the speech engine " + settings.program + " could not be started when tried at start: " + shortage
               + ".");
    if (result == engine_result::too_slow)
        refuse("the speech engine " + settings.program + " gave no sound within "
               + std::to_string(engine_bound_ms / 1000) + " s when tried at start: set " + engine_variable
               + " to a working engine, or leave it unset for the one of the Debian package " + engine_package + ".");
    if (!starts_as_voice(settings.voice))
        refuse(settings.voice + " is not a voice for the speech engine (an HTS voice file begins with "
               + voice_file_start + "): set " + voice_file_variable + " to one, or leave it unset for the one of the "
               + "Debian package " + voice_package + ".");
    refuse("the speech engine " + settings.program + " made no sound when tried at start with the dictionary "
           + settings.dictionary + " and the voice " + settings.voice + ": check "
           + engine_variable + ", " + dictionary_variable + " and " + voice_file_variable + ", or reinstall the Debian "
           + "packages " + engine_package + ", " + dictionary_package + " and " + voice_package + ".");
}

std::string setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset and gives the fallback.
    return value != nullptr && *value != '\0' ? value : fallback;
}

bool is_readable_file(const std::string& path)
{
    struct stat status {};
    // stat follows links, so a link to a regular file passes, while a directory does not.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Why a program the user named cannot be run, as words that follow its name.
std::string why_not_a_program(const std::string& name)
{
    if (name.find('/') == std::string::npos)
        return "which is not a program found along PATH";
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
        std::string shortage = shortage_named(errno);
        if (!shortage.empty())
            return "which could not be looked at: " + shortage;
        return errno == ENOENT || errno == ENOTDIR ? "which does not exist" : "which cannot be looked at";
    }
    if (S_ISDIR(status.st_mode))
        return "which is a directory, not a program";
    if (!S_ISREG(status.st_mode))
        return "which is not a program but a special file";
    return "which cannot be run (it is not executable)";
}

std::string one_decimal(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string speaking_rate()
{
    std::string text = setting(rate_variable, "");
    if (text.empty())
        return one_decimal(default_rate);
    char* end = nullptr;
    double rate = std::strtod(text.c_str(), &end);
    // "fast" leaves end at the start and "1.2x" leaves it at the x, so both are refused. The range
    // test is negated so that "nan", which strtod accepts, fails it as well.
    if (end == text.c_str() || *end != '\0' || !(rate >= slowest_rate && rate <= fastest_rate))
        refuse(std::string(rate_variable) + " is " + text + ", but the speaking rate must be a number from "
               + one_decimal(slowest_rate) + " to " + one_decimal(fastest_rate) + " (" + one_decimal(default_rate)
               + " is the voice's own pace).");
    // The user's own text goes on, not the parsed number, so 1.25 is not rounded to 1.3 or 1.2.
    return text;
}

// What the libraries and the device need at once, to tell a shortage of
// descriptors from a fault when they fail without saying why.
constexpr int descriptors_a_library_takes = 4;
constexpr int descriptors_a_device_takes = 8;

engine_settings checked_settings()
{
    engine_settings settings;
    std::string engine = setting(engine_variable, default_engine);
    settings.program = find_program(engine);
    if (settings.program.empty() && engine != default_engine)
        refuse(std::string(engine_variable) + " is " + engine + ", " + why_not_a_program(engine) + ": set "
               + engine_variable + " to the speech engine's program, or leave it unset for the one of the Debian "
               + "package " + engine_package + ".");
    if (settings.program.empty())
        refuse("reading aloud needs the speech engine " + engine
               + ", which is not installed: install the Debian package " + engine_package + ".");
    settings.dictionary = setting(dictionary_variable, default_dictionary);
    if (!is_readable_file(settings.dictionary + "/" + dictionary_probe_file))
        refuse("reading aloud needs the speech engine's dictionary in " + settings.dictionary
               + ", which is not installed: install the Debian package " + dictionary_package + ".");
    settings.voice = setting(voice_file_variable, default_voice_file);
    if (!is_readable_file(settings.voice))
        refuse("reading aloud needs the voice " + settings.voice + ", which is not installed: install the Debian package "
               + voice_package + " (in Debian's contrib component).");
    if (!mecab().loaded && !shortage_named(descriptors_short_of(descriptors_a_library_takes)).empty())
        refuse("reading aloud could not load MeCab's library: "
               + shortage_named(descriptors_short_of(descriptors_a_library_takes)) + ".");
    if (!mecab().loaded)
        refuse("reading aloud needs MeCab's library, through which it reads the engine's dictionary: " + mecab().error);
    if (!cp932_converter_present())
        refuse("reading aloud needs the C library's code page 932 converter, which is not installed: install the "
               "Debian package libc6 in full.");
    settings.rate = speaking_rate();
    return settings;
}

}  // namespace

void voice_start()
{
    std::string voice = setting(voice_variable, "");
    if (voice.empty())
        return;
    if (voice != voice_name)
        refuse(std::string(voice_variable) + " is " + voice + ", but the only voice is " + voice_name
               + ": set " + voice_variable + "=" + voice_name + " to read aloud, or leave it unset.");
    engine_settings settings = checked_settings();
    audio_for_long_sounds();
    audio_start();
    // A device, or the library itself, may fail for want of descriptors
    // without saying so.
    int error = audio_open_error();
    if (!audio_has_device() && shortage_named(error).empty())
        error = descriptors_short_of(descriptors_a_device_takes);
    std::string shortage = shortage_named(error);
    if (!audio_has_device() && !shortage.empty())
        refuse("reading aloud needs a sound device, and ALSA's default device could not be opened: " + shortage + ".");
    if (!audio_library_problem().empty())
        refuse("reading aloud needs ALSA's library: " + audio_library_problem());
    // A machine without a sound card (a server, a container, a login from afar)
    // still reads at the voice's pace; the user learns where the sound can go.
    if (!audio_has_device() && !sound_file_on())
        say_before_start("no sound device could be opened (ALSA's default device), so the text is read aloud "
                         "unheard at the voice's pace: set VELKORN_SOUND_FILE to a file name to keep the sound "
                         "in a WAV file, or check the sound setup (aplay -L lists the devices).");
    try_engine(settings);
    voice_on = true;
    voice_words_start(settings.dictionary);
    voice_worker_start(settings);
}
