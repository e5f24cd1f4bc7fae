// tabulon-cli: the headless front end. It drives the same runs and exports
// as the window, answering the run's questions from its arguments.

#include "cli/Command.h"
#include "version/Version.h"

#include <cstring>
#include <iostream>

namespace tabulon::cli {

Command* runCommand();

const std::vector<Command*>& commands()
{
    static const std::vector<Command*> all = {runCommand()};
    return all;
}

}  // namespace tabulon::cli

namespace {

// Asked for, to stdout; after a usage error, to stderr.
void printHelp(std::ostream& out)
{
    out << "usage: tabulon-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const auto* c : tabulon::cli::commands())
        out << "  " << c->name() << "  " << c->description() << "\n";
    out << "\n  -h, --help  print this help (tabulon-cli COMMAND --help: the command's)\n"
           "  --version   print the version\n";
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabulon::cli;
    if (argc < 2) {
        printHelp(std::cerr);
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printHelp(std::cout);
        return kExitDone;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tabulon-cli " << tabulon::kProgramVersion << "\n";
        return kExitDone;
    }
    for (auto* command : commands()) {
        if (argv[1] == std::string(command->name())) {
            std::vector<std::string> words(argv + 2, argv + argc);
            if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
                command->printUsage(std::cout);
                return kExitDone;
            }
            return command->execute(words);
        }
    }
    std::cerr << "tabulon-cli: unknown command " << argv[1] << "\n";
    printHelp(std::cerr);
    return kExitUsage;
}
