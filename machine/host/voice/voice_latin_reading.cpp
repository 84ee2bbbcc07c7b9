#include "machine/host/voice/voice_latin_reading.h"

#include <atomic>
#include <vector>

#include "machine/host/voice/lexicon_phonemes.h"
#include "machine/host/voice/voice_command_names.h"
#include "machine/host/voice/voice_engine_dictionary.h"
#include "machine/host/voice/voice_letter_to_sound.h"
#include "machine/host/voice/voice_lexicon.h"
#include "machine/host/voice/voice_user_words.h"

namespace {

constexpr const char* letter_names[26] = {
    "エー", "ビー", "シー", "ディー", "イー", "エフ", "ジー", "エイチ", "アイ", "ジェー", "ケー", "エル", "エム",
    "エヌ", "オー", "ピー", "キュー", "アール", "エス", "ティー", "ユー", "ブイ", "ダブリュー", "エックス", "ワイ", "ゼット",
};

// Digits inside a name are said one by one, as x86 is エックスハチロク.
constexpr const char* digit_names[10] = {
    "ゼロ", "イチ", "ニ", "サン", "ヨン", "ゴ", "ロク", "ナナ", "ハチ", "キュー",
};

// A word this long in capitals is a word written loud (ASCII, DEBIAN,
// WARNING); a shorter one is taken for an initialism (CPU, APT, FAQ).
constexpr size_t shortest_loud_word = 5;

// How long a word waits for the loanwords on the first start of all: a
// lexicon that has not come by then (a machine far too slow or too busy) is
// not waited for again, nor is one that was never started.
constexpr int lexicon_wait_ms = 3000;

// An unknown word is said by its sound from this many letters on.
constexpr size_t shortest_sounded_word = 4;

// Parts of a word run together (makefile, libfoo) are words of at least this
// many letters each.
constexpr size_t shortest_joined_part = 3;

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_upper(c) || is_lower(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

bool all_upper(const std::string& word)
{
    for (char c : word)
        if (!is_upper(c))
            return false;
    return true;
}

bool has_vowel(const std::string& word)
{
    for (char c : word)
        switch (lower(c)) {
        case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
            return true;
        default:
            break;
        }
    return false;
}

// The case forms a dictionary may list the word in, as written first.
std::vector<std::string> case_forms(const std::string& word)
{
    std::string lower_form, capitalized, upper_form;
    for (char c : word) {
        lower_form.push_back(lower(c));
        upper_form.push_back(upper(c));
    }
    capitalized = lower_form;
    capitalized[0] = upper(capitalized[0]);
    std::vector<std::string> forms{word};
    for (const std::string& form : {lower_form, capitalized, upper_form})
        if (form != forms[0] && (forms.size() < 2 || form != forms[1]) && (forms.size() < 3 || form != forms[2]))
            forms.push_back(form);
    return forms;
}

std::string engine_reading_in_any_case(const std::string& word)
{
    for (const std::string& form : case_forms(word)) {
        std::string reading = engine_dictionary_reading(form);
        if (!reading.empty())
            return reading;
    }
    return {};
}

// The loanwords of the dictionaries; the first start of all builds their cache
// (about a second), and a word is rather said right a little late than spelled
// then.
std::string loanword_reading(const std::string& word)
{
    static std::atomic<bool> waited{false};
    if (!lexicon_ready() && !waited.exchange(true))
        lexicon_wait_ready(lexicon_wait_ms);
    return lexicon_reading(word);
}

// A reading from what knows words, without spelling: "" when none does.
std::string known_reading(const std::string& word, bool may_wait = true)
{
    std::string reading = user_word_reading(word);
    if (reading.empty())
        reading = engine_reading_in_any_case(word);
    if (reading == letters_spelled(word))
        reading.clear();  // spelled is not known as a word
    if (reading.empty() && word.size() > 1 && (!all_upper(word) || word.size() >= shortest_loud_word))
        reading = may_wait ? loanword_reading(word) : lexicon_reading(word);
    return reading;
}

// Where the case says a new word begins: PulseAudio, HTMLParser, IPv.
std::vector<std::string> case_parts(const std::string& word)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        bool begins = false;
        if (i > 0 && is_upper(c) && is_lower(word[i - 1]))
            begins = true;
        else if (i > 0 && i + 1 < word.size() && is_upper(c) && is_upper(word[i - 1]) && is_lower(word[i + 1]))
            begins = true;
        else if (i > 0 && is_lower(c) && is_upper(word[i - 1]) && i >= 2 && is_upper(word[i - 2]) && parts.back().size() >= 2
                 && (i + 1 >= word.size() || !is_lower(word[i + 1])))
            begins = true;  // IPv: the capitals are one word, the lone small letter another
        if (begins && !parts.back().empty())
            parts.emplace_back();
        parts.back().push_back(c);
    }
    return parts;
}

