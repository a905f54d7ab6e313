// The exports of the editing context. Each runs its body under one guard, so that no exception
// crosses the C interface: a failure is the export's zero result and a log line.

#include "CQtImageImp.h"
#include "CVexaImage.h"
#include "EditHandle.h"
#include "ExportGuard.h"
#include "FontList.h"
#include "ImageLog.h"
#include "ImagingPlatform.h"
#include "VexaImageProcessing.h"
#include "XMLDocument.h"
#include "view/CQtView.h"

#include <algorithm>
#include <new>

namespace {

// A null pointer becomes an empty string, since std::u16string cannot be built from null.
std::u16string Text(const char16_t *text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

VEXA_IMAGE_API EditHandle *VexaInitImageProcessing(NotifyCallback notify, void *userData,
                                                   void *parent, VexaLogCallback log)
{
    // Set before the guard, so a failure inside it already reaches the caller's log.
    SetImageLogSink(log);
    return Guarded<EditHandle *>(nullptr, [&] {
        StartImagingPlatform();
        // Made here on the main thread, the application serves text on every thread later.
        if (OnMainThread())
            StartTextPlatform();
        // The handle owns the notifier, view and document. The view is made first, the document is
        // given the view, and only then is the view given the document, so each knows the other.
        // If anything throws, the unique_ptr frees the partial handle and the result is null.
        auto handle = std::make_unique<EditHandle>();
        handle->notifier = CNotifier{notify, userData};
        handle->view = std::make_unique<CQtView>(handle->notifier, parent);
        handle->document = std::make_unique<CImageDocument>(handle->view.get());
        handle->view->SetDocument(handle->document.get());
        return handle.release();
    });
}

VEXA_IMAGE_API void VexaDeinitImageProcessing(EditHandle *handle)
{
    if (!handle)
        return;
    Guarded([&] {
        // The document, built on the view, is destroyed first, while the view still exists. The
        // handle itself is deleted outside the guard, so it is freed even when teardown throws.
        handle->document.reset();
        handle->view.reset();
    });
    delete handle;
}

VEXA_IMAGE_API int32_t VexaLoadImage(const char16_t *path, EditHandle *handle)
{
    if (!handle)
        return 0;
    // As in the other exports, a null handle or an exception gives 0.
    return Guarded(0, [&] { return int32_t(handle->document->LoadImage(Text(path))); });
}

VEXA_IMAGE_API int32_t VexaCreateImage(int32_t width, int32_t height, uint32_t argb,
                                       EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->document->CreateImage(width, height, argb)); });
}

VEXA_IMAGE_API int32_t VexaLoadFromXML(const char16_t *scriptPath, EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] {
        CImageDocument &document = *handle->document;
        document.Reset();
        // A scriptPath still set after Reset, for example by VexaSetOutSettings, is kept. Only an
        // empty one takes the path read here, and a later save from stored settings writes the
        // script there. The result is whether a source picture came out of the script.
        if (document.scriptPath.empty())
            document.scriptPath = Text(scriptPath);
        CXMLDocument(document).Read(Text(scriptPath));
        // Filters are applied once the whole script is read, then Changed is called once.
        document.ApplyFilters();
        document.Changed();
        return int32_t(document.HasSource());
    });
}

VEXA_IMAGE_API int32_t VexaSaveImage(const char16_t *path, int32_t outType, EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] {
        CImageDocument &document = *handle->document;
        // An explicit path saves the picture alone; the script is written only on the
        // stored-settings route below.
        if (path)
            return int32_t(document.SavePicture(path, outType));
        // Without a path, the stored output path is needed; VexaSetOutSettings sets it.
        if (document.outputPath.empty())
            return 0;
        // Neither file may take the place of the picture being edited; nothing is written then.
        if (document.WouldReplaceSource(QString::fromStdU16String(document.scriptPath)) ||
            document.WouldReplaceSource(CQtImageImp::SavedFilePath(document.outputPath.c_str(), document.outputType)))
            return 0;
        // The script goes first, so that a failed picture still leaves it.
        if (!document.scriptPath.empty())
            CXMLDocument(document).Write(document.scriptPath);
        // The result reports the picture save only.
        return int32_t(document.SavePicture(document.outputPath, document.outputType));
    });
}

