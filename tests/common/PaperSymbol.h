#pragma once
// What a label printed at a printer's dots must look like, worked out from
// libzint's own module rows and the code types' standard quiet zones, never
// from the composer: the tests of labels on paper compare what the composer
// drew with these. Header-only; the test target links zint::zint.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace bctest {

inline int dotsFor(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

inline double mmFor(int dots, int dpi)
{
    return dots * 25.4 / dpi;
}

// The narrowest module a thermal head prints reliably: 2 dots and 0.17 mm.
inline int minimumModuleDots(int dpi)
{
    return std::max(2, int(std::ceil(0.17 * dpi / 25.4 - 1e-9)));
}

// Quiet zones in modules, left and right of the symbol's dark extent, as
// libzint's standard ones for each symbology.
struct QuietZones {
    int left = 0;
    int right = 0;
};

inline QuietZones quietZonesFor(int zintSymbology, bool itf14Frame)
{
    switch (zintSymbology) {
    case BARCODE_CHANNEL: return {1, 2};
    case BARCODE_EANX:
    case BARCODE_ISBNX: return {11, 7};
    case BARCODE_UPCA: return {9, 9};
    case BARCODE_UPCE: return {9, 7};
    case BARCODE_PDF417: return {2, 2};
    // The frame holds its quiet zones inside; nothing is needed outside it.
    case BARCODE_ITF14: return itf14Frame ? QuietZones{0, 0} : QuietZones{10, 10};
    default: return {10, 10};   // CODE-128, GS1-128, EAN-14, CODE-39, CODE-93, CODABAR, 2 of 5
    }
}

// libzint's symbol for some data, one character a module ('1' dark), its
// rows as the library encodes them, and the row a scanner crosses as the
// library draws it (ITF-14's frame and its inner quiet zones included),
// cut to its dark extent.
struct ZintSymbol {
    bool ok = false;
    int width = 0;                     // modules of the bars alone
    std::vector<std::string> rows;     // encoded rows, `width` characters each
    std::string crossing;              // drawn row through the bars, first to last dark module
    std::vector<int> longBars;         // EAN/UPC: indexes of the dark runs of `crossing` drawn long
};

inline ZintSymbol zintSymbol(int symbology, const QByteArray& data, int outputOptions = 0)
{
    ZintSymbol out;
    zint_symbol* zs = ZBarcode_Create();
    zs->symbology = symbology;
    zs->show_hrt = 1;    // EAN/UPC guard bars are drawn long only with the text
    zs->scale = 0.5f;    // one pixel a module
    zs->output_options |= outputOptions;
    if (ZBarcode_Encode_and_Buffer(zs, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0)
        < ZINT_ERROR) {
        out.ok = true;
        out.width = zs->width;
        for (int r = 0; r < zs->rows; ++r) {
            std::string row;
            for (int x = 0; x < zs->width; ++x)
                row += ((zs->encoded_data[r][x >> 3] >> (x & 7)) & 1) ? '1' : '0';
            out.rows.push_back(row);
        }
        const int w = zs->bitmap_width;
        auto dark = [&](int x, int y) { return zs->bitmap[(size_t(y) * w + x) * 3] < 128; };
        // The first row holds no text in any symbology here (below ITF-14's
        // top bearer); PDF417's crossing is its first row.
        const int y = zs->symbology == BARCODE_ITF14 ? zs->border_width + 2 : 0;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (dark(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        for (int x = first; first >= 0 && x <= last; ++x)
            out.crossing += dark(x, y) ? '1' : '0';
        // Long bars: dark runs whose column stays dark further down than the
        // shortest bar's.
        std::vector<int> length;
        int shortest = zs->bitmap_height + 1, run = -1;
        for (int x = first; first >= 0 && x <= last; ++x) {
            if (!dark(x, y))
                continue;
            if (x == first || !dark(x - 1, y)) {
                ++run;
                int len = y;
                while (len < zs->bitmap_height && dark(x, len))
                    ++len;
                length.push_back(len);
                shortest = std::min(shortest, len);
            }
        }
        for (size_t i = 0; i < length.size(); ++i)
            if (length[i] > shortest)
                out.longBars.push_back(int(i));
    }
    ZBarcode_Delete(zs);
    return out;
}

// The module rows `zint --dump` prints for the data, as '1'/'0' strings cut
// to `width` modules (the program prints each row as hex, most significant
// bit first).
inline std::vector<std::string> zintDump(int symbology, const QByteArray& data, int width)
{
    QProcess p;
    p.start(QStringLiteral("zint"), {QStringLiteral("-b"), QString::number(symbology), QStringLiteral("--dump"),
                                     QStringLiteral("-d"), QString::fromLatin1(data)});
    p.waitForFinished(30000);
    std::vector<std::string> rows;
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        std::string bits;
        for (QChar c : line) {
            bool ok = false;
            const int v = QString(c).toInt(&ok, 16);
            if (!ok)
                continue;
            for (int b = 3; b >= 0; --b)
                bits += ((v >> b) & 1) ? '1' : '0';
        }
        rows.push_back(bits.substr(0, size_t(width)));
    }
    return rows;
}

// Runs of one pixel row, starting with a dark run.
inline bool isDark(QRgb p)
{
    return qGray(p) < 128;
}

struct RowRuns {
    int first = -1;             // first dark column; -1: the row is blank
    int last = -1;              // last dark column
    std::vector<int> runs;      // dark, light, dark, ... between first and last
};

inline RowRuns rowRuns(const QImage& img, int y)
{
    RowRuns r;
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
        if (isDark(line[x])) {
            if (r.first < 0)
                r.first = x;
            r.last = x;
        }
    for (int x = r.first; r.first >= 0 && x <= r.last;) {
        const bool d = isDark(line[x]);
        int end = x;
        while (end <= r.last && isDark(line[end]) == d)
            ++end;
        r.runs.push_back(end - x);
        x = end;
    }
    return r;
}

inline std::vector<int> modulesToRuns(const std::string& modules)
{
    std::vector<int> runs;
    for (size_t i = 0; i < modules.size();) {
        size_t end = i;
        while (end < modules.size() && modules[end] == modules[i])
            ++end;
        runs.push_back(int(end - i));
        i = end;
    }
    return runs;
}

inline bool runsMatch(const RowRuns& row, const std::vector<int>& reference, int k)
{
    if (row.runs.size() != reference.size())
        return false;
    for (size_t i = 0; i < reference.size(); ++i)
        if (row.runs[i] != reference[i] * k)
            return false;
    return true;
}

inline std::string runsText(const std::vector<int>& runs)
{
    std::string s;
    for (int r : runs)
        s += std::to_string(r) + ' ';
    return s;
}

// Where a symbol `modules` wide goes across a label at `k` dots a module:
// its bars between the label's margins, its quiet zones inside the label
// (the margins count towards them), centred between the margins unless a
// quiet zone needs it moved. It fits when some column does all that.
struct Placement {
    bool fits = false;
    int barsX = 0;   // the first bar's column, when it fits
};

inline Placement placeAcross(int modules, int k, QuietZones qz, int labelWidth, int leftMargin, int rightMargin)
{
    const int bars = modules * k;
    const int lowest = std::max(leftMargin, qz.left * k);
    const int highest = std::min(labelWidth - rightMargin, labelWidth - qz.right * k) - bars;
    Placement p;
    p.fits = lowest <= highest;
    const int centred = leftMargin + (labelWidth - leftMargin - rightMargin - bars) / 2;
    p.barsX = std::clamp(centred, lowest, std::max(lowest, highest));
    return p;
}

// The largest module that fits; 0 when not even one dot does.
inline int largestModule(int modules, QuietZones qz, int labelWidth, int leftMargin, int rightMargin)
{
    int best = 0;
    for (int k = 1; modules * k <= labelWidth; ++k)
        if (placeAcross(modules, k, qz, labelWidth, leftMargin, rightMargin).fits)
            best = k;
    return best;
}

// The narrowest label, in dots, that holds the symbol at `k` dots a module.
inline int narrowestLabel(int modules, int k, QuietZones qz, int leftMargin, int rightMargin)
{
    for (int w = modules * k;; ++w)
        if (placeAcross(modules, k, qz, w, leftMargin, rightMargin).fits)
            return w;
}

// A module row cut to its dark extent: libzint counts a trailing gap in
// some symbologies' width (CODABAR's last inter-character space), which is
// quiet zone on the label.
inline std::string darkExtent(const std::string& modules)
{
    const size_t first = modules.find('1');
    if (first == std::string::npos)
        return {};
    return modules.substr(first, modules.rfind('1') - first + 1);
}

// Every number a message names.
inline std::vector<double> numbersIn(const QString& text)
{
    std::vector<double> out;
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)?"));
    auto it = number.globalMatch(text);
    while (it.hasNext())
        out.push_back(it.next().captured().toDouble());
    return out;
}

// Pixels neither pure white nor pure black.
inline int greyPixels(const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x] & 0xFFFFFF;
            if (p != 0xFFFFFF && p != 0)
                ++n;
        }
    }
    return n;
}

} // namespace bctest