std::string word_reading(const std::string& word);

// A word no dictionary lists, by the sound the letter-to-sound rules give it.
std::string english_sound(const std::string& word)
{
    std::vector<phoneme> sound;
    for (const std::string& phone : letter_to_sound(word)) {
        char last = phone.back();
        bool stressed = last >= '0' && last <= '2';
        sound.push_back({stressed ? phone.substr(0, phone.size() - 1) : phone, stressed ? last - '0' : -1});
    }
    if (sound.empty())
        return {};
    std::string lower_form;
    for (char c : word)
        lower_form.push_back(lower(c));
    return katakana_of_phonemes(lower_form, sound);
}

// Two words run together (makefile, libfoo), when both are known; the
// longest known first part wins.
std::string joined_reading(const std::string& word)
{
    for (size_t at = word.size() - shortest_joined_part; at >= shortest_joined_part; --at) {
        std::string first = known_reading(word.substr(0, at));
        if (first.empty())
            continue;
        std::string second = known_reading(word.substr(at));
        if (!second.empty())
            return first + second;
    }
    return {};
}

// One word of letters alone.
std::string word_reading(const std::string& word)
{
    if (word.size() == 1)
        return letters_spelled(word);
    std::string reading = user_word_reading(word);
    if (reading.empty())
        reading = command_name_reading(word);
    if (!reading.empty())
        return reading;
    // A name whose first letters begin no English word (fstab, zcat,
    // pbuilder) is said by its first letter, then the rest as a word.
    if (begins_with_no_english_onset(word) && has_vowel(word.substr(1)))
        return letters_spelled(word.substr(0, 1)) + word_reading(word.substr(1));
    // A name in capitals that edict lists as such is said as it lists it (GNU
    // グヌー), even where the engine lists it only spelled.
    if (all_upper(word) && word.size() < shortest_loud_word) {
        loanword_reading(word);  // waits for the loanwords, the first time
        reading = lexicon_reading_as_written(word);
        if (!reading.empty())
            return reading;
    }
    // Where the engine lists the word only spelled (gnu, apt as GNU, APT), a
    // dictionary that knows it as a word is heard first.
    reading = engine_reading_in_any_case(word);
    if (!reading.empty() && reading != letters_spelled(word))
        return reading;
    if (is_initialism(word))
        return letters_spelled(word);
    reading = loanword_reading(word);
    if (!reading.empty())
        return reading;
    std::vector<std::string> parts = case_parts(word);
    if (parts.size() > 1) {
        for (const std::string& part : parts)
            reading += word_reading(part);
        return reading;
    }
    if (word.size() >= 2 * shortest_joined_part) {
        reading = joined_reading(word);
        if (!reading.empty())
            return reading;
    }
    // A short word no dictionary lists is mostly a short form (usr, etc, ja),
    // which readers spell.
    if (word.size() >= shortest_sounded_word)
        reading = english_sound(word);
    return reading.empty() ? letters_spelled(word) : reading;
}

}  // namespace

bool is_known_word(const std::string& word)
{
    return !word.empty() && !known_reading(word, false).empty();
}

bool is_initialism(const std::string& word)
{
    return (all_upper(word) && word.size() < shortest_loud_word) || !has_vowel(word);
}

std::string letters_spelled(const std::string& letters)
{
    std::string spelled;
    for (char c : letters)
        if (is_letter(c))
            spelled += letter_names[lower(c) - 'a'];
    return spelled;
}

std::string digits_one_by_one(const std::string& digits)
{
    std::string said;
    for (char d : digits)
        if (is_digit(d))
            said += digit_names[d - '0'];
    return said;
}

std::string latin_name_reading(const std::string& name)
{
    bool digits_only = true;
    for (char c : name)
        digits_only = digits_only && is_digit(c);
    if (digits_only)
        return name;
    std::string whole = user_word_reading(name);
    if (!whole.empty())
        return whole;
    std::string reading;
    size_t at = 0;
    while (at < name.size()) {
        size_t end = at;
        bool letters = is_letter(name[at]);
        while (end < name.size() && (letters ? is_letter(name[end]) : is_digit(name[end])))
            ++end;
        if (end == at) {
            ++at;  // nothing else reaches here; a stray byte is not said
            continue;
        }
        std::string run = name.substr(at, end - at);
        if (letters)
            reading += word_reading(run);
        else
            reading += digits_one_by_one(run);
        at = end;
    }
    return reading;
}