VEXA_IMAGE_API void VexaSetOutSettings(const char16_t *outPath, const char16_t *scriptPath,
                                       int32_t outType, EditHandle *handle)
{
    if (!handle)
        return;
    Guarded([&] {
        CImageDocument &document = *handle->document;
        // Null paths and an outType of -1 leave those settings as they were, so one setting can be
        // changed alone.
        if (outPath)
            document.outputPath = outPath;
        if (scriptPath)
            document.scriptPath = scriptPath;
        if (outType != -1)
            document.outputType = outType;
    });
}

VEXA_IMAGE_API int32_t VexaGetImageSize(int32_t *width, int32_t *height, EditHandle *handle)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!handle)
        return 0;
    // The sizes are those of the document's output image; the outputs stay zero without one.
    CVexaImageImp *output = handle->document->Output();
    if (!output)
        return 0;
    return int32_t(output->GetSize(width, height));
}

VEXA_IMAGE_API int32_t VexaCanRestoreCrop(EditHandle *handle)
{
    // Non-zero when the document's crop is not judged to be the whole picture within kTolerance.
    constexpr double kTolerance = 0.00001;
    return handle && !IsWholePicture(handle->document->Crop(), kTolerance);
}

VEXA_IMAGE_API int32_t VexaCanRestoreRotate(EditHandle *handle)
{
    // Any flip flag or a non-zero rotation makes the orientation restorable.
    return handle && (handle->document->FlipFlags() != 0 || handle->document->Rotation() != 0);
}

VEXA_IMAGE_API int32_t VexaCanRestoreEffect(EditHandle *handle)
{
    // Restorable while any filter is recorded.
    return handle && !handle->document->Filters().Empty();
}

VEXA_IMAGE_API int32_t VexaResizeImageCanvas(int32_t width, int32_t height, EditHandle *handle)
{
    if (!handle)
        return 0;
    // The canvas resize goes through the view, as do zoom, undo and redo below.
    return Guarded(0, [&] { return int32_t(handle->view->ResizeCanvas(width, height)); });
}

VEXA_IMAGE_API double VexaScaleImage(double zoom, EditHandle *handle)
{
    if (!handle)
        return 0.0;
    // The zoom results are doubles: 0.0 when the handle is null or the call throws.
    return Guarded(0.0, [&] { return handle->view->SetZoom(zoom); });
}

VEXA_IMAGE_API double VexaAutoSizeImage(EditHandle *handle)
{
    if (!handle)
        return 0.0;
    return Guarded(0.0, [&] { return handle->view->AutoZoom(); });
}

VEXA_IMAGE_API int32_t VexaUndo(EditHandle *handle)
{
    if (!handle)
        return 0;
    // Undo and redo are asked of the view; this export does not touch a command history itself.
    return Guarded(0, [&] { return int32_t(handle->view->Undo()); });
}

VEXA_IMAGE_API int32_t VexaRedo(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->Redo()); });
}

VEXA_IMAGE_API int32_t VexaBeginCrop(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->BeginCrop()); });
}

VEXA_IMAGE_API int32_t VexaEndCrop(int32_t commit, EditHandle *handle)
{
    if (!handle)
        return 0;
    // Any non-zero commit is passed as true.
    return Guarded(0, [&] { return int32_t(handle->view->EndCrop(commit != 0)); });
}

VEXA_IMAGE_API int32_t VexaRestoreCrop(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->RestoreCrop()); });
}

