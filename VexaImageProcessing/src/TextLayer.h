#pragma once
// Text layers: a caption with its style, placed in source-picture pixels and rendered into its
// own small bitmap, and the document's list of them in drawing order.

#include "CVexaImage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTextLayer {
public:
    std::u16string caption;
    FontInfo font = DefaultFontInfo();
    bool selected = false;
    float width = 0, height = 0; // of the rendered bitmap; 0 until rendered
    double x = 0, y = 0;         // top-left corner in source-picture pixels
    int id = -1;                 // -1 until the layer enters a text list
    int rotation = 0;            // the layer's own turn (kRotate*)
    int flipFlags = 0;           // the layer's own mirror flags (kFlip*)

    // The rendered layer, made on demand. Copies of a layer share it: a rendered bitmap is never
    // changed, only dropped.
    CVexaImageImp *Bitmap();
    // To be called whenever caption, font, alpha, rotation or flags change.
    void DropBitmap() { m_bitmap.reset(); }

private:
    std::shared_ptr<CVexaImage> m_bitmap;
};

// Measures a caption laid out from (0, 0) in the style. False when it cannot be measured.
bool MeasureCaption(const std::u16string &caption, const FontInfo &font, float *width,
                    float *height);

// The copy of a face name that fits FontInfo (at most 31 characters and a NUL).
void SetFaceName(FontInfo &font, const std::u16string &face);
std::u16string FaceName(const FontInfo &font);

class CTextList {
public:
    // Appends a copy; a layer without an id gets the next one from the running count.
    // Returns the id of the appended layer.
    int Append(CTextLayer layer);
    // Puts a layer that has an id back at a place in the drawing order (the end when the place
    // is past it). Returns its id.
    int Insert(size_t index, CTextLayer layer);
    // The place of a layer in the drawing order, or the list's length when it is not there.
    size_t IndexOf(int id) const;
    // Takes the layer with that id out of the list; nothing when there is none.
    std::optional<CTextLayer> Remove(int id);
    CTextLayer *Find(int id);
    // Empties the list; the running count goes on, so ids are never reused.
    void Clear() { m_layers.clear(); }

    std::vector<CTextLayer> &Layers() { return m_layers; }
    const std::vector<CTextLayer> &Layers() const { return m_layers; }
    std::vector<int> SelectedIds() const;
    // Deselects every layer; true when one was selected.
    bool DeselectAll();

private:
    std::vector<CTextLayer> m_layers;
    int m_count = 0;
};
