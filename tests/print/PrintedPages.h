#pragma once
// Reading printed documents back: page sizes from pdfinfo, rasters from
// pdftoppm at a printer's resolution, and the labels on them. Header-only;
// the tests link barcode_render and ZXing.

#include "Composer.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRectF>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>

namespace printtest {

// Runs a program with an argument vector; its standard output, or nothing
// when it failed. `errorOut` receives its standard error.
inline bool runTool(const QString& program, const QStringList& arguments, QString* out = nullptr,
                    QString* errorOut = nullptr, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (errorOut)
        *errorOut = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every job a spooler holds for a queue, whatever its state (a job of a
// stopped queue waits there unprinted); -1 when it cannot be asked.
inline int jobsListedOn(const QString& socket, const QString& queue)
{
    QString out;
    if (!runTool(QStringLiteral("lpstat"),
                 {QStringLiteral("-h"), socket, QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue},
                 &out))
        return -1;
    return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// A page's size in millimetres (the first page's by default), as pdfinfo
// reports it.
inline QSizeF pageSizeMm(const QString& pdf, int page = 1)
{
    QString out;
    const QString n = QString::number(page);
    if (!runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf}, &out))
        return {};
    static const QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).toInt() == page)
            return QSizeF(m.captured(2).toDouble() * 25.4 / 72.0, m.captured(3).toDouble() * 25.4 / 72.0);
    }
    return {};
}

// The number of pages, as pdfinfo reports it; 0 when it cannot read the file.
inline int pageCount(const QString& pdf)
{
    QString out;
    if (!runTool(QStringLiteral("pdfinfo"), {pdf}, &out))
        return 0;
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The images embedded in the PDF, one line each as pdfimages -list gives
// them (without its header).
inline QStringList embeddedImages(const QString& pdf)
{
    QString out;
    if (!runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &out))
        return {};
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

// A page rendered at `dpiX` across and `dpiY` down as the printer would put
// it on paper, without smoothing.
inline QImage rasterise(const QString& pdf, int dpiX, int dpiY, int page)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-rx"), QString::number(dpiX), QStringLiteral("-ry"), QString::number(dpiY),
                  QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                  QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                  QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base}))
        return {};
    // A 600-dpi sheet is larger than Qt's default limit for reading images.
    QImageReader reader(base + QStringLiteral(".png"));
    reader.setAllocationLimit(1024);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// A page (the first by default) rendered at `dpi` as the printer would put
// it on paper, without smoothing.
inline QImage rasterise(const QString& pdf, int dpi, int page = 1)
{
    return rasterise(pdf, dpi, dpi, page);
}

// The /MediaBox of every page, in points, as written in the file (the
// program writes its page dictionaries uncompressed).
inline QList<QRectF> mediaBoxes(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s*\\]"));
    QList<QRectF> boxes;
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        boxes << QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return boxes;
}

// The smallest rectangle holding every pixel darker than mid grey in `area`.
inline QRect darkBox(const QImage& image, QRect area)
{
    area &= image.rect();
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// True when every pixel of `area` is white.
inline bool blank(const QImage& image, QRect area)
{
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

// A label of the program's default design.
inline QImage composedLabel(int symbology, const QString& data, QSize size)
{
    bc::Composer composer;
    bc::LabelSettings settings;
    const bc::ComposeResult r = composer.compose(settings, symbology, size.width(), size.height(), data, QString());
    if (!r.ok() || r.encodeFailed)
        return {};
    return composer.label();
}

// A white label with a black frame two pixels wide: its corners show
// exactly where it landed.
inline QImage framedLabel(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::black);
    for (int y = 2; y < size.height() - 2; ++y) {
        for (int x = 2; x < size.width() - 2; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    }
    return image;
}

// Whether the test spooler holding the jobs folder `folder` (DIR/jobs/QUEUE,
// scripts/cups-test-server) has a job of that queue still to print: one
// pending or being printed on a queue that is not stopped. False when
// the folder is no such spooler's.
inline bool spoolerStillPrinting(const QString& folder)
{
    QDir jobs(folder);
    const QString queue = jobs.dirName();
    if (!jobs.cdUp() || !jobs.cdUp())
        return false;
    const QString socket = jobs.filePath(QStringLiteral("cups.sock"));
    if (!QFileInfo::exists(socket))
        return false;
    QString open, state;
    if (!runTool(QStringLiteral("lpstat"),
                 {QStringLiteral("-h"), socket, QStringLiteral("-W"), QStringLiteral("not-completed"),
                  QStringLiteral("-o"), queue},
                 &open))
        return false;
    if (open.trimmed().isEmpty())
        return false;
    // Jobs held by a stopped queue wait there for good.
    runTool(QStringLiteral("lpstat"), {QStringLiteral("-h"), socket, QStringLiteral("-p"), queue}, &state);
    return !state.contains(QStringLiteral("disabled"));
}

// Waits for a folder to hold at least `count` files matching `pattern`, and
// then, for a queue of the test spooler, until it has printed every job it
// was given, so that a file too many is there to be seen; the files found,
// sorted.
inline QStringList waitForFiles(const QString& folder, const QString& pattern, int count, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QStringList found;
    while (clock.elapsed() < timeoutMs) {
        found = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
        if (found.size() >= count)
            break;
        QThread::msleep(50);
    }
    while (clock.elapsed() < timeoutMs && spoolerStillPrinting(folder))
        QThread::msleep(20);
    found = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    for (QString& f : found)
        f = QDir(folder).filePath(f);
    return found;
}

} // namespace printtest
