/*
 * Draws bar and line charts as SVG text, put together in one string stream. Bars and Lines work
 * alike: Frame opens the picture, a pass over the data finds the range, the grid and the data are
 * drawn to that scale, and Close adds the x axis and the legend and ends the document. NiceStep
 * chooses the tick distance for both, and Short writes the numbers. Series and legend entries
 * share their colour through the index, so the names must be handed to Close in the order the data
 * was drawn.
 */
#include "app/kernelworks/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kw {

namespace {

constexpr double WIDTH = 640, HEIGHT = 300;
// The margins leave a plot area 560 wide and 200 high, with its base line at y = 236. SVG counts y
// downwards, so heights are subtracted from that line.
constexpr double LEFT = 64, RIGHT = 16, TOP = 36, BOTTOM = 64;
constexpr const char* COLOURS[] = {"#e4572e", "#29335c", "#f3a712", "#669bbc",
                                   "#a8c686", "#8e5572", "#3b8b5b", "#555"};

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Round tick steps (1, 2, 5 times a power of ten) so that about five ticks span [0, top].
double NiceStep(double top) {
    // Written as a negated test so that NaN is caught too. The result must be above 0, because the
    // tick loops add it until they pass the top.
    if (!(top > 0) || !std::isfinite(top)) return 1;
    double raw = top / 5;
    // The power of ten at or below the raw step. For a top of 37 the raw step is 7.4 and the power
    // 1; 1, 2 and 5 are too small, so the step is 10.
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    return 10 * p;
}

void Frame(std::ostringstream& o, const std::string& title) {
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << WIDTH << "\" height=\"" << HEIGHT
      << "\" viewBox=\"0 0 " << WIDTH << " " << HEIGHT << "\" font-family=\"sans-serif\" font-size=\"11\">"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>"
      << "<text x=\"" << WIDTH / 2
      << "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">"
      << SvgChart::Escape(title) << "</text>";
}

void Legend(std::ostringstream& o, const std::vector<std::string>& names) {
    double x = LEFT;
    for (size_t i = 0; i < names.size(); ++i) {
        o << "<rect x=\"" << Num(x) << "\" y=\"" << HEIGHT - 16 << "\" width=\"10\" height=\"10\" fill=\""
          << SvgChart::Colour(i) << "\"/><text x=\"" << Num(x + 14) << "\" y=\"" << HEIGHT - 7 << "\">"
          << SvgChart::Escape(names[i]) << "</text>";
        // The width of a name is estimated at 7 units a byte, plus 24 for the square and the gaps.
        // A name of 5 letters puts the next entry 59 further right.
        x += 24 + 7.0 * double(names[i].size());
    }
}

// The x axis over everything drawn, the legend, and the end of the picture.
std::string Close(std::ostringstream& o, const std::vector<std::string>& names) {
    const double base = HEIGHT - BOTTOM;
    o << "<line x1=\"" << LEFT << "\" x2=\"" << WIDTH - RIGHT << "\" y1=\"" << base << "\" y2=\"" << base
      << "\" stroke=\"#333\"/>";
    Legend(o, names);
    o << "</svg>";
    return o.str();
}

// Counts get whole ticks only.
void YAxis(std::ostringstream& o, double top, const std::string& unit, bool whole = false) {
    const double plotH = HEIGHT - TOP - BOTTOM;
    // For a top of 2 the round step would be 0.5, which makes no sense for counts, so it is raised
    // to 1.
    const double step = whole ? std::max(1.0, NiceStep(top)) : NiceStep(top);
    // The small allowance saves the top tick from rounding: three steps of 0.1 add up to slightly
    // more than 0.3.
    for (double v = 0; v <= top * 1.0001; v += step) {
        double y = TOP + plotH - v / top * plotH;
        o << "<line x1=\"" << LEFT << "\" x2=\"" << WIDTH - RIGHT << "\" y1=\"" << Num(y) << "\" y2=\""
          << Num(y) << "\" stroke=\"#ddd\"/><text x=\"" << LEFT - 4 << "\" y=\"" << Num(y + 4)
          << "\" text-anchor=\"end\">" << SvgChart::Short(v) << "</text>";
    }
    o << "<text x=\"12\" y=\"" << TOP - 8 << "\">" << SvgChart::Escape(unit) << "</text>";
}

} // namespace

