#pragma once

#include <optional>

namespace Module1 {

// Answers --help and --version (-h, -v) on stdout before any window system is started, so they
// work without a display; none when the program is to bring up its windows. Every other argument
// is left to Qt, which takes its own options (-platform, -display, -style) and ignores the rest.
std::optional<int> answerInformationOptions(int argc, char** argv);

} // namespace Module1
