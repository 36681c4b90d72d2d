#include "LabelOutput.h"

#include "OutputTexts.h"
#include "ImageWriter.h"
#include "LabelFields.h"
#include "LabelFileQueue.h"
#include "LabelSettings.h"
#include "ProgramRunner.h"
#include "ShellServices.h"
#include "ReplacingFile.h"
#include "TextUtil.h"
#include "ZintTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bc {

namespace {

constexpr char kWriteFailedPrefix[] = "无法保存图片文件 ";
constexpr char kNotAnInteger[] = "” 不是有效的整数";
constexpr char kBadSizePrefix[] = "图片尺寸 ";
constexpr char kBadSizeMiddle[] = " 像素无效或过大，宽和高都必须在 1 到 ";
constexpr char kBadSizeBetween[] = " 像素之间，且总像素不超过 ";
constexpr char kFolderMissing[] = "文件夹不存在：";
constexpr char kFolderReadOnly[] = "文件夹不可写入：";
constexpr char kZintFailed[] = "zint 程序没有写出文件";
constexpr char kZintNotStarted[] = "zint 程序无法启动";
constexpr char kZintFolderFailed[] = "无法建立 zint 的临时文件夹：";
// What a silent zint program is said to have answered, inside the sentence
// that names it.
constexpr char kZintRefusedWithoutWord[] = "退出码 %1";

} // namespace

QString designFieldCaption(const QString& objectName)
{
    const LabelField* field = findLabelField(objectName);
    return field && field->caption ? u(field->caption) : objectName;
}

QString designFieldText(const LabelSettings& s, const QString& name)
{
    const LabelField* field = findLabelField(name);
    return field && field->hasText() ? fieldText(*field, s) : QString();
}

QString badNumberMessage(const QString& objectName, const QString& text)
{
    return designFieldCaption(objectName) + u("：“") + text + u(kNotAnInteger);
}

QString badSizeMessage(int width, int height)
{
    return u(kBadSizePrefix) + QString::number(width) + QStringLiteral(" × ") + QString::number(height)
           + u(kBadSizeMiddle) + QString::number(kMaxLabelSide) + u(kBadSizeBetween)
           + QString::number(kMaxLabelPixels);
}

QString writeFailedMessage(const QString& file, const QString& reason)
{
    return u(kWriteFailedPrefix) + QDir::toNativeSeparators(file) + QLatin1Char('\n') + reason;
}

ProgramRun DiskPictureWriter::runZint(const QString& program, const QStringList& arguments)
{
    return runProgram(program, arguments, zintOptions_);
}

bool DiskPictureWriter::writeRaster(const QImage& image, const QString& basePath, int picType, QString* error)
{
    return writeRasterImage(image, basePath, picType, error);
}

ProgramRun ShellPictureWriter::runZint(const QString& program, const QStringList& arguments)
{
    return shell_.runProgram(program, arguments);
}

LabelOutput::LabelOutput(Composer& composer, BatchRunState& state, QString programDir, LabelSink* printSink,
                         PictureWriter* pictures)
    : composer_(composer), state_(state), programDir_(std::move(programDir)), printSink_(printSink),
      pictures_(pictures ? pictures : &ownPictures_)
{
}

std::function<bool(const QImage&, const QString&, int, QString*)> LabelOutput::rasterWriter() const
{
    PictureWriter* pictures = pictures_;
    return [pictures](const QImage& image, const QString& basePath, int picType, QString* error) {
        return pictures->writeRaster(image, basePath, picType, error);
    };
}

LabelOutcome LabelOutput::produce(LabelSettings& settings, const LabelRequest& request)
{
    LabelOutcome out;
    if (!composeLabel(settings, request, out))
        return out;
    // zint would draw the vector symbol the label has no room for: such a
    // record gets no vector file, as data zint refuses gets none.
    const bool vector = isVectorPicType(settings.cb_pic_type);
    if (state_.save_files && !request.basePath.isEmpty() && !(vector && out.composed.noRoom)) {
        const bool written = vector ? writeVectorFile(settings, request, out) : writeRasterFile(settings, request, out);
        if (!written)
            return out;
    }
    placeForPrintOrSheet(request, out);
    return out;
}

// The composition and what a refused one says; false when there is no label.
bool LabelOutput::composeLabel(LabelSettings& settings, const LabelRequest& request, LabelOutcome& out)
{
    // The label last handed to the file queue may still be waiting to be
    // written, or the one last placed to be laid out: this one is painted
    // into a buffer the queue or the sink gave back.
    if (fileQueue_) {
        composer_.provideCanvas(fileQueue_->spare(composer_.label().size(), composer_.label().format()));
    } else if (printSink_) {
        QImage spare = printSink_->spareCanvas(composer_.label().size(), composer_.label().format());
        if (!spare.isNull())
            composer_.provideCanvas(std::move(spare));
    }
    // A label that is printed is made for the printer's dots; previews,
    // pictures and sheet pictures that are only saved as designed.
    const bool onPaper = request.print && printSink_;
    composer_.setTarget(onPaper ? printSink_->target() : LabelTarget::picture());
    out.composed = composer_.compose(settings, request.symbology, request.width, request.height,
                                     request.data, request.title);
    const ComposeResult& r = out.composed;
    switch (r.status) {
    case ComposeResult::Status::Ok:
        break;
    case ComposeResult::Status::NoSymbol:
        out.status = LabelOutcome::Status::NothingDrawn;
        return false;
    case ComposeResult::Status::BadNumber:
        out.status = LabelOutcome::Status::BadField;
        out.error = badNumberMessage(r.badField, designFieldText(settings, r.badField));
        return false;
    case ComposeResult::Status::BadSize:
        out.status = LabelOutcome::Status::BadField;
        out.error = badSizeMessage(request.width, request.height);
        return false;
    }
    return true;
}