const char* SvgChart::Colour(size_t index) {
    // After eight entries the colours start again, so index 8 looks like index 0.
    return COLOURS[index % (sizeof COLOURS / sizeof COLOURS[0])];
}

std::string SvgChart::Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte does not harm UTF-8, as the bytes of its longer characters never equal
    // one of these four. Apostrophes pass unchanged, which is enough for the double-quoted
    // attributes written here.
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Keeps about three digits: 1234 becomes 1.23K and 12345 becomes 12.3K. Past the last unit the
// number simply grows longer.
std::string SvgChart::Short(double v) {
    if (!std::isfinite(v)) return "-";
    const char* units[] = {"", "K", "M", "B", "T", "q", "Q"};
    double a = std::fabs(v);
    int u = 0;
    while (a >= 1000 && u < 6) {
        a /= 1000;
        // The signed value is divided along with its magnitude: a chooses the unit and the
        // decimals, v is what gets printed.
        v /= 1000;
        ++u;
    }
    char buf[32];
    // Whole numbers below 1000 get no decimals, so 7 stays 7 while 7.5 becomes 7.50.
    if (u == 0 && a == std::floor(a))
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, a >= 100 ? "%.0f%s" : a >= 10 ? "%.1f%s" : "%.2f%s", v, units[u]);
    return buf;
}

std::string SvgChart::Bars(const std::string& title, const std::vector<std::string>& labels,
                           const std::vector<Series>& series, const std::string& unit) {
    std::ostringstream o;
    Frame(o, title);
    double top = 0;
    bool whole = true;
    for (const auto& s : series)
        for (double v : s.values)
            if (std::isfinite(v)) {
                top = std::max(top, v);
                // One fractional value in any series is enough to allow fractional ticks.
                whole = whole && v == std::floor(v);
            }
    const double step = whole ? std::max(1.0, NiceStep(top)) : NiceStep(top);
    // The top is raised to a full step, so the highest bar stays within the grid: 23 has a step of
    // 5 and gives 25. Without a value above 0 it becomes 1, which keeps the division below valid.
    top = top > 0 ? std::ceil(top / step) * step : 1;
    YAxis(o, top, unit, whole);
    const double plotW = WIDTH - LEFT - RIGHT, plotH = HEIGHT - TOP - BOTTOM;
    const double group = labels.empty() ? plotW : plotW / double(labels.size());
    // The bars of a label share 80 % of its width, with 10 % free on each side. Four labels and
    // two series give groups of 140 and bars of 56, the first starting at x = 78.
    const double bar = series.empty() ? 0 : group * 0.8 / double(series.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        double gx = LEFT + group * double(i);
        for (size_t s = 0; s < series.size(); ++s) {
            // A series may be shorter than the labels; its missing values are drawn as 0, and so
            // are negative or non-finite ones.
            double v = i < series[s].values.size() ? series[s].values[i] : 0;
            if (!std::isfinite(v) || v < 0) v = 0;
            double h = v / top * plotH;
            double x = gx + group * 0.1 + bar * double(s);
            o << "<rect x=\"" << Num(x) << "\" y=\"" << Num(TOP + plotH - h) << "\" width=\"" << Num(bar)
              << "\" height=\"" << Num(h) << "\" fill=\"" << Colour(s) << "\"><title>"
              << Escape(series[s].name) << " " << Escape(labels[i]) << ": " << Short(v) << "</title></rect>";
            if (v > 0)
                o << "<text x=\"" << Num(x + bar / 2) << "\" y=\"" << Num(TOP + plotH - h - 3)
                  << "\" text-anchor=\"middle\" font-size=\"10\">" << Short(v) << "</text>";
        }
        o << "<text x=\"" << Num(gx + group / 2) << "\" y=\"" << TOP + plotH + 16
          << "\" text-anchor=\"middle\">" << Escape(labels[i]) << "</text>";
    }
    std::vector<std::string> names;
    for (const auto& s : series)
        names.push_back(s.name);
    return Close(o, names);
}

