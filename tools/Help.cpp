/*
 * Turns the tables of commands and options into three texts: the short usage list, the help of one
 * command, and the manual page. The first two are plain text, with commandHelp filling its
 * paragraphs through wrap(). The manual page is roff: table text goes through roff(), which
 * escapes it, while the fixed passages in manPage are already roff and carry their escapes by
 * hand. Both commandHelp and manPage ask takes() which shared options belong to a command. Nothing
 * is kept between calls.
 */
#include "Commands.h"

#include <sstream>

namespace
{
constexpr size_t helpWidth = 80;

std::string spelled(const OptionHelp& option)
{
    return std::string(option.name) + (*option.argument != '\0' ? std::string(" ") + option.argument : "");
}

// The usage string decides which shared options a command is shown with. The space after the name
// keeps a longer option that begins with the same letters from matching.
bool takes(const Command& command, const OptionHelp& option)
{
    return std::string(command.usage).find(std::string(option.name) + " ") != std::string::npos;
}

// The words of text, filled into lines no wider than the help allows after the indent.
void wrap(std::ostream& out, const std::string& text, size_t indent)
{
    std::istringstream words(text);
    std::string word;
    size_t column = 0;
    while (words >> word)
    {
        // The 1 is the space before the word: at column 75 a word of 4 letters ends at 80 and
        // stays, one of 5 moves to the next line. A word too long for any line is still written
        // whole, and the first test keeps an empty line from appearing before it.
        if (column > indent && column + 1 + word.size() > helpWidth)
        {
            out << "\n";
            column = 0;
        }
        if (column == 0)
        {
            out << std::string(indent, ' ');
            column = indent;
        }
        else
        {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
    }
    out << "\n";
}

// Text set in roff: backslashes escaped, no line starting as a request, and the hyphens of options, negative
// numbers and file names as unbreakable minus signs (so a reader can copy them); other words keep theirs.
std::string roff(const std::string& text)
{
    std::string out;
    bool literal = false;
    char previous = '\n';
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];
        // The choice is made at the first character of a word and holds to its end. "--out" and
        // "-90" start with a hyphen and "demo-input.wav" contains a dot, so their hyphens become
        // minus signs; "two-channel" keeps its own. Brackets and bars also separate words, so
        // "[--json]" is seen as an option. Starting with previous as a newline makes the first
        // character count as the start of both a word and a line.
        if (std::string(" \n[|(").find(previous) != std::string::npos)
        {
            const auto end = text.find_first_of(" \n]|)", i);
            const auto word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            literal = c == '-' || word.find_first_of("./") != std::string::npos;
        }
        // "\e" prints a backslash. A dot or apostrophe that opens a line would be taken as a roff
        // request, so the zero-width "\&" goes before it.
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && literal)
            out += "\\-";
        else if ((c == '.' || c == '\'') && previous == '\n')
            out += std::string("\\&") + c;
        else
            out += c;
        previous = c;
    }
    return out;
}

// A usage as a paragraph that hangs from its command and breaks only between bracketed options.
void roffUsage(std::ostream& out, const std::string& usage)
{
    std::istringstream lines(usage);
    std::string line, joined;
    while (std::getline(lines, line))
    {
        // start is used as an index, so every line of a usage needs something other than spaces.
        const auto start = line.find_first_not_of(' ');
        // A new form begins, so the one gathered so far is written as its own paragraph. That call
        // gets a single line and can't recurse further.
        if (line.compare(start, 10, "tessarine ") == 0 && !joined.empty())
        {
            roffUsage(out, joined);
            joined.clear();
        }
        joined += (joined.empty() ? "" : " ") + line.substr(start);
    }
    if (joined.empty())
        return;
    std::string kept;
    int depth = 0;
    // Escaping comes first, since roff() would turn the backslashes added here into printed ones.
    // Spaces inside brackets become unbreakable, so "[--bpm N]" stays on one line.
    for (const auto c : roff(joined))
    {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        kept += c == ' ' && depth > 0 ? std::string("\\ ") : std::string(1, c);
    }
    // Searching from index 10 skips "tessarine " and finds the space after the command name, so
    // "tessarine render" is set in bold. A usage therefore needs something after the command name.
    const auto second = kept.find(' ', 10);
    out << ".PP\n.in +4n\n.ti -4n\n\\fB" << kept.substr(0, second) << "\\fR" << kept.substr(second)
        << "\n.in\n";
}

void roffOption(std::ostream& out, const OptionHelp& option)
{
    // .TP takes the next line as the hanging tag and what follows as its body, so name and
    // argument must share one line and the text must start another.
    out << ".TP\n\\fB" << roff(option.name) << "\\fR";
    if (*option.argument != '\0')
        out << " \\fI" << roff(option.argument) << "\\fR";
    out << "\n" << roff(option.text) << "\n";
}
} // namespace

std::string usageText()
{
    std::ostringstream out;
    out << "usage:\n";
    out << "  tessarine --version\n";
    // Continuation lines get the same two extra spaces as the first, which keeps a usage of
    // several lines aligned.
    for (const auto& command : allCommands())
        out << "  " << juce::String(command.usage).replace("\n", "\n  ") << "\n";
    out << "Run 'tessarine COMMAND --help' for a command's options, or see 'man tessarine'.\n";
    return out.str();
}

