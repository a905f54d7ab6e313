#pragma once
// An editing context without a window for the editing tests, with its notifications recorded,
// and pictures whose every pixel tells where it came from.

#include "CQtImageImp.h"
#include "EditHandle.h"
#include "PictureFixtures.h"
#include "TextCommands.h"
#include "VexaImageProcessing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

using Notification = std::pair<int32_t, int64_t>;

// Pixel (x, y) of a marked picture holds x and y (up to 4095 each), opaque.
constexpr QRgb Mark(int x, int y)
{
    return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);
}

inline QImage MarkedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, Mark(x, y));
    return image;
}

class EditContext {
public:
    EditContext() : handle(VexaInitImageProcessing(&EditContext::Record, this, nullptr, nullptr)) {}
    ~EditContext() { VexaDeinitImageProcessing(handle); }
    EditContext(const EditContext &) = delete;
    EditContext &operator=(const EditContext &) = delete;

    CImageDocument &Document() { return *handle->document; }
    CVexaView &View() { return *handle->view; }

    // The picture as shown (turned), or a null image.
    QImage Shown()
    {
        const auto *shown = dynamic_cast<CQtImageImp *>(Document().Shown());
        return shown ? shown->Picture() : QImage();
    }
    QSize OutputSize()
    {
        int width = 0, height = 0;
        VexaGetImageSize(&width, &height, handle);
        return QSize(width, height);
    }
    // Writes a marked picture of that size as PNG into the context's folder and loads it.
    void LoadMarked(int width, int height)
    {
        const QString path = folder.filePath(QStringLiteral("marked.png"));
        ASSERT_TRUE(MarkedPicture(width, height).save(path));
        ASSERT_TRUE(VexaLoadImage(U16(path).c_str(), handle));
    }
    // Adds a text through its command, its top-left corner at a shown-picture point.
    int AddText(const std::u16string &caption, QPointF at, FontInfo font = DefaultFontInfo())
    {
        CTextLayer layer;
        layer.caption = caption;
        layer.font = font;
        auto command = std::make_unique<CAddTextCommand>(Document());
        command->ExecuteNew(layer, at);
        View().Push(std::move(command));
        return Document().Texts().Layers().back().id;
    }
    std::vector<int> TextIds()
    {
        std::vector<int> ids;
        for (const CTextLayer &layer : Document().Texts().Layers())
            ids.push_back(layer.id);
        return ids;
    }

    EditHandle *handle;
    std::vector<Notification> notifications;
    // Called during each notification, before it is recorded.
    std::function<void(int32_t code, int64_t value)> onNotify;
    QTemporaryDir folder;

private:
    static void Record(int32_t code, int64_t value, void *user)
    {
        auto *context = static_cast<EditContext *>(user);
        if (context->onNotify)
            context->onNotify(code, value);
        context->notifications.emplace_back(code, value);
    }
};
