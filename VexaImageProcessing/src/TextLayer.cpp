/*
 * Renders text layers and keeps a document's list of them. A layer's bitmap is made on demand: the
 * caption is measured on a first canvas, drawn on a canvas of the measured size, then mirrored and
 * rotated into a shared image that copies of the layer reuse until DropBitmap. The list hands out
 * ids from a running count and finds layers by linear search.
 */
#include "TextLayer.h"

#include <algorithm>

namespace {

// Every layer is first laid out on an image of this size, which is kept when the caption
// happens to measure exactly so.
constexpr int kFirstRenderWidth = 200;
constexpr int kFirstRenderHeight = 100;

} // namespace

bool MeasureCaption(const std::u16string &caption, const FontInfo &font, float *width,
                    float *height)
{
    // The 1x1 image only supplies a drawing context for measuring.
    CVexaImage scratch(1, 1);
    return scratch && scratch.Imp()->MeasureText(caption.c_str(), font, width, height);
}

void SetFaceName(FontInfo &font, const std::u16string &face)
{
    // Leaves room for the terminating NUL; the whole array is zeroed first, so no old characters
    // remain after the new name.
    const size_t length = std::min(face.size(), std::size(font.faceName) - 1);
    std::fill(std::begin(font.faceName), std::end(font.faceName), u'\0');
    std::copy_n(face.begin(), length, font.faceName);
}

std::u16string FaceName(const FontInfo &font)
{
    // Stops at the first NUL, or at the array's end when there is none.
    const char16_t *end = std::find(std::begin(font.faceName), std::end(font.faceName), u'\0');
    return std::u16string(font.faceName, end);
}

CVexaImageImp *CTextLayer::Bitmap()
{
    if (m_bitmap)
        return m_bitmap->Imp();
    auto canvas = std::make_unique<CVexaImage>(kFirstRenderWidth, kFirstRenderHeight);
    float w = 0, h = 0;
    if (!*canvas || !canvas->Imp()->MeasureText(caption.c_str(), font, &w, &h))
        return nullptr;
    if (w != kFirstRenderWidth || h != kFirstRenderHeight) {
        // The measured size rounded to the nearest pixel, e.g. 150.6 x 40.2 gives 151 x 40.
        canvas = std::make_unique<CVexaImage>(int(w + 0.5f), int(h + 0.5f));
        if (!*canvas)
            return nullptr; // an empty caption has no bitmap
    }
    CVexaImageImp *text = canvas->Imp();
    auto turned = std::make_shared<CVexaImage>(1, 1);
    // The text is drawn unturned at the origin, mirrored in place, then rotated into turned. If
    // any step fails, nothing is cached, so the next call tries again.
    if (!text->DrawText(caption.c_str(), font, 0, 0, false) || !text->Flip(flipFlags, nullptr) ||
        !*turned || !text->Rotate(rotation, turned->Imp()))
        return nullptr;
    m_bitmap = std::move(turned);
    // The size of the turned bitmap, not of the text as drawn.
    width = float(m_bitmap->Imp()->GetWidth());
    height = float(m_bitmap->Imp()->GetHeight());
    return m_bitmap->Imp();
}

int CTextList::Append(CTextLayer layer)
{
    // The first id handed out is 1; an id the layer already has is kept.
    if (layer.id == -1)
        layer.id = ++m_count;
    m_layers.push_back(std::move(layer));
    return m_layers.back().id;
}

int CTextList::Insert(size_t index, CTextLayer layer)
{
    if (layer.id == -1)
        return Append(std::move(layer));
    const int id = layer.id;
    // An index past the end places the layer last.
    m_layers.insert(m_layers.begin() + std::ptrdiff_t(std::min(index, m_layers.size())),
                    std::move(layer));
    return id;
}

size_t CTextList::IndexOf(int id) const
{
    const auto it = std::find_if(m_layers.begin(), m_layers.end(),
                                 [id](const CTextLayer &layer) { return layer.id == id; });
    return size_t(it - m_layers.begin());
}

std::optional<CTextLayer> CTextList::Remove(int id)
{
    const auto it = std::find_if(m_layers.begin(), m_layers.end(),
                                 [id](const CTextLayer &layer) { return layer.id == id; });
    if (it == m_layers.end())
        return std::nullopt;
    CTextLayer removed = std::move(*it);
    m_layers.erase(it);
    return removed;
}

CTextLayer *CTextList::Find(int id)
{
    for (CTextLayer &layer : m_layers)
        if (layer.id == id)
            return &layer;
    return nullptr;
}

std::vector<int> CTextList::SelectedIds() const
{
    std::vector<int> ids;
    for (const CTextLayer &layer : m_layers)
        if (layer.selected)
            ids.push_back(layer.id);
    return ids;
}

bool CTextList::DeselectAll()
{
    bool any = false;
    for (CTextLayer &layer : m_layers) {
        // Every layer is deselected, not only those up to the first selected one.
        any = any || layer.selected;
        layer.selected = false;
    }
    return any;
}
