/*
 * Holds the wording of the command-line help and the manual page as three constant tables: the
 * commands, the options that several commands share, and the options that stand without a command.
 * A command's row also carries the function that runs it. Help.cpp reads the tables to build the
 * usage text, the help of one command and the roff page, and finds a command's shared options by
 * searching its usage string. Parsing doesn't consult the tables: runGrid and runDemo, for
 * example, hand parseOptions their own lists of names, so a new option there needs an entry in
 * both places.
 */
#include "Commands.h"

// The table is built on the first call, which C++ makes thread-safe, and doesn't change
// afterwards, so a reference to an entry stays good for the rest of the run. usageText and manPage
// walk it from front to back, so the order here is the order a reader sees. Ranges and defaults in
// the texts are copies in prose: demo's "1 to 120 seconds (default 8)" repeats the 8.0, 1.0 and
// 120.0 that runDemo gives numberOption, so change them together.
const std::vector<Command>& allCommands()
{
    // The first four fields (name, usage, summary, description) are all plain strings, so swapping
    // two still compiles and only shows as wrong help. In a usage, a line that starts with
    // "tessarine " begins a new form, like the folder form of render, and any other line continues
    // the form above it; roffUsage relies on this. A shared option must be followed by a space, as
    // in "--set ID=VALUE", or takes() won't find it. A description is one paragraph, because
    // wrap() refills it and drops its line breaks.
    static const std::vector<Command> commands{
        {"params",
         "tessarine params [--json]",
         "list the parameters",
         "Lists the plug-in's parameters in the order a host shows them, one a line: index, ID, name and "
         "default "
         "value, separated by tabs. The IDs are what --set takes.",
         {{"--json", "",
           "Print a JSON array instead, each parameter with its index, ID, name, kind (float, choice or "
           "bool), "
           "range, default (as a value and as text), whether a host can automate it, and its choices or its "
           "step and skew."}},
         runParams},
        {"render",
         "tessarine render --in FILE --out FILE.wav|.aiff|.flac [--bits 16|24|32f] [--no-dither]\n"
         "                 [--look NAME|FILE] [--state FILE] [--set ID=VALUE]... [--image "
         "FILE|builtin:NAME]\n"
         "                 [--bpm N] [--ppq-start Q]\n"
         "                 [--stopped] [--block N] [--no-compensate] [--tail SECONDS|auto]\n"
         "tessarine render --in FILE|FOLDER... --out-dir DIR [--format wav|aiff|flac] [--jobs N] [...]",
         "process an audio file, or many with the same settings",
         "Reads an audio file (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) and writes it as the plug-in "
         "plays "
         "it, with the same channels and sample rate, running the plug-in block by block under a play head "
         "as "
         "a host does. The settings come from --look or --state, then each --set, then --image. The output "
         "is "
         "aligned with the input (the plug-in's latency is removed) and two seconds of tail are added. With "
         "several --in, a folder or --out-dir it renders each file with the same settings in a process of "
         "its "
         "own, several at once, and prints a line per file as it finishes; a file that fails does not stop "
         "the "
         "others, and the exit status is then 1.",
         {{"--in", "FILE|FOLDER",
           "The audio to process. Give it more than once, or name a folder (its WAV, AIFF, FLAC and Ogg "
           "files, "
           "not those in its subfolders), to render many files."},
          {"--out", "FILE",
           "Where a single render is written; its extension picks the format: .wav (RF64 past 4 GB), .aif or "
           ".aiff, or .flac."},
          {"--out-dir", "DIR",
           "The existing folder a render of many files writes into, each output named after its input."},
          {"--format", "wav|aiff|flac", "With --out-dir: the outputs' format (default wav)."},
          {"--jobs", "N", "With --out-dir: how many files render at once (default: one per processor core)."},
          {"--bits", "16|24|32f",
           "16- or 24-bit integers, or 32-bit float (32f). The default is 32f, and 24 for FLAC, which holds "
           "no "
           "floats."},
          {"--no-dither", "",
           "Round to 16 or 24 bits instead of adding triangular dither (whose noise is the same on every "
           "run, so "
           "renders stay bit-identical)."},
          {"--bpm", "N",
           "The tempo the play head reports, 1 to 999 (default 120); synced scans and delays follow it."},
          {"--ppq-start", "Q", "The song position of the first sample, in quarter notes (default 0)."},
          {"--stopped", "",
           "Report the transport as stopped: a synced scan then runs at its own rate instead of following "
           "the "
           "song position."},
          {"--block", "N", "The block size the plug-in runs with, 1 to 65536 samples (default 512)."},
          {"--no-compensate", "",
           "Keep the plug-in's latency at the start of the output instead of removing it."},
          {"--tail", "SECONDS|auto",
           "How long to go on past the end of the input, 0 to 3600 seconds (default 2). auto goes on until "
           "the "
           "output has stayed below -90 dBFS for 100 ms (plus one delay time while the delay is on), at most "
           "60 "
           "seconds."}},
         runRender},
        {"grid",
         "tessarine grid --image FILE|builtin:NAME|--look NAME [--set ID=VALUE]... --out FILE.png|FILE.pfm",
         "write the processed picture grid",
         "Writes the grid the plug-in plays for a picture and settings: the picture as the treatment, "
         "distortion "
         "and arrangement settings leave it, one cell a pixel. It needs --image or --look.",
         {{"--out", "FILE.png|FILE.pfm", "A PNG, or the exact values as a Portable Float Map (.pfm)."}},
         runGrid},
        {"mask",
         "tessarine mask --image FILE|builtin:NAME|--look NAME [--set ID=VALUE]... --out FILE.pfm",
         "write the two-channel mask",
         "Writes the gains the filter applies for a picture and settings as a Portable Float Map: a column "
         "per "
         "scan position and a row per band, from 30 Hz at the bottom to 18 kHz at the top on a log scale; "
         "red "
         "holds the left channel's gain and green the right's. It needs --image or --look.",
         {{"--out", "FILE.pfm", "Where the mask is written."}},
         runMask},
        {"state",
         "tessarine state save --out FILE [--look NAME|FILE] [--state FILE] [--image FILE] [--set "
         "ID=VALUE]...",
         "write a look (settings and picture) as a host saves it",
         "state save writes the plug-in's state as a host stores it: every setting and the picture in one "
         "file. "
         "--state or --look FILE load it; saved in the looks folder (see FILES) under a name ending in "
         ".tessarine "
         "it is one of your looks. A state of an earlier version is written in this version's format; one "
         "of a newer version keeps only what this version knows, and a line on stderr says so.",
         {{"--out", "FILE", "Where the state is written."}},
         runState},
        {"looks",
         "tessarine looks [--json] [--sheet FILE.png]",
         "list the factory looks, your looks and the built-in pictures and sequences (or draw the factory "
         "looks)",
         "Lists the factory looks by category, your own looks (the looks folder, see FILES) and the built-in "
         "pictures and sequences that --image builtin:NAME takes.",
         {{"--json", "",
           "Print the list as JSON: each look's name, category and source (factory or user, and a user "
           "look's "
           "file), the built-in pictures, the built-in sequences and the looks folder."},
          {"--sheet", "FILE.png",
           "Draw the factory looks instead: each look's grid with its name under it, a column per "
           "category."}},
         runLooks},
        {"demo",
         "tessarine demo --out-dir DIR [--seconds N]",
         "render the built-in demo",
         "Writes the built-in picture (demo-picture.png), a generated test signal (demo-input.wav), the "
         "signal "
         "rendered through the picture with no tail (demo-output.wav) and spectrograms of the input and the "
         "output (demo-spectrogram.png).",
         {{"--out-dir", "DIR", "The folder to write into; it is made if missing."},
          {"--seconds", "N", "The test signal's length, 1 to 120 seconds (default 8)."}},
         runDemo},
        {"snapshot",
         "tessarine snapshot --out FILE.png [--look NAME|FILE] [--image FILE] [--state FILE] [--set "
         "ID=VALUE]...\n"
         "                   [--size WxH] [--scale S] [--feed SECONDS]",
         "draw the editor to a PNG",
         "Draws the plug-in's editor, as a host opens it with these settings and picture, to a PNG; it needs "
         "no "
         "display.",
         {{"--out", "FILE.png", "Where the picture is written."},
          {"--size", "WxH",
           "Ask for a window size, as a host does; the editor's size rules decide what it gets."},
          {"--scale", "S", "Draw at this scale, 0.25 to 4 (default 1; 2 for a HiDPI display)."},
          {"--feed", "SECONDS",
           "First play that many seconds (up to 600) of the demo signal through the plug-in with the "
           "editor's "
           "clock in step, so its meters and displays show it playing."}},
         runSnapshot},
    };
    return commands;
}

