// SPDX-License-Identifier: MIT
// Preloaded into an Xvfb built for another architecture, under qemu-user. Xvfb has the shell run
// the keymap compiler at /usr/bin, which here is this machine's, and reads the keymap it writes
// in the server's byte order; where the two differ the server cannot start. This has the shell
// run the compiler named by KEYMAP_COMPILER, built for the server's architecture, instead.
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The children, this machine's shell and programs, are not to preload it.
[[gnu::constructor]] void forgetPreload() { unsetenv("LD_PRELOAD"); }

} // namespace

// Xvfb starts every command as execl("/bin/sh", "sh", "-c", command, NULL).
extern "C" int execl(const char* path, const char* arg, ...) {
    std::vector<std::string> words{arg};
    va_list rest;
    va_start(rest, arg);
    for (const char* word = va_arg(rest, const char*); word != nullptr;
         word = va_arg(rest, const char*)) {
        words.emplace_back(word);
    }
    va_end(rest);
    const char* compiler = std::getenv("KEYMAP_COMPILER");
    const std::string theirs = "\"/usr/bin/xkbcomp\"";
    if (compiler != nullptr && words.size() == 3 && words[1] == "-c" &&
        words[2].compare(0, theirs.size(), theirs) == 0) {
        words[2].replace(0, theirs.size(), "\"" + std::string(compiler) + "\"");
    }
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string& word) { return word.data(); });
    return execv(path, argv.data());
}
