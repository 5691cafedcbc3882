// The command-line parser: every option and alias, later-wins, the value conversions and their
// messages, and the checks made once the whole line has been read.
#include "vector2d.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this printer through argument-dependent lookup, so it must stay in the global
// namespace beside Options; inside the unnamed namespace below it would not be found and a failed
// comparison would dump raw bytes. The flags print as 0 or 1, an unset time as "-", and a set time
// through std::to_string with six decimals, so 1e-320 reads 0.000000.
void PrintTo(const Options& o, std::ostream* os) {
    *os << "{fullscreen " << o.fullscreen << ", fsaa " << o.fsaa << ", " << o.width << "x" << o.height << ", ratio "
        << o.ratio << ", sound " << o.sound << ", gamma " << o.gamma << ", capture '" << o.capturePath << "' at "
        << o.captureFps << " fps, from " << (o.from ? std::to_string(*o.from) : "-") << " to "
        << (o.to ? std::to_string(*o.to) : "-") << ", loop " << o.loop << ", help " << o.help << "}";
}

namespace {

using Words = std::vector<std::string>;

// Brackets make empty words and stray blanks visible in a failure message: {"-w", " 12"} becomes
// "[-w] [ 12] ". The blank after the last bracket stays, and text streamed after the result relies
// on it.
std::string joined(const Words& words) {
    std::string text;
    for (const std::string& word : words) {
        text += "[" + word + "] ";
    }
    return text;
}

// Starts from a default Options and applies the change, so a row states just the fields its words
// should alter. Since the whole struct is compared afterwards, the row also checks that the
// remaining fields kept their defaults.
Options with(const std::function<void(Options&)>& change) {
    Options options;
    change(options);
    return options;
}

// Spells the defaults out as literals. The other tests build their expectations from Options
// itself, so a default changed there would shift both sides of their comparisons and go unnoticed.
TEST(CommandLine, DefaultsAreFullScreenDesktopSizeWithSound) {
    const Options options = parseCommandLine({});
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.fsaa, 1);
    EXPECT_EQ(options.width, -1);
    EXPECT_EQ(options.height, -1);
    // The quotient is taken in double and then rounded to float, which gives the same value as
    // dividing the two floats directly; exact equality is therefore sound here.
    EXPECT_EQ(options.ratio, static_cast<float>(16.0 / 9.0));
    EXPECT_TRUE(options.sound);
    // The f suffix matters: 2.2 as a double is a different number from 2.2 rounded to float, and
    // exact equality would fail.
    EXPECT_EQ(options.gamma, 2.2f);
    EXPECT_TRUE(options.capturePath.empty());
    EXPECT_EQ(options.captureFps, 60);
    EXPECT_FALSE(options.from.has_value());
    EXPECT_FALSE(options.to.has_value());
    EXPECT_FALSE(options.help);
}

