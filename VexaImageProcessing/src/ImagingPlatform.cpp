#include "ImagingPlatform.h"

#include "ImageLog.h"

#include <QGuiApplication>
#include <QImageReader>

#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// The application object lives for the rest of the process; Qt keeps pointers to argc and argv,
// so they are static too.
void MakeOffscreenApplication()
{
    static int argc = 3;
    static char name[] = "VexaImageProcessing";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, platformOption, platform, nullptr};
    new QGuiApplication(argc, argv);
}

void LogOnce(const char *reason)
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        ImageLog("no text: %s", reason);
}

} // namespace

void StartImagingPlatform()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // The decoders Qt runs refuse what the library refuses; a limit switched off stays off.
        if (QImageReader::allocationLimit() != 0)
            QImageReader::setAllocationLimit(int(kMaxPictureBytes >> 20));
    });
}

bool OnMainThread()
{
    return ::gettid() == ::getpid();
}

bool StartTextPlatform()
{
    StartImagingPlatform();
    static std::mutex making;
    {
        std::lock_guard lock(making);
        if (!QCoreApplication::instance() && OnMainThread())
            MakeOffscreenApplication();
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    LogOnce(QCoreApplication::instance()
                ? "the host's Qt application has no GUI"
                : "no Qt GUI application: call VexaInitImageProcessing on the main thread first");
    return false;
}

bool PictureSizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width * height * 4 <= kMaxPictureBytes;
}
