#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace commandline {

namespace {

// The options the toolkit reads from every program's command line.
constexpr std::array<std::string_view, 15> ToolkitOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-style", "-stylesheet", "-session", "-display",
    "-geometry", "-title", "-name", "-visual"};
constexpr std::array<std::string_view, 5> ToolkitFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                          "-sync"};

template <std::size_t N>
bool among(const std::array<std::string_view, N> &names, std::string_view word)
{
    return std::find(names.begin(), names.end(), word) != names.end();
}

// "-style=fusion" is the same option as "-style fusion".
bool toolkitOptionWithJoinedValue(std::string_view word)
{
    const auto equals = word.find('=');
    return equals != std::string_view::npos && among(ToolkitOptionsWithValue, word.substr(0, equals));
}

}  // namespace

Request parse(const std::vector<std::string> &words)
{
    Request request;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (!optionsEnded && among(ToolkitOptionsWithValue, word)) {
            ++i;  // its value
        } else if (!optionsEnded && (among(ToolkitFlags, word) || toolkitOptionWithJoinedValue(word))) {
            continue;
        } else if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (word == "--help" || word == "-h")) {
            return {Request::Help, {}, {}};
        } else if (!optionsEnded && word == "--version") {
            return {Request::Version, {}, {}};
        } else if (!optionsEnded && word == "--restore") {
            request.restore = true;
        } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            return {Request::Usage, {}, "unknown option " + word};
        } else if (!request.file.empty()) {
            return {Request::Usage, {}, "only one pattern file can be loaded"};
        } else {
            request.file = word;
        }
    }
    if (request.restore && !request.file.empty())
        return {Request::Usage, {}, "--restore and a pattern file cannot go together"};
    return request;
}

std::string usage(const std::string &program)
{
    return "Usage: " + program + " [FILE | --restore]\n"
           "Conway's Game of Life on a 181 x 181 universe.\n"
           "\n"
           "  FILE       a pattern to load at start-up (.lif, Life 1.05/1.06, .rle or .cells)\n"
           "  --restore  start with the last session of a program that has ended\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n";
}

std::string version()
{
    return "Ondrel " ONDREL_VERSION "\n";
}

}  // namespace commandline
