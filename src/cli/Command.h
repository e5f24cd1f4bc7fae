#pragma once
// A command of tabulon-cli: a name, a one-line description and execute().

#include <ostream>
#include <string>
#include <vector>

namespace tabulon::cli {

// Exit statuses of the command line.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRunError = 3;

class Command {
public:
    virtual ~Command() = default;
    virtual const char* name() const = 0;
    virtual const char* description() const = 0;
    // To stdout for --help, to stderr after a usage error.
    virtual void printUsage(std::ostream& out) const = 0;
    virtual int execute(const std::vector<std::string>& arguments) = 0;
};

const std::vector<Command*>& commands();

}  // namespace tabulon::cli