std::string commandHelp(const Command& command)
{
    std::ostringstream out;
    out << "usage: " << command.usage << "\n" << command.summary << "\n\n";
    wrap(out, command.description, 0);
    // A copy, because the shared options are appended to it and the command table must stay as it
    // is.
    std::vector<OptionHelp> options = command.options;
    for (const auto& option : sharedOptions())
        if (takes(command, option))
            options.push_back(option);
    if (!options.empty())
        out << "\noptions:\n";
    for (const auto& option : options)
    {
        out << "  " << spelled(option) << "\n";
        wrap(out, option.text, 6);
    }
    return out.str();
}

std::string manPage()
{
    std::ostringstream out;
    // .nh and .ad l turn off hyphenation and justified margins for the whole page.
    out << ".TH TESSARINE 1 \"\" \"Tessarine " << JucePlugin_VersionString << "\" \"User Commands\"\n"
        << ".nh\n.ad l\n"
        << ".SH NAME\ntessarine \\- render audio through the Tessarine spectral image filter\n"
        << ".SH SYNOPSIS\n"
        << ".B tessarine\n.I command\n.RI [ option ]...\n.br\n"
        << ".B tessarine\n.I command\n.B \\-\\-help\n.br\n"
        << ".B tessarine\n.BR \\-\\-help \" | \" \\-\\-version \" | \" \\-\\-man\n"
        << ".SH DESCRIPTION\n"
        << ".B tessarine\n"
           "runs the Tessarine plug-in's own processor outside a host, so a render sounds as the plug-in "
           "does "
           "in a host with the same settings. Tessarine filters sound through a picture: it scans across the "
           "picture's columns in time with the music, and each row shapes a band of frequencies, low at the "
           "bottom and high at the top; red and green drive the left channel, blue and green the right. The "
           "commands render audio, show what the filter makes of a picture, and keep or list looks: settings "
           "and a picture together.\n"
           ".PP\n"
           "Each failure prints one line on standard error and leaves no partial output file. The exit "
           "status "
           "is 0 on success, 1 when the work failed and 2 when the command line is wrong.\n"
        << ".SH COMMANDS\n";
    for (const auto& command : allCommands())
    {
        out << ".SS " << command.name << "\n";
        roffUsage(out, command.usage);
        out << ".PP\n" << roff(command.description) << "\n";
        for (const auto& option : command.options)
            roffOption(out, option);
        // For grid this gathers --look, --set and --image, in the order of sharedOptions(); for
        // demo it stays empty and the sentence is left out.
        std::string shared;
        for (const auto& option : sharedOptions())
            if (takes(command, option))
                shared += std::string(shared.empty() ? "" : ", ") + "\\fB" + roff(option.name) + "\\fR";
        if (!shared.empty())
            out << ".PP\nIt also takes " << shared << " (see OPTIONS).\n";
    }
    out << ".SH OPTIONS\n"
        << "These mean the same in every command that takes them.\n";
    for (const auto& option : sharedOptions())
        roffOption(out, option);
    out << ".PP\nWithout a command:\n";
    for (const auto& option : programOptions())
        roffOption(out, option);
    // The examples are meant to be pasted into a shell: "\-" gives a real minus sign and "\e" at
    // the end of a line prints the backslash that continues the command.
    out << ".SH FILES\n"
           ".TP\n.I $XDG_DATA_HOME/Tessarine/Looks/\n"
           "Your looks, one file each, named after the look with the extension .tessarine: the plug-in's "
           "editor saves them there,\n"
           ".B tessarine looks\n"
           "lists them and\n"
           ".B \\-\\-look\n"
           "finds them by name. Without XDG_DATA_HOME the folder is\n"
           ".IR ~/.local/share/Tessarine/Looks/ .\n"
           ".SH EXAMPLES\n"
           "Play a voice through a built-in picture, in time with a song at 96 beats a minute:\n"
           ".PP\n.in +4n\n.EX\n"
           "tessarine render \\-\\-in voice.wav \\-\\-out voice\\-gated.wav \\e\n"
           "    \\-\\-image builtin:gate\\-eighths \\-\\-bpm 96\n"
           ".EE\n.in\n.PP\n"
           "Render every file of a folder with a factory look and more delay feedback, two at a time:\n"
           ".PP\n.in +4n\n.EX\n"
           "mkdir rendered\n"
           "tessarine render \\-\\-in takes/ \\-\\-out\\-dir rendered \\e\n"
           "    \\-\\-look \"Dotted Pulse\" \\-\\-set fx_delay_fb=0.5 \\-\\-jobs 2\n"
           ".EE\n.in\n.PP\n"
           "Keep a picture and settings as a look of your own, then render with it:\n"
           ".PP\n.in +4n\n.EX\n"
           "tessarine state save \\-\\-out Skyline.tessarine \\e\n"
           "    \\-\\-image skyline.png \\-\\-set scan_length=\"2 Bars\"\n"
           "mv Skyline.tessarine ~/.local/share/Tessarine/Looks/\n"
           "tessarine render \\-\\-in loop.wav \\-\\-out skyline.wav \\-\\-look Skyline\n"
           ".EE\n.in\n.PP\n"
           "See what a look makes of its picture, and the editor playing it:\n"
           ".PP\n.in +4n\n.EX\n"
           "tessarine grid \\-\\-look \"Rising Sweep\" \\-\\-out sweep.png\n"
           "tessarine snapshot \\-\\-look \"Rising Sweep\" \\-\\-feed 4 \\-\\-out editor.png\n"
           ".EE\n.in\n"
           ".SH SEE ALSO\n"
           ".BR tessarine\\-standalone (1)\n"
           ".PP\n"
           "https://brondale.studio/plugins/tessarine\n";
    return out.str();
}
