/*
 * Parses the command line and hands the options to the event browser or the game, returning 2 when
 * arguments or recorded settings are rejected.
 */
#include "app/kernelworks/CommandLine.h"
#include "app/kernelworks/EventBrowser.h"
#include "app/kernelworks/GameRunner.h"
#include "app/kernelworks/SessionRecorder.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Starts past the program name: "kernelworks --help" gives one argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = kw::CommandLine::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "kernelworks: %s\n\n%s", error.c_str(), kw::CommandLine::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(kw::CommandLine::Usage(), stdout);
        return 0;
    }
    // Returns before recorded settings are adopted, so a failure there cannot stop event browsing.
    if (options->events) return kw::EventBrowser::Run(*options);
    if (!kw::SessionRecorder::AdoptRecordedSettings(*options, error)) {
        std::fprintf(stderr, "kernelworks: %s\n", error.c_str());
        return 2;
    }
    return kw::RunGame(*options);
}