VEXA_IMAGE_API void VexaSetCrop(VexaRect rect, VexaRect *outRect, EditHandle *handle)
{
    if (outRect)
        *outRect = VexaRect{};
    if (!handle)
        return;
    Guarded([&] {
        CVexaView &view = *handle->view;
        // What the rectangle does depends on the view's mode. In crop mode it sets the crop
        // selection, which reports back through outRect. With no mode it sets the document's crop
        // directly, and outRect gets the previous crop. In any other mode nothing changes and
        // outRect stays zeroed.
        if (view.Mode() == CVexaView::kModeCrop) {
            view.SetCropSelection(rect, outRect);
        } else if (view.Mode() == CVexaView::kModeNone) {
            const VexaRect previous = handle->document->SetCrop(rect, true);
            if (outRect)
                *outRect = previous;
        }
    });
}

VEXA_IMAGE_API void VexaFlipImage(int32_t flags, EditHandle *handle)
{
    // Flip, rotate and restore return nothing, so a null handle or an exception is silent apart
    // from the guard's log line.
    if (handle)
        Guarded([&] { handle->view->Flip(flags); });
}

VEXA_IMAGE_API void VexaRotateImage(int32_t turns, EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->Rotate(turns); });
}

VEXA_IMAGE_API void VexaRestoreRotate(EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->RestoreRotate(); });
}

VEXA_IMAGE_API int32_t VexaBeginText(FontInfo font, EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->BeginText(font)); });
}

VEXA_IMAGE_API int32_t VexaNewText(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->NewText()); });
}

VEXA_IMAGE_API int32_t VexaEndNewText(int32_t flag, EditHandle *handle)
{
    (void)flag;
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->EndNewText()); });
}

VEXA_IMAGE_API int32_t VexaEndText(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->EndText()); });
}

VEXA_IMAGE_API void VexaSetFont(FontInfo font, int32_t changeFlags, EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->SetFont(font, changeFlags); });
}

VEXA_IMAGE_API void VexaDeleteText(int32_t textId, EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->DeleteText(textId); });
}

VEXA_IMAGE_API void VexaDeleteSelText(EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->DeleteSelText(); });
}

VEXA_IMAGE_API int32_t VexaGetFontCount(void)
{
    // Needs no handle; the count is of installed fonts.
    return Guarded(0, [] { return int32_t(InstalledFontCount()); });
}

VEXA_IMAGE_API char16_t *VexaGetFontName(int32_t index, char16_t buffer[32])
{
    if (!buffer)
        return nullptr;
    return Guarded<char16_t *>(nullptr, [&]() -> char16_t * {
        std::u16string name;
        if (!InstalledFontName(index, &name))
            return nullptr;
        // buffer holds 32 units, so a name is cut to 31 and terminated: a 40-unit name keeps its
        // first 31, with the zero at index 31. An index that InstalledFontName rejects gives null.
        const size_t length = std::min<size_t>(name.size(), 31);
        std::copy_n(name.begin(), length, buffer);
        buffer[length] = u'\0';
        return buffer;
    });
}

VEXA_IMAGE_API void VexaBeginEffect(EditHandle *handle)
{
    // The effect exports pass straight to the view; values and count reach ExecuteEffect
    // untouched.
    if (handle)
        Guarded([&] { handle->view->BeginEffect(); });
}

VEXA_IMAGE_API void VexaExcuteEffect(int32_t effectId, const int32_t *values, int32_t count,
                                     EditHandle *handle)
{
    if (handle)
        Guarded([&] { handle->view->ExecuteEffect(effectId, values, count); });
}

VEXA_IMAGE_API void VexaEndEffect(int32_t commit, EditHandle *handle)
{
    // As with EndCrop, any non-zero commit is passed as true.
    if (handle)
        Guarded([&] { handle->view->EndEffect(commit != 0); });
}

VEXA_IMAGE_API int32_t VexaRestoreEffect(EditHandle *handle)
{
    if (!handle)
        return 0;
    return Guarded(0, [&] { return int32_t(handle->view->RestoreEffect()); });
}
