// Text in a host without a Qt application: the library makes the QGuiApplication on the main
// thread, never on whichever thread happens to draw text first. Its own program, so that no other
// test has made an application before.

#include "CQtImageImp.h"
#include "VexaImageProcessing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <thread>

namespace {

// Draws a word on a transparent picture on a thread of its own; true when pixels were drawn.
bool DrawTextOnAnotherThread()
{
    bool drawn = false;
    std::thread([&] {
        CQtImageImp canvas;
        FontInfo font{};
        const char16_t face[] = u"Sans Serif";
        std::copy(std::begin(face), std::end(face), font.faceName);
        font.size = 20;
        font.color = 0xFF000000u;
        font.alpha = 255;
        if (!canvas.Create(120, 40, kPixelFormatARGB32) || !canvas.DrawText(u"Text", font, 2, 2, false))
            return;
        const QImage &picture = canvas.Picture();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn = drawn || qAlpha(picture.pixel(x, y)) > 0;
    }).join();
    return drawn;
}

} // namespace

TEST(TextPlatform, TheApplicationIsMadeOnTheMainThreadOnly)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(DrawTextOnAnotherThread());
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "made on the thread that drew";

    EditHandle *handle = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(QCoreApplication::instance()->thread(), QThread::currentThread());
    EXPECT_TRUE(DrawTextOnAnotherThread());
    VexaDeinitImageProcessing(handle);
}