TEST(CommandLine, AcceptedLines) {
    // Rows worth keeping when the parser changes: -h is the height, not help; an option that takes
    // a value takes the next word even when it starts with a dash, so "-capture -nf" names a path
    // and leaves full screen on; INT_MIN and INT_MAX are still accepted, as is a leading plus; a
    // time that underflows, such as 1e-400, is read as 0 rather than refused.
    const struct {
        Words words;
        Options expected;
    } cases[] = {
        {{"-nosound", "-f", "-nf"}, with([](Options& o) { o.sound = false, o.fullscreen = false; })},
        {{"-nf", "-fullscreen"}, Options{}},
        {{"-no-fullscreen"}, with([](Options& o) { o.fullscreen = false; })},
        {{"-nm"}, with([](Options& o) { o.sound = false; })},
        {{"-no-music"}, with([](Options& o) { o.sound = false; })},
        {{"-no-sound"}, with([](Options& o) { o.sound = false; })},
        {{"-w", "+640", "-h", "-5"}, with([](Options& o) { o.width = 640, o.height = -5; })},
        {{"-width", "2147483647", "-height", "-2147483648"},
         with([](Options& o) { o.width = INT_MAX, o.height = INT_MIN; })},
        {{"-w", "800", "-w", "1024"}, with([](Options& o) { o.width = 1024; })},
        {{"-a", "16", "-fsaa", "2"}, with([](Options& o) { o.fsaa = 2; })},
        {{"-r", "4/3"}, with([](Options& o) { o.ratio = static_cast<float>(4.0 / 3.0); })},
        {{"-ratio", "5/4"}, with([](Options& o) { o.ratio = 1.25f; })},
        {{"-r", "16/10"}, with([](Options& o) { o.ratio = 1.6f; })},
        {{"-r", "4/3", "-r", "16/9"}, Options{}},
        {{"-g", "1e0"}, with([](Options& o) { o.gamma = 1.0f; })},
        {{"-gamma", "1.8"}, with([](Options& o) { o.gamma = 1.8f; })},
        {{"-capture", "out/frame", "-fps", "30", "-from", "1.5", "-to", "10"},
         with([](Options& o) { o.capturePath = "out/frame", o.captureFps = 30, o.from = 1.5, o.to = 10.0; })},
        {{"-capture", "-nf"}, with([](Options& o) { o.capturePath = "-nf"; })},
        {{"-fps", "1", "-fps", "1000"}, with([](Options& o) { o.captureFps = 1000; })},
        {{"-from", "0"}, with([](Options& o) { o.from = 0.0; })},
        {{"-to", "124.36"}, with([](Options& o) { o.to = 124.36; })},
        // Too small for a double's normal range, or for any double: floats all the same.
        {{"-from", "1e-320"}, with([](Options& o) { o.from = 1e-320; })},
        {{"-from", "1e-400"}, with([](Options& o) { o.from = 0.0; })},
        {{"-from", "44", "-to", "48", "-loop"}, with([](Options& o) { o.from = 44.0, o.to = 48.0, o.loop = true; })},
        {{"-dry-run", "-fps", "30"}, with([](Options& o) { o.dryRun = true, o.captureFps = 30; })},
        // Help stops the reading: what follows it is not looked at.
        {{"-nf", "-help", "-x"}, with([](Options& o) { o.fullscreen = false, o.help = true; })},
        {{"--help"}, with([](Options& o) { o.help = true; })},
        {{"-nf", "-version", "-x"}, with([](Options& o) { o.fullscreen = false, o.version = true; })},
        {{"--version"}, with([](Options& o) { o.version = true; })},
    };
    for (const auto& c : cases) {
        // Compares through the defaulted operator==, so a field added to Options takes part
        // without a change here.
        EXPECT_EQ(parseCommandLine(c.words), c.expected) << joined(c.words);
    }
}

