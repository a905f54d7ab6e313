#pragma once
// The image document: one picture (a loaded file or a filled canvas) with its edit state, and
// the pipeline that composes them into the picture that is shown and saved.

#include "CVexaImage.h"
#include "TextLayer.h"
#include "VexaEffect.h"

#include <QPointF>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQtImageImp;
class CVexaView;

// The effects applied to the source, in order. Keys come from a running count that only grows,
// so a key is never reused while the document lives.
class CFilterList {
public:
    struct Node {
        EffectParams record;
        int key;
    };

    int Add(const EffectParams &record);
    // True when a node had that key.
    bool Remove(int key);
    // Empties the list; the count goes on.
    void Clear() { m_nodes.clear(); }
    // Exchanges the nodes (not the counts) with another list.
    void SwapNodes(CFilterList &other) { m_nodes.swap(other.m_nodes); }

    bool Empty() const { return m_nodes.empty(); }
    const std::vector<Node> &Nodes() const { return m_nodes; }

private:
    std::vector<Node> m_nodes;
    int m_count = 0;
};

constexpr VexaRect kWholePicture{0, 0, 1, 1};
// The size of the effect browser's thumbnails.
constexpr int kEffectThumbnailWidth = 152, kEffectThumbnailHeight = 114;

class CImageDocument {
public:
    // The view is told the shown size after every change; it may be null.
    explicit CImageDocument(CVexaView *view);
    virtual ~CImageDocument();

    CImageDocument(const CImageDocument &) = delete;
    CImageDocument &operator=(const CImageDocument &) = delete;

    // Reset, then the picture file as the source. False (document empty) when it cannot be read.
    bool LoadImage(const std::u16string &path);
    // Reset, then a width x height source of the 32-bit value argb. False when it cannot be made.
    bool CreateImage(int width, int height, uint32_t argb);
    // Drops the images, crop, turns, flips, texts and effects; keeps paths, output type and the
    // background fields.
    void Reset();

    // Composes the output (and rotated output) from the source and the edit state; with
    // drawSelection the selected text layers are outlined. False without a source.
    bool Compose(bool drawSelection);
    // Composes with selection frames and tells the view the shown size.
    void Changed();
    // Re-applies the filter list to the source into the effect image.
    void ApplyFilters();

    // Crops to rect: absolute in fractions of the source, or relative in fractions of the shown
    // picture, nesting inside the current crop. Returns the previous crop.
    VexaRect SetCrop(VexaRect rect, bool relative);
    // Sets the flip flags, or toggles them as seen on screen (relative). Returns the previous.
    int SetFlip(int flags, bool relative);
    // Sets the rotation (0..3) and recomposes. Returns the previous.
    int SetRotation(int rotation);

    VexaRect Crop() const { return m_crop; }
    int FlipFlags() const { return m_flipFlags; }
    int Rotation() const { return m_rotation; }

    CFilterList &Filters() { return m_filters; }
    CTextList &Texts() { return m_texts; }

    bool HasSource() const { return m_source != nullptr; }
    bool HasOutput() const { return m_output != nullptr; }
    // The composed picture before the rotation, and as shown (turned); null without a picture.
    CVexaImageImp *Output() const { return m_output ? m_output->Imp() : nullptr; }
    CVexaImageImp *Shown() const;
    CVexaImageImp *Source() const { return m_source ? m_source->Imp() : nullptr; }
    CVexaImageImp *Effected() const { return m_effect ? m_effect->Imp() : nullptr; }
    // The shown picture's size; 0 x 0 without a picture.
    QSize ShownSize() const;

    // A point of the shown picture (pixels) in source-picture pixels.
    QPointF ShownToSource(QPointF shown) const;
    // A point in source-picture pixels on the shown picture, as the compose draws it (the crop
    // origin in whole pixels, then the flips, then the turn).
    QPointF SourceToShown(QPointF source) const;
    // The id of the first layer under a point of the shown picture, -1 for none.
    int HitTest(QPointF shown) const;
    // Places a new layer whose caption's top-left corner is at `shown` (shown-picture pixels) so
    // that it reads upright in the shown picture, renders and appends it. Returns its id.
    int AddNewLayer(CTextLayer layer, QPointF shown);
    // Appends a copy of a layer (keeping its id) and recomposes. Returns the id.
    int AppendLayer(const CTextLayer &layer);
    // Puts a layer back at its place in the drawing order and recomposes.
    void InsertLayer(size_t index, const CTextLayer &layer);
    // Removes a layer and recomposes; nothing when there is no such layer.
    std::optional<CTextLayer> RemoveLayer(int id);

    // The 152 x 114 copy of the effect image (or the source) for the effect browser, cropped,
    // flipped and turned as the output is, so each preview shows the photo as edited so far; made
    // when first asked for after such a change; null without a picture.
    CVexaImageImp *EffectThumbnail();

    // Saves the shown picture without selection frames at quality 80. Refused (false) when the
    // file written would be the source picture.
    bool SavePicture(const std::u16string &path, int outType);
    // Whether writing `target` would replace the picture the document was loaded from: the same
    // file by device and inode, however it is spelled and through any link. Logged when it would.
    bool WouldReplaceSource(const QString &target) const;

    // Output settings and background, as recorded in the edit script.
    std::u16string outputPath;
    std::u16string scriptPath;
    int outputType = VEXA_OUT_JPEG;
    bool backgroundIsPicture = false;
    std::u16string sourcePath;
    int canvasWidth = 0, canvasHeight = 0;
    uint32_t canvasColor = 0;

    // Sets the edit state read from a script (crop kept inside the picture, codes in range) and
    // makes the background. For the script reader.
    void SetScriptCrop(VexaRect crop);
    void SetScriptTurns(int rotation, int flipFlags);
    bool MakeCanvas();
    bool MakePicture();

private:
    // Copies the crop window of the effect image (or source) into the output, pixel for pixel.
    bool CopyCropWindow(CVexaImageImp &from, int width, int height);
    void DrawLayers(bool drawSelection);
    // A point of the shown picture in output pixels: the rotation undone, then the flips.
    QPointF ShownToOutput(QPointF shown) const;
    void ReportSize();
    // The effect thumbnail of `from`: its crop window scaled into the box (turned sideways first
    // when the output is shown turned), then flipped and turned.
    std::unique_ptr<CVexaImage> EditedThumbnail(CQtImageImp &from) const;

    CVexaView *m_view;
    std::unique_ptr<CVexaImage> m_output;
    std::unique_ptr<CVexaImage> m_rotated;
    std::unique_ptr<CVexaImage> m_source;
    std::unique_ptr<CVexaImage> m_effect;
    std::unique_ptr<CVexaImage> m_effectThumbnail;
    struct ThumbnailState {
        VexaRect crop;
        int flipFlags, rotation;
        bool operator==(const ThumbnailState &other) const
        {
            return crop.x == other.crop.x && crop.y == other.crop.y && crop.width == other.crop.width &&
                   crop.height == other.crop.height && flipFlags == other.flipFlags && rotation == other.rotation;
        }
    } m_thumbnailState{}; // the edit the thumbnail shows
    VexaRect m_crop = kWholePicture;
    int m_flipFlags = 0;
    int m_rotation = 0;
    CTextList m_texts;
    CFilterList m_filters;
};

// True when every value of the crop is within tolerance of the whole picture.
bool IsWholePicture(VexaRect crop, double tolerance);
