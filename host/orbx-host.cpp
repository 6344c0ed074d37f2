// orbx-host: a small command-line program over orbx.dll, as any host drives it. It links
// nothing of the library: it loads the DLL from beside itself, finds every export by name and
// calls the objects it gets through their interface tables.
#include "host/Commands.h"
#include "host/Interruption.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

// Each command's usage and options, in the order the full text lists them.
struct CommandHelp {
    const wchar_t* name;
    const char* text;
};
constexpr CommandHelp kCommandHelp[] = {
    {L"image",
     "  image <folder> <out.iso> [--label L] [--joliet] [--udf] [--level 1|2|romeo]\n"
     "        [--udf-revision 1.02|1.50|2.00|2.01|2.50|2.60] [--dvd-video]\n"
     "        [--boot <img> [--emulation noemulation|120disk|144disk|288disk|harddisk]\n"
     "                      [--platform x86|ppc|mac|efi]]\n"
     "      make an ISO 9660 image of the folder's tree (with Joliet names, with UDF); the ISO 9660\n"
     "      names at that level (1 by default), the UDF tree at that revision (1.02 by default);\n"
     "      --dvd-video places the root VIDEO_TS folder as a DVD player reads it (both with UDF);\n"
     "      --boot adds an El Torito boot record of the image file (noemulation and x86 by\n"
     "      default, loading 4 sectors at the default segment); a floppy emulation takes an\n"
     "      image of that floppy's size, harddisk the image of a disk of one partition\n"},
    {L"drives",
     "  drives\n"
     "      list the drives with what they read and write\n"},
    {L"disc",
     "  disc <drive> [--xml FILE]\n"
     "      show the disc in the drive; the disc report's XML into FILE\n"},
    {L"write",
     "  write <image> <drive> [--speed X] [--simulate] [--erase [--full]] [--no-verify]\n"
     "      write an ISO image, a CUE sheet or an orbx image file to the disc in the drive, then\n"
     "      verify it; --erase erases the rewritable disc first (--full: the whole disc)\n"
     "  write <folder> <drive> [--label L] [--joliet] [--udf] [--dvd-video] [--multisession]\n"
     "      write the folder's tree as a data disc; --multisession leaves the disc open, and a\n"
     "      disc left open gets the folder as a next session over the tree it holds;\n"
     "      --dvd-video places the root VIDEO_TS folder as for image (with UDF)\n"},
    {L"erase",
     "  erase <drive> [--full]\n"
     "      erase the rewritable disc in the drive (--full: the whole disc, not only its contents)\n"},
    {L"videocd",
     "  videocd <out.cue | out.iso | drive> <file.mpg>... [--vcd11 | --svcd | --dvd]\n"
     "      a video CD 2.0 of the MPEG files, one track each in order (a video CD 1.1, a super\n"
     "      video CD, a DVD-video disc of DVD video objects), saved as CUE/BIN (as an ISO\n"
     "      image for --dvd) or written to the disc in the drive\n"},
    {L"audio",
     "  audio <out.cue | drive> <file.wav>...\n"
     "      make an audio CD of one track per WAV file: a CUE sheet over its BIN, or written\n"
     "      onto the blank CD in the drive\n"},
    {L"copy",
     "  copy <source drive> <target drive | out.vordisc | out.cue>\n"
     "      copy the disc onto the blank disc in another drive and verify it, or save it whole\n"
     "      as an orbx image file (.vordisc) or a CUE sheet over its BIN (one session)\n"},
    {L"read",
     "  read <drive> <out.iso>\n"
     "      save the data track of the disc as an ISO image\n"},
    {L"ls",
     "  ls <image | drive> [--joliet | --udf]\n"
     "      list the ISO 9660 tree (the Joliet, the UDF tree) of a data disc or image\n"},
    {L"extract",
     "  extract <image | drive> <path> <out>\n"
     "      copy one file of a data disc or image into out; the path as ls shows it\n"},
};

constexpr const char* kFooter =
    "A drive is named by its number in the list of `orbx-host drives` or by its letter.\n"
    "Exit codes: 0 done, 1 the library failed (its message is shown), 2 bad input,\n"
    "130 stopped by Ctrl+C (a second Ctrl+C ends at once).\n";

// The whole text, or one command's part of it, with the lines every command shares.
void printHelp(std::FILE* out, const CommandHelp* only)
{
    std::fputs(only ? "usage: orbx-host\n" : "usage: orbx-host <command> [arguments]\n\n", out);
    for (const CommandHelp& command : kCommandHelp)
        if (!only || &command == only)
            std::fputs(command.text, out);
    if (!only)
        std::fputs("  --help, <command> --help\n      this text, or that command's usage and options\n", out);
    std::fputs("\n", out);
    std::fputs(kFooter, out);
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return host::complain(host::Failed, "cannot read the command line");
    host::Arguments words(argv + (count > 0 ? 1 : 0), argv + count);
    LocalFree(argv);

    if (words.empty()) {
        printHelp(stderr, nullptr);
        return host::BadInput;
    }
    const std::wstring command = words.front();
    words.erase(words.begin());
    if (command == L"--help" || command == L"-h" || command == L"help") {
        printHelp(stdout, nullptr);
        return host::Done;
    }
    // "<command> --help" asks for that command's usage, wherever the option stands.
    for (const std::wstring& word : words)
        if (word == L"--help")
            for (const CommandHelp& known : kCommandHelp)
                if (command == known.name) {
                    printHelp(stdout, &known);
                    return host::Done;
                }
    host::Interruption::install();
    if (command == L"image")
        return host::imageCommand(words);
    if (command == L"drives")
        return host::drivesCommand(words);
    if (command == L"disc")
        return host::discCommand(words);
    if (command == L"write")
        return host::writeCommand(words);
    if (command == L"videocd")
        return host::videoCDCommand(words);
    if (command == L"audio")
        return host::audioCommand(words);
    if (command == L"copy")
        return host::copyCommand(words);
    if (command == L"read")
        return host::readCommand(words);
    if (command == L"erase")
        return host::eraseCommand(words);
    if (command == L"ls")
        return host::lsCommand(words);
    if (command == L"extract")
        return host::extractCommand(words);
    return host::complain(host::BadInput, "unknown command " + host::utf8(command) + " (orbx-host --help lists them)");
}
