#pragma once
// Charts as inline SVG text for the tools' HTML pages: grouped bars and lines with axes, ticks and a legend.
// The pages need no script and no outside file, so they open in any browser from disk.
#include <string>
#include <utility>
#include <vector>

namespace kw {

class SvgChart {
  public:
    struct Series {
        std::string name;
        std::vector<double> values; // one per label
    };
    struct Line {
        std::string name;
        std::vector<std::pair<double, double>> points; // x ascending
    };

    // Bars for each label, one per series, side by side.
    static std::string Bars(const std::string& title, const std::vector<std::string>& labels,
                            const std::vector<Series>& series, const std::string& unit);
    // Lines over a shared x axis; logY draws y on a log scale (values <= 0 are left out).
    static std::string Lines(const std::string& title, const std::string& xUnit, const std::string& yUnit,
                             const std::vector<Line>& lines, bool logY = false);

    // Text made safe for HTML and SVG.
    static std::string Escape(const std::string& text);
    // A number short enough for a tick or a table: 1234567 gives "1.23M".
    static std::string Short(double value);
    static const char* Colour(size_t index);
};

} // namespace kw