// Keeps the text of each shared option in one place. commandHelp adds those that a command's usage
// mentions after the command's own options, while manPage names them under the command and prints
// their text once, under OPTIONS. The usage of grid has --image, --look and --set but no --state,
// so its help shows three of these four; demo mentions none. An option listed here must stay out
// of a command's own list, or commandHelp would print it twice.
const std::vector<OptionHelp>& sharedOptions()
{
    // Help shows these in this order, whatever order a usage has them in. Neighbouring string
    // literals are joined with nothing between them, so each piece that ends between two words
    // needs its trailing space.
    static const std::vector<OptionHelp> options{
        {"--look", "NAME|FILE",
         "Start from a look: a factory look by its name (or CATEGORY/NAME), one of yours by its name, or a "
         "look "
         "or state file. It brings every setting and its picture. Not with --state."},
        {"--state", "FILE",
         "Start from a state file, as state save or a host writes it: every setting and the picture. Not "
         "with "
         "--look."},
        {"--set", "ID=VALUE",
         "Set one parameter, after --look or --state; give it as often as needed. Numbers are in the "
         "parameter's units, a choice is its text or index, a switch is on, off, true, false, 1 or 0. "
         "tessarine "
         "params lists the IDs."},
        {"--image", "FILE|builtin:NAME",
         "The picture to play: a PNG, JPEG or GIF file, or a built-in picture or sequence (all its frames) "
         "by name (tessarine looks lists them). It replaces the picture of --look or --state. An animated "
         "GIF plays as a sequence of its frames; several --image options make a sequence of their frames, "
         "in the order given (the advance, frame and switch parameters say which frame plays)."},
    };
    return options;
}

// Only manPage reads this list, under "Without a command:". The usage text and the manual's
// synopsis spell such options out by hand in Help.cpp, so a change here doesn't reach them.
const std::vector<OptionHelp>& programOptions()
{
    // A flag's argument is an empty string, not a null pointer: spelled() and roffOption() read
    // its first character to decide whether there is an argument to print.
    static const std::vector<OptionHelp> options{
        {"--help", "",
         "Print every command's usage; after a command, that command's usage and options. -h is the same."},
        {"--version", "", "Print the version."},
        {"--man", "", "Print this manual page as roff."},
    };
    return options;
}
