#include "TextFile.h"

#include "ReaderMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace bc {

namespace {

// A 100 MB data file of short lines already takes several hundred MB as a
// list of lines; beyond this the machine is more likely to run out of memory
// than to finish.
constexpr qint64 kMaxTextFileBytes = 512LL * 1024 * 1024;

// The file is decoded slice by slice into lines, so that the whole text is
// never held twice (bytes and one long string) besides the lines.
constexpr qsizetype kSliceBytes = 4 * 1024 * 1024;

enum class Encoding { Utf8, Utf16LE, Utf16BE, Gb18030 };

struct Detected {
    Encoding encoding;
    qsizetype bomLength;
};

Detected detect(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, 2};
    return {bytes.isValidUtf8() ? Encoding::Utf8 : Encoding::Gb18030, 0};
}

QStringDecoder decoderFor(Encoding encoding)
{
    // The mark itself is cut off before decoding; a second one right after it
    // is text and stays.
    constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom;
    switch (encoding) {
    case Encoding::Utf8: return QStringDecoder(QStringConverter::Utf8, keepBom);
    case Encoding::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE, keepBom);
    case Encoding::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE, keepBom);
    case Encoding::Gb18030: break;
    }
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb;
    // A Qt built without ICU has no GB18030; the text then shows replacement
    // characters instead of failing.
    return QStringDecoder(QStringConverter::Utf8, keepBom);
}

// Collects lines from text that arrives in pieces; a CR at the end of one
// piece and an LF at the start of the next are one line break.
class LineSplitter {
public:
    explicit LineSplitter(QStringList* lines) : lines_(lines) {}

    void feed(QStringView text)
    {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype start = 0;
        if (pendingCr_ && n > 0) {
            if (p[0] == u'\n')
                start = 1;
            pendingCr_ = false;
        }
        for (qsizetype i = start; i < n; ++i) {
            const char16_t c = p[i];
            if (c != u'\r' && c != u'\n')
                continue;
            if (partial_.isEmpty()) {
                lines_->append(text.mid(start, i - start).toString());
            } else {
                partial_.append(text.mid(start, i - start));
                lines_->append(partial_);
                partial_.clear();
            }
            if (c == u'\r') {
                if (i + 1 < n) {
                    if (p[i + 1] == u'\n')
                        ++i;
                } else {
                    pendingCr_ = true;
                }
            }
            start = i + 1;
        }
        if (start < n)
            partial_.append(text.mid(start));
    }

    // A break at the very end adds no line; text after the last break does.
    void finish()
    {
        if (!partial_.isEmpty())
            lines_->append(partial_);
        partial_.clear();
        pendingCr_ = false;
    }

private:
    QStringList* lines_;
    QString partial_;
    bool pendingCr_ = false;
};

void decodeInto(QByteArrayView bytes, LineSplitter* splitter)
{
    const Detected d = detect(bytes);
    QStringDecoder decoder = decoderFor(d.encoding);
    for (qsizetype at = d.bomLength; at < bytes.size(); at += kSliceBytes) {
        const QString piece = decoder.decode(bytes.sliced(at, std::min(kSliceBytes, bytes.size() - at)));
        splitter->feed(piece);
    }
    // Bytes of an incomplete character at the very end.
    splitter->feed(QString(decoder.decode(QByteArrayView())));
    splitter->finish();
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    const Detected d = detect(bytes);
    QStringDecoder decoder = decoderFor(d.encoding);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(d.bomLength));
    text += decoder.decode(QByteArrayView());
    return text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    LineSplitter splitter(&lines);
    splitter.feed(text);
    splitter.finish();
    return lines;
}

bool readTextLines(const QString& path, QStringList* lines, QString* error)
{
    lines->clear();
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(reader_text::textFileMissing(path));
    if (info.isDir())
        return fail(reader_text::textFileUnreadable(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reader_text::textFileUnreadable(path));
    const QString limit = reader_text::sizeLimitText(kMaxTextFileBytes);
    if (file.size() > kMaxTextFileBytes)
        return fail(reader_text::textFileTooLarge(path, limit));

    // Read to the end in blocks rather than trusting the size: a device or a
    // growing file reports a size that is not what comes.
    QByteArray bytes;
    bytes.reserve(file.size() + 1024 * 1024);
    constexpr qint64 kBlock = 1024 * 1024;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + kBlock);
        const qint64 got = file.read(bytes.data() + at, kBlock);
        if (got < 0)
            return fail(reader_text::textFileUnreadable(path));
        bytes.resize(at + got);
        if (got == 0)
            break;
        if (bytes.size() > kMaxTextFileBytes)
            return fail(reader_text::textFileTooLarge(path, limit));
    }
    file.close();

    LineSplitter splitter(lines);
    decodeInto(bytes, &splitter);
    return true;
}

} // namespace bc