// EPS, SVG and PCX come from the zint program; false when the record ends
// here with a failed write.
bool LabelOutput::writeVectorFile(const LabelSettings& settings, const LabelRequest& request, LabelOutcome& out)
{
    const ComposeResult& r = out.composed;
    const int picType = settings.cb_pic_type;
    const QString file = request.basePath + picTypeExtension(picType);
    // zint says little about why it wrote nothing; a folder that is
    // missing or closed to us is named here instead.
    const QFileInfo folder(QFileInfo(request.basePath).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        out.status = LabelOutcome::Status::WriteFailed;
        out.error = writeFailedMessage(file, (folder.isDir() ? u(kFolderReadOnly) : u(kFolderMissing))
                                                 + QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    // The picture reaches its folder through a hidden file beside the
    // target that takes the target's name only once it is whole (zint
    // exits with 0 even when its writes fail, leaving a short or empty
    // file), replacing a link of that name rather than writing through it.
    // zint itself writes in a folder of this pipeline's own: a program told
    // a path opens whatever the path names by then.
    const QString extension = picTypeExtension(picType);
    ReplacingFile replacing(file);
    if (!replacing.open()) {
        out.status = LabelOutcome::Status::WriteFailed;
        out.error = writeFailedMessage(file, replacing.errorString());
        return false;
    }
    if (!zintFolder_ || !zintFolder_->isValid())
        zintFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/barcode-zint-XXXXXX"));
    if (!zintFolder_->isValid()) {
        out.status = LabelOutcome::Status::WriteFailed;
        out.error = writeFailedMessage(file, u(kZintFolderFailed) + zintFolder_->errorString());
        return false;
    }
    const QString written = zintFolder_->filePath(QStringLiteral("label") + extension);
    QFile::remove(written);
    struct RemoveWritten {
        const QString& path;
        ~RemoveWritten() { QFile::remove(path); }
    } removeWritten{written};
    VectorExportEnvironment env;
    env.programDir = programDir_;
    env.launch = [this](const QString& program, const QStringList& arguments) {
        return pictures_->runZint(program, arguments);
    };
    const VectorExportOutcome exported =
        exportVector(r.vector, written.chopped(extension.size()), picType, state_.stop_run, env);
    if (exported.refused) {
        // zint refused the data: the record is refused as the
        // library's refusal of a raster label is (reported, and the
        // run goes on), only without a picture.
        out.zintRefusal = exported.run.output.isEmpty()
                              ? u(kZintRefusedWithoutWord).arg(exported.run.exitCode)
                              : exported.run.output;
        if (!out.composed.encodeFailed) {
            out.composed.encodeFailed = true;
            out.composed.libraryMessage = out.zintRefusal;
            out.composed.errorLine = zint_text::programRefused(out.zintRefusal);
        }
    } else if (!exported.started) {
        // A missing program has already raised the stop flag quietly;
        // a program that ran but wrote nothing is a failed write.
        state_.stop_run = true;
        if (!exported.program.isEmpty()) {
            out.status = LabelOutcome::Status::WriteFailed;
            QString reason = exported.run.started ? u(kZintFailed) : u(kZintNotStarted);
            if (!exported.run.output.isEmpty())
                reason += QLatin1Char('\n') + exported.run.output;
            out.error = writeFailedMessage(file, reason);
            return false;
        }
    } else {
        QString fault = vectorFileFault(written, picType);
        if (fault.isEmpty()) {
            QFile picture(written);
            const QByteArray bytes = picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
            if (bytes.isEmpty())
                fault = u(kZintFailed);
            else if (!replacing.write(bytes.constData(), size_t(bytes.size())))
                fault = replacing.errorString();
        }
        if (!fault.isEmpty() || !replacing.commit()) {
            out.status = LabelOutcome::Status::WriteFailed;
            out.error = writeFailedMessage(file, fault.isEmpty() ? replacing.errorString() : fault);
            return false;
        }
    }
    return true;
}

// A raster picture: to the file queue, or written before this returns.
bool LabelOutput::writeRasterFile(const LabelSettings& settings, const LabelRequest& request, LabelOutcome& out)
{
    const int picType = settings.cb_pic_type;
    const QString file = request.basePath + picTypeExtension(picType);
    QString reason;
    if (fileQueue_) {
        fileQueue_->submit(composer_.label(), request.basePath, picType, !out.composed.noRoom);
        out.queued = true;
    } else if (!pictures_->writeRaster(composer_.label(), request.basePath, picType, &reason)) {
        out.status = LabelOutcome::Status::WriteFailed;
        out.error = writeFailedMessage(file, reason);
        return false;
    }
    return true;
}

bool LabelOutput::placeForPrintOrSheet(const LabelRequest& request, LabelOutcome& out)
{
    // A label that is not printed goes onto the sheet only when it has a
    // name: the sheet step saves nothing without one, and a single preview
    // must not take a cell of the sheet the next job fills.
    const bool toSheet = !request.print && request.sheet && !request.basePath.isEmpty();
    // A label without room for a symbol that scans takes no place: the next
    // label takes its cell.
    if (out.composed.noRoom)
        return true;
    if (request.print || toSheet) {
        QString error;
        if (!printSink_) {
            out.status = LabelOutcome::Status::PrintFailed;
            out.error = u(output_text::kPrintingNotAvailable);
            return false;
        }
        if (!printSink_->place(composer_.label(), request.basePath, request.print, state_, &error)) {
            out.status = LabelOutcome::Status::PrintFailed;
            out.error = error;
            return false;
        }
    }
    return true;
}

} // namespace bc