std::string SvgChart::Lines(const std::string& title, const std::string& xUnit, const std::string& yUnit,
                            const std::vector<Line>& lines, bool logY) {
    std::ostringstream o;
    Frame(o, title);
    double xMax = 0, yMax = 0, yMinPos = 0;
    for (const auto& l : lines)
        for (auto [x, y] : l.points) {
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            xMax = std::max(xMax, x);
            yMax = std::max(yMax, y);
            // The smallest value above 0 sets the lowest decade of a log scale; 0 here means none
            // was found yet.
            if (y > 0) yMinPos = yMinPos == 0 ? y : std::min(yMinPos, y);
        }
    if (xMax <= 0) xMax = 1;
    const double plotW = WIDTH - LEFT - RIGHT, plotH = HEIGHT - TOP - BOTTOM;
    double lo = 0, hi = 0;
    if (logY) {
        lo = std::floor(std::log10(yMinPos > 0 ? yMinPos : 1));
        // At least one decade is shown, because the height is divided by hi - lo. Values from 3 to
        // 450 give the decades 0 to 3, that is 1 to 1000; data that is all 100 gives 2 to 3.
        hi = std::max(lo + 1, std::ceil(std::log10(yMax > 0 ? yMax : 10)));
        for (double e = lo; e <= hi; e += 1) {
            double y = TOP + plotH - (e - lo) / (hi - lo) * plotH;
            o << "<line x1=\"" << LEFT << "\" x2=\"" << WIDTH - RIGHT << "\" y1=\"" << Num(y) << "\" y2=\""
              << Num(y) << "\" stroke=\"#ddd\"/><text x=\"" << LEFT - 4 << "\" y=\"" << Num(y + 4)
              << "\" text-anchor=\"end\">" << Short(std::pow(10.0, e)) << "</text>";
        }
        o << "<text x=\"12\" y=\"" << TOP - 8 << "\">" << Escape(yUnit) << " (log)</text>";
    } else {
        // Raised to a full step as in Bars: 37 gives 40.
        hi = yMax > 0 ? std::ceil(yMax / NiceStep(yMax)) * NiceStep(yMax) : 1;
        YAxis(o, hi, yUnit);
    }
    // Turns a value into a height in the picture. In log mode y must be above 0, which the loop
    // over the points makes sure of.
    auto py = [&](double y) {
        if (logY) return TOP + plotH - (std::log10(y) - lo) / (hi - lo) * plotH;
        return TOP + plotH - y / hi * plotH;
    };
    // Unlike the y axis, the x axis ends at the largest value itself, so the last tick can stop
    // short of the right edge: for 37 it stands at 30.
    const double xStep = NiceStep(xMax);
    for (double x = 0; x <= xMax * 1.0001; x += xStep) {
        double px = LEFT + x / xMax * plotW;
        o << "<line x1=\"" << Num(px) << "\" x2=\"" << Num(px) << "\" y1=\"" << TOP + plotH << "\" y2=\""
          << TOP + plotH + 4 << "\" stroke=\"#333\"/><text x=\"" << Num(px) << "\" y=\"" << TOP + plotH + 16
          << "\" text-anchor=\"middle\">" << Short(x) << "</text>";
    }
    o << "<text x=\"" << WIDTH - RIGHT << "\" y=\"" << TOP + plotH + 30 << "\" text-anchor=\"end\">"
      << Escape(xUnit) << "</text>";
    for (size_t i = 0; i < lines.size(); ++i) {
        o << "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" << Colour(i) << "\" points=\"";
        for (auto [x, y] : lines[i].points) {
            // A skipped point leaves no gap, as the line joins the points on either side of it.
            if (!std::isfinite(x) || !std::isfinite(y) || (logY && y <= 0)) continue;
            o << Num(LEFT + x / xMax * plotW) << "," << Num(py(y)) << " ";
        }
        o << "\"><title>" << Escape(lines[i].name) << "</title></polyline>";
    }
    std::vector<std::string> names;
    for (const auto& l : lines)
        names.push_back(l.name);
    return Close(o, names);
}

} // namespace kw