// The rows fix the order in which faults are found as well as their wording. A word that does not
// convert fails as it is read, so "-w abc -help" never reaches help. The sample count and the
// ratio are judged after the last word: "-a 3 -x" reports -x, while "-a 3 -r 16:9" reports the
// sample count first.
TEST(CommandLine, FaultsAndTheirMessages) {
    const struct {
        Words words;
        // The full text, matched exactly. Conversion faults quote the word as typed, whereas the
        // from/to message prints the converted numbers: doubles just below 10 lie about 1.8e-15
        // apart, so 9.999999999999999 is stored and shown as 9.999999999999998. With fewer digits
        // it would read "10 and 10". For gamma the range is that of float: 1e39 overflows and is
        // no float, 1e-50 becomes 0 and is not positive, yet the message keeps the typed word.
        std::string message;
    } cases[] = {
        {{"-x"}, "Unknown argument : -x"},
        {{"-NF"}, "Unknown argument : -NF"},
        {{"help"}, "Unknown argument : help"},
        {{"-w", "640", "640"}, "Unknown argument : 640"},
        {{"-w"}, "Missing width"},
        {{"-h"}, "Missing height"},
        {{"-a"}, "Missing FSAA option"},
        {{"-fsaa"}, "Missing FSAA option"},
        {{"-g"}, "Missing gamma"},
        {{"-r"}, "Missing ratio"},
        {{"-capture"}, "Missing capture path"},
        {{"-fps"}, "Missing fps"},
        {{"-from"}, "Missing from time"},
        {{"-to"}, "Missing to time"},
        {{"-w", "abc"}, "integer expected for width, not abc"},
        {{"-w", "12x"}, "integer expected for width, not 12x"},
        {{"-w", "+"}, "integer expected for width, not +"},
        {{"-w", ""}, "integer expected for width, not "},
        {{"-w", " 12"}, "integer expected for width, not  12"},
        {{"-w", "--5"}, "integer expected for width, not --5"},
        {{"-h", "0x10"}, "integer expected for height, not 0x10"},
        {{"-a", "two"}, "integer expected for FSAA, not two"},
        {{"-w", "2147483648"}, "integer out of range for width: 2147483648"},
        {{"-h", "-2147483649"}, "integer out of range for height: -2147483649"},
        {{"-a", "99999999999999999999999"}, "integer out of range for FSAA: 99999999999999999999999"},
        {{"-g", "2,2"}, "float expected for Gamma, not 2,2"},
        {{"-g", " 2.2"}, "float expected for Gamma, not  2.2"},
        {{"-g", "2.2 "}, "float expected for Gamma, not 2.2 "},
        {{"-g", ""}, "float expected for Gamma, not "},
        {{"-g", "1e39"}, "float expected for Gamma, not 1e39"},
        {{"-g", "nan"}, "float expected for Gamma, not nan"},
        {{"-g", "inf"}, "float expected for Gamma, not inf"},
        {{"-g", "0"}, "gamma must be positive, not 0"},
        {{"-gamma", "-0"}, "gamma must be positive, not -0"},
        {{"-g", "-2.2"}, "gamma must be positive, not -2.2"},
        {{"-a", "3", "-w", "640"}, "No such FSAA option (should be 1, 2, 4, 8 or 16)"},
        {{"-a", "0"}, "No such FSAA option (should be 1, 2, 4, 8 or 16)"},
        {{"-a", "3", "-x"}, "Unknown argument : -x"},
        {{"-r", "16:9"}, "Use 4/3, 5/4, 16/9 or 16/10 as ratio"},
        {{"-r", "16/9 "}, "Use 4/3, 5/4, 16/9 or 16/10 as ratio"},
        {{"-r", "1.7777"}, "Use 4/3, 5/4, 16/9 or 16/10 as ratio"},
        {{"-a", "3", "-r", "16:9"}, "No such FSAA option (should be 1, 2, 4, 8 or 16)"},
        {{"-fps", "x"}, "integer expected for fps, not x"},
        {{"-fps", "0"}, "fps must be between 1 and 1000, not 0"},
        {{"-fps", "1001"}, "fps must be between 1 and 1000, not 1001"},
        {{"-from", "soon"}, "float expected for from, not soon"},
        {{"-to", "1e400"}, "float expected for to, not 1e400"},
        {{"-g", "1e-50"}, "gamma must be positive, not 1e-50"},
        {{"-from", "10", "-to", "9.999999999999999"}, "from must be less than to, not 10 and 9.999999999999998"},
        {{"-from", "-1"}, "from must not be negative, not -1"},
        {{"-to", "-0.5"}, "to must not be negative, not -0.5"},
        {{"-from", "5", "-to", "5"}, "from must be less than to, not 5 and 5"},
        {{"-to", "3", "-from", "7.5"}, "from must be less than to, not 7.5 and 3"},
        {{"-w", "abc", "-help"}, "integer expected for width, not abc"},
        {{"-w", "-help"}, "integer expected for width, not -help"},
        {{"-capture", ""}, "capture path must not be empty"},
        // The bytes of a word are shown with its control bytes escaped, newlines included.
        {{"-\x1b[2J"}, "Unknown argument : -\\x1b[2J"},
        {{"-w", "1\x1b]0;title\x07"}, "integer expected for width, not 1\\x1b]0;title\\x07"},
        {{"-from", "1\nError: 2"}, "float expected for from, not 1\\x0aError: 2"},
    };
    for (const auto& c : cases) {
        // The try sits inside the loop so that one failing row does not hide the rows after it. An
        // exception of another type is not caught here and ends the whole test as failed.
        try {
            parseCommandLine(c.words);
            // Reached only when the parser returned normally. ADD_FAILURE is not fatal, so the
            // loop goes on.
            ADD_FAILURE() << joined(c.words) << "was accepted";
        } catch (const InvalidCommandLine& e) {
            // The expected side is a std::string, so the characters are compared and not two
            // pointers.
            EXPECT_EQ(e.what(), c.message) << joined(c.words);
        }
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndDefault) {
    const std::string help = helpText();
    // Kept by hand: an option or alias added to the parser needs an entry here before its help is
    // checked.
    const Words options = {
        "-f",        "-fullscreen", "-nf",      "-no-fullscreen", "-a",    "-fsaa",  "-g",    "-gamma",
        "-h",        "-height",     "-w",       "-width",         "-r",    "-ratio", "-nm",   "-nosound",
        "-no-music", "-no-sound",   "-capture", "-fps",           "-from", "-to",    "-loop", "-dry-run",
        "-help",     "--help",      "-version", "--version"};
    for (const std::string& option : options) {
        // The leading blank keeps an alias from being satisfied by the tail of a longer one:
        // "-help" also occurs inside "--help". In turn, the help text has to put a blank before
        // every alias, also at the start of a line.
        EXPECT_NE(help.find(" " + option), std::string::npos) << option;
    }
    // The default ratio, gamma, capture rate and window size as the help must write them; changing
    // one in Options means changing it here too.
    for (const char* text : {"16/9", "2.2", "60", "-1"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

TEST(CommandLine, DirectoryOfTheProgramPath) {
    // The last separator of either kind decides, on any platform: "demos\ql-01/ql01" is cut at the
    // slash and keeps its backslash. "/ql01" must give "/", since an empty result already means
    // that the path names no directory.
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"/usr/games/ql01", "/usr/games"},
        {"build/ql01", "build"},
        {"./ql01", "."},
        {"ql01", ""},
        {"/ql01", "/"},
        {"C:ql01.exe", "C:"},
        {"C:\\demos\\ql01.exe", "C:\\demos"},
        {"demos\\ql-01/ql01", "demos\\ql-01"},
        {"a/b:c", "a/b:"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
    }
}

// The program's path in the command the no-display error gives, as the shell must read it.
TEST(CommandLine, ShellWordKeepsAPathWhole) {
    // Inside single quotes the shell expands nothing, so $HOME and the semicolon stay plain text.
    // A single quote cannot appear there, so it is written by closing the quotes, adding an
    // escaped quote and opening them again: it's becomes 'it'\''s'. An empty word needs '' or it
    // would vanish from the command.
    const struct {
        const char* word;
        const char* written;
    } cases[] = {
        {"/opt/ql01-1.0/ql01.x86_64", "/opt/ql01-1.0/ql01.x86_64"},
        {"/home/me/my demos/ql01", "'/home/me/my demos/ql01'"},
        {"/tmp/it's/ql01", "'/tmp/it'\\''s/ql01'"},
        {"/tmp/$HOME;ls", "'/tmp/$HOME;ls'"},
        {"", "''"},
    };
    for (const auto& c : cases) EXPECT_EQ(shellWord(c.word), c.written) << c.word;
}

}  // namespace
