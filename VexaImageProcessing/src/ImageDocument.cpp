/*
 * Holds a picture being edited: a source (a loaded file or a solid canvas), an optional copy with
 * the filter list applied, a crop in fractions of the source, flip flags, a quarter-turn code and
 * text layers. Edits end in Changed, which recomposes and reports the shown size to the view.
 * Compose copies the crop window into m_output, draws the text layers, flips, and then turns the
 * result into m_rotated; Shown picks whichever applies. The Shown and Source conversions undo or
 * repeat those steps for single points.
 */
#include "ImageDocument.h"

#include "CQtImageImp.h"
#include "FileAccess.h"
#include "ImageLog.h"
#include "ScaledCopy.h"
#include "VexaView.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSaveQuality = 80;
constexpr uint32_t kSelectionColor = 0xFF0000FFu;

// Locked pixels, unlocked when it goes.
class CLockedBits {
public:
    // The destructor unlocks only if LockBits succeeded; callers test the object before using Bits
    // or Row.
    explicit CLockedBits(CVexaImageImp &image) : m_image(image) { m_locked = image.LockBits(&m_bits); }
    ~CLockedBits()
    {
        if (m_locked)
            m_image.UnlockBits(&m_bits);
    }
    CLockedBits(const CLockedBits &) = delete;
    CLockedBits &operator=(const CLockedBits &) = delete;

    explicit operator bool() const { return m_locked; }
    const BitsInfo &Bits() const { return m_bits; }
    // The offset is computed in size_t, so y times the stride of a large picture does not overflow
    // int.
    uint8_t *Row(int y) const { return m_bits.scan0 + size_t(y) * size_t(m_bits.stride); }

private:
    CVexaImageImp &m_image;
    BitsInfo m_bits{};
    bool m_locked = false;
};

std::unique_ptr<CVexaImage> EmptyImage()
{
    return std::make_unique<CVexaImage>(std::make_unique<CQtImageImp>());
}

// The inverse of a quarter-turn code.
int InverseRotation(int rotation)
{
    // Maps 1 to 3 and 3 to 1, and leaves 0 and 2 unchanged.
    return (4 - rotation) % 4;
}

double Clamped(double value, double low, double high)
{
    // NaN and infinities become low; for example, Clamped(NaN, 0, 1) is 0.
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

} // namespace

int CFilterList::Add(const EffectParams &record)
{
    // Keys grow with every Add, and Remove never lowers m_count, so a key names at most one node.
    m_nodes.push_back(Node{record, ++m_count});
    return m_count;
}

bool CFilterList::Remove(int key)
{
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                                 [key](const Node &node) { return node.key == key; });
    // An unknown key, for example -1, leaves the list unchanged.
    if (it == m_nodes.end())
        return false;
    m_nodes.erase(it);
    return true;
}

bool IsWholePicture(VexaRect crop, double tolerance)
{
    // For example, with tolerance 1e-7 a crop with x 1e-9 and width 1 - 1e-9 counts as whole.
    return std::fabs(crop.x) <= tolerance && std::fabs(crop.y) <= tolerance &&
           std::fabs(crop.width - 1) <= tolerance && std::fabs(crop.height - 1) <= tolerance;
}

CImageDocument::CImageDocument(CVexaView *view) : m_view(view) {}

CImageDocument::~CImageDocument() = default;

// Drops every derived image and every edit, so nothing of the previous picture carries over to the
// next one.
void CImageDocument::Reset()
{
    m_output.reset();
    m_rotated.reset();
    m_source.reset();
    m_effect.reset();
    m_effectThumbnail.reset();
    m_crop = kWholePicture;
    m_flipFlags = 0;
    m_rotation = 0;
    m_texts.Clear();
    m_filters.Clear();
}

bool CImageDocument::MakePicture()
{
    m_source = std::make_unique<CVexaImage>(sourcePath.c_str());
    // A picture that failed to load is not kept, so HasSource reports the failure.
    if (!*m_source)
        m_source.reset();
    return HasSource();
}

bool CImageDocument::MakeCanvas()
{
    m_source = std::make_unique<CVexaImage>(canvasWidth, canvasHeight, canvasColor);
    if (!*m_source)
        m_source.reset();
    return HasSource();
}

bool CImageDocument::LoadImage(const std::u16string &path)
{
    Reset();
    backgroundIsPicture = true;
    sourcePath = path;
    MakePicture();
    // Changed runs even when loading failed, so the view is still told the size.
    Changed();
    return HasSource();
}

bool CImageDocument::CreateImage(int width, int height, uint32_t argb)
{
    Reset();
    backgroundIsPicture = false;
    canvasWidth = width;
    canvasHeight = height;
    canvasColor = argb;
    MakeCanvas();
    Changed();
    return HasSource();
}

CVexaImageImp *CImageDocument::Shown() const
{
    if (m_rotation != 0 && m_rotated)
        return m_rotated->Imp();
    return Output();
}

QSize CImageDocument::ShownSize() const
{
    CVexaImageImp *shown = Shown();
    return shown ? QSize(shown->GetWidth(), shown->GetHeight()) : QSize(0, 0);
}

void CImageDocument::ReportSize()
{
    if (!m_view)
        return;
    const QSize size = ShownSize();
    m_view->ImageSizeChanged(size.width(), size.height());
}

void CImageDocument::Changed()
{
    Compose(true);
    ReportSize();
}

bool CImageDocument::Compose(bool drawSelection)
{
    if (!m_source)
        return false;
    CVexaImageImp &from = m_effect ? *m_effect->Imp() : *m_source->Imp();
    const int sourceWidth = from.GetWidth(), sourceHeight = from.GetHeight();
    // Truncated like the crop origin; a crop thinner than a pixel still keeps one.
    const int width = std::max(1, int(sourceWidth * m_crop.width));
    // For example, a 1000-pixel-wide source with crop width 0.3333 gives 333 columns.
    const int height = std::max(1, int(sourceHeight * m_crop.height));
    // The output is reallocated only when its size changes. A failed allocation drops both the
    // output and the turned copy, so no stale picture is shown.
    if (!m_output || m_output->Imp()->GetWidth() != width || m_output->Imp()->GetHeight() != height) {
        m_output = std::make_unique<CVexaImage>(width, height);
        if (!*m_output) {
            m_output.reset();
            m_rotated.reset();
            return false;
        }
    }
    if (!CopyCropWindow(from, width, height))
        return false;
    // Layers are drawn before the flip and the turn, so they are mirrored and turned along with
    // the picture; AddNewLayer compensates for this.
    DrawLayers(drawSelection);
    if (m_flipFlags != 0)
        m_output->Imp()->Flip(m_flipFlags, nullptr);
    if (m_rotation == 0) {
        m_rotated.reset();
        return true;
    }
    if (!m_rotated)
        m_rotated = EmptyImage();
    // m_output stays unturned, which is the space ShownToOutput maps into.
    return m_output->Imp()->Rotate(m_rotation, m_rotated->Imp());
}

bool CImageDocument::CopyCropWindow(CVexaImageImp &from, int width, int height)
{
    // The crop window lies on whole source pixels and keeps its size, so drawing it is a copy
    // (the pixels replace whatever an earlier compose left, alpha included).
    CLockedBits source(from), output(*m_output->Imp());
    if (!source || !output)
        return false;
    // The origin is truncated as in DrawLayers, so the layers line up with the copied pixels.
    const int left = int(m_crop.x * source.Bits().width);
    const int top = int(m_crop.y * source.Bits().height);
    const int columns = std::clamp(source.Bits().width - left, 0, width);
    const int rows = std::clamp(source.Bits().height - top, 0, height);
    // For example, a 100-pixel-wide source with left 60 and width 50 gives columns 40. The whole
    // output is cleared, then 40 columns of each row are copied.
    if (columns < width || rows < height) // a window reaching past the picture: clear the rest
        for (int y = 0; y < height; ++y)
            std::memset(output.Row(y), 0, size_t(width) * 4);
    for (int y = 0; y < rows; ++y)
        std::memcpy(output.Row(y), source.Row(top + y) + size_t(left) * 4, size_t(columns) * 4);
    return true;
}

void CImageDocument::DrawLayers(bool drawSelection)
{
    // Layer positions are in source pixels; subtracting the truncated crop origin places them on
    // the output.
    const int cropLeft = int(m_crop.x * m_source->Imp()->GetWidth());
    const int cropTop = int(m_crop.y * m_source->Imp()->GetHeight());
    for (CTextLayer &layer : m_texts.Layers()) {
        CVexaImageImp *bitmap = layer.Bitmap();
        if (!bitmap)
            continue;
        const double x = std::floor(layer.x) - cropLeft, y = std::floor(layer.y) - cropTop;
        m_output->Imp()->DrawImage(bitmap, int(x), int(y));
        // Frames appear only when drawSelection is set; SavePicture composes without them.
        if (drawSelection && layer.selected)
            m_output->Imp()->DrawRectangle(VexaRectF{x, y, layer.width, layer.height},
                                           kOutlineDotted, kSelectionColor);
    }
}

void CImageDocument::ApplyFilters()
{
    // Any change of filters outdates the effect thumbnail, even when there is no source.
    m_effectThumbnail.reset();
    if (!m_source)
        return;
    // With no filters the effect copy is dropped, and Compose then starts from the source.
    if (m_filters.Empty()) {
        m_effect.reset();
        return;
    }
    CVexaImageImp &source = *m_source->Imp();
    if (!m_effect)
        m_effect = std::make_unique<CVexaImage>(source.GetWidth(), source.GetHeight());
    if (!*m_effect) {
        m_effect.reset();
        return;
    }
    CLockedBits from(source), bits(*m_effect->Imp());
    if (!from || !bits)
        return;
    const size_t rowBytes = size_t(bits.Bits().width) * 4;
    // Each run starts from a fresh copy of the source. Filters therefore act in list order, each
    // on the previous result, and effects never build up across runs.
    for (int y = 0; y < bits.Bits().height; ++y)
        std::memcpy(bits.Row(y), from.Row(y), rowBytes);
    ::EffectImage image{bits.Bits().scan0, bits.Bits().width, bits.Bits().height,
                      bits.Bits().stride, int32_t(rowBytes * size_t(bits.Bits().height)), {}};
    // Nodes with id -1, the browser's "None" entry, are skipped.
    for (const CFilterList::Node &node : m_filters.Nodes())
        if (node.record.id != -1)
            VexaDoEffect(&image, nullptr, &node.record);
}

// Undoes the turn first and the flips after it. For example, in a 200 by 100 window turned
// clockwise, the shown point (10, 30) becomes (30, 90).
QPointF CImageDocument::ShownToOutput(QPointF shown) const
{
    const double width = m_source ? m_source->Imp()->GetWidth() * m_crop.width : 0;
    const double height = m_source ? m_source->Imp()->GetHeight() * m_crop.height : 0;
    const double u = shown.x(), v = shown.y();
    QPointF p;
    switch (m_rotation) {
    case kRotateCounterClockwise: p = QPointF(width - v, u); break;
    case kRotateHalf: p = QPointF(width - u, height - v); break;
    case kRotateClockwise: p = QPointF(v, height - u); break;
    default: p = shown; break;
    }
    // Composing flips before it turns, so the flips are undone after the turn.
    if (m_flipFlags & kFlipHorizontal)
        p.setX(width - p.x());
    if (m_flipFlags & kFlipVertical)
        p.setY(height - p.y());
    return p;
}

QPointF CImageDocument::ShownToSource(QPointF shown) const
{
    if (!m_source)
        return shown;
    const QPointF origin(m_source->Imp()->GetWidth() * m_crop.x,
                         m_source->Imp()->GetHeight() * m_crop.y);
    // Adding the crop origin turns window pixels into source pixels.
    return ShownToOutput(shown) + origin;
}

QPointF CImageDocument::SourceToShown(QPointF source) const
{
    if (!m_source)
        return source;
    const double width = m_source->Imp()->GetWidth() * m_crop.width;
    const double height = m_source->Imp()->GetHeight() * m_crop.height;
    // Works in the reverse order of ShownToOutput: it removes the origin, applies the flips, then
    // the turn. For example, (30, 90) in a 200 by 100 window turned clockwise goes back to (10,
    // 30).
    QPointF p = source - QPointF(int(m_crop.x * m_source->Imp()->GetWidth()),
                                 int(m_crop.y * m_source->Imp()->GetHeight()));
    if (m_flipFlags & kFlipHorizontal)
        p.setX(width - p.x());
    if (m_flipFlags & kFlipVertical)
        p.setY(height - p.y());
    switch (m_rotation) {
    case kRotateCounterClockwise: return QPointF(p.y(), width - p.x());
    case kRotateHalf: return QPointF(width - p.x(), height - p.y());
    case kRotateClockwise: return QPointF(height - p.y(), p.x());
    default: return p;
    }
}

VexaRect CImageDocument::SetCrop(VexaRect rect, bool relative)
{
    const VexaRect previous = m_crop;
    // Without a composed output nothing changes, and the current crop is returned, so a command
    // that saves it restores the same crop.
    if (!m_output)
        return previous;
    if (!relative) {
        m_crop = rect;
    } else {
        const QSize shown = ShownSize();
        // Both corners are mapped because a turn or flip can change which corner is the top-left;
        // normalized puts them in order.
        const QPointF a = ShownToOutput(QPointF(shown.width() * rect.x, shown.height() * rect.y));
        const QPointF b = ShownToOutput(QPointF(shown.width() * (rect.x + rect.width),
                                                shown.height() * (rect.y + rect.height)));
        const double sourceWidth = m_source->Imp()->GetWidth();
        const double sourceHeight = m_source->Imp()->GetHeight();
        // A rectangle reaching past the picture keeps only the part on it.
        const QRectF whole(0, 0, sourceWidth * m_crop.width, sourceHeight * m_crop.height);
        const QRectF window = QRectF(a, b).normalized() & whole;
        // A rectangle wholly off the picture changes nothing and skips Changed.
        if (window.isEmpty())
            return previous;
        // Converts back to fractions of the whole source by adding the current window's origin.
        // With a 1000-pixel-wide source cropped at x 0.5 and width 0.5, a shown rectangle at x 0.2
        // with width 0.4 spans window pixels 100 to 300, giving x 0.6 and width 0.2.
        m_crop = VexaRect{(window.x() + sourceWidth * m_crop.x) / sourceWidth,
                          (window.y() + sourceHeight * m_crop.y) / sourceHeight,
                          window.width() / sourceWidth, window.height() / sourceHeight};
    }
    Changed();
    return previous;
}

void CImageDocument::SetScriptCrop(VexaRect crop)
{
    // A script is outside input: its crop is kept within the picture.
    crop.x = Clamped(crop.x, 0, 1);
    crop.y = Clamped(crop.y, 0, 1);
    // The width is limited to what remains right of x; for example, x 0.8 with width 0.5 gives
    // 0.2.
    crop.width = Clamped(crop.width, 0, 1 - crop.x);
    crop.height = Clamped(crop.height, 0, 1 - crop.y);
    // A zero width or height falls back to the whole picture, and so does NaN, which Clamped turns
    // into 0.
    m_crop = crop.width > 0 && crop.height > 0 ? crop : kWholePicture;
}

void CImageDocument::SetScriptTurns(int rotation, int flipFlags)
{
    // The mask maps 5 to 1 and -1 to 3. Unlike SetRotation, neither script setter calls Changed.
    m_rotation = rotation & 3;
    m_flipFlags = flipFlags & (kFlipHorizontal | kFlipVertical);
}

int CImageDocument::SetFlip(int flags, bool relative)
{
    const int previous = m_flipFlags;
    flags &= kFlipHorizontal | kFlipVertical;
    // Absolute flags replace the state, while relative flags toggle it; for example,
    // kFlipHorizontal applied twice leaves no flip.
    if (!relative) {
        m_flipFlags = flags;
    } else if ((m_rotation == kRotateCounterClockwise || m_rotation == kRotateClockwise) &&
               (flags == kFlipHorizontal || flags == kFlipVertical)) {
        // On a quarter-turned picture the screen's left-right is the picture's top-bottom.
        m_flipFlags ^= flags == kFlipHorizontal ? kFlipVertical : kFlipHorizontal;
    } else {
        // Both flags together, or any flags on an upright or half-turned picture, toggle as given.
        m_flipFlags ^= flags;
    }
    Changed();
    return previous;
}

int CImageDocument::SetRotation(int rotation)
{
    const int previous = m_rotation;
    // Codes outside 0 to 3 wrap; for example, -1 becomes 3 and 5 becomes 1.
    m_rotation = ((rotation % 4) + 4) % 4;
    Changed();
    return previous;
}

int CImageDocument::HitTest(QPointF shown) const
{
    const QPointF p = ShownToSource(shown);
    // The first layer in list order whose box, edges included, holds the point wins; -1 when none
    // does.
    for (const CTextLayer &layer : m_texts.Layers())
        if (layer.x <= p.x() && p.x() <= layer.x + layer.width && layer.y <= p.y() &&
            p.y() <= layer.y + layer.height)
            return layer.id;
    return -1;
}

int CImageDocument::AddNewLayer(CTextLayer layer, QPointF shown)
{
    float width = 0, height = 0;
    MeasureCaption(layer.caption, layer.font, &width, &height);
    // All four corners of the text box are mapped because a turn or flip can make any one of them
    // the top-left in the output.
    const QPointF corners[] = {
        ShownToOutput(shown),
        ShownToOutput(shown + QPointF(width, 0)),
        ShownToOutput(shown + QPointF(0, height)),
        ShownToOutput(shown + QPointF(width, height)),
    };
    double left = corners[0].x(), top = corners[0].y();
    for (const QPointF &corner : corners) {
        left = std::min(left, corner.x());
        top = std::min(top, corner.y());
    }
    const double sourceWidth = m_source ? m_source->Imp()->GetWidth() : 0;
    const double sourceHeight = m_source ? m_source->Imp()->GetHeight() : 0;
    // Adding the crop origin stores the position in source pixels, as DrawLayers expects.
    layer.x = left + sourceWidth * m_crop.x;
    layer.y = top + sourceHeight * m_crop.y;
    // The layer is turned and mirrored so that the picture's own turn and flips show it upright:
    // with one mirror the turn's direction reverses, so the layer takes the document's turn;
    // otherwise the inverse turn.
    const bool oneMirror = m_flipFlags == kFlipHorizontal || m_flipFlags == kFlipVertical;
    layer.rotation = oneMirror ? m_rotation : InverseRotation(m_rotation);
    layer.flipFlags = m_flipFlags;
    layer.DropBitmap();
    layer.Bitmap();
    const int id = m_texts.Append(std::move(layer));
    Changed();
    return id;
}

int CImageDocument::AppendLayer(const CTextLayer &layer)
{
    // Unlike AddNewLayer, this keeps the layer's own position, turn and flips.
    const int id = m_texts.Append(layer);
    Changed();
    return id;
}

void CImageDocument::InsertLayer(size_t index, const CTextLayer &layer)
{
    m_texts.Insert(index, layer);
    Changed();
}

CVexaImageImp *CImageDocument::EffectThumbnail()
{
    const ThumbnailState state{m_crop, m_flipFlags, m_rotation};
    // The cached thumbnail is kept only while crop, flips and turn match those it was made with;
    // ApplyFilters also drops it.
    if (m_effectThumbnail && !(m_thumbnailState == state))
        m_effectThumbnail.reset();
    if (!m_effectThumbnail) {
        // Only a picture held as a CQtImageImp can be thumbnailed; any other kind gives null.
        auto *picture = dynamic_cast<CQtImageImp *>(m_effect ? m_effect->Imp() : Source());
        if (!picture)
            return nullptr;
        m_effectThumbnail = EditedThumbnail(*picture);
        m_thumbnailState = state;
    }
    return m_effectThumbnail ? m_effectThumbnail->Imp() : nullptr;
}

std::unique_ptr<CVexaImage> CImageDocument::EditedThumbnail(CQtImageImp &from) const
{
    // The crop window as the compose takes it (whole pixels, at least one); scaled before it is
    // turned, so a large photo is copied at most once at full size.
    const QImage &whole = from.Picture();
    const QRect window(int(m_crop.x * whole.width()), int(m_crop.y * whole.height()),
                       std::max(1, int(whole.width() * m_crop.width)), std::max(1, int(whole.height() * m_crop.height)));
    std::optional<CQtImageImp> cropped;
    // When the window covers the whole picture, nothing is copied.
    if (window != whole.rect())
        cropped.emplace(whole.copy(window));
    const bool sideways = m_rotation == kRotateCounterClockwise || m_rotation == kRotateClockwise;
    // For a quarter turn the box is swapped, so the turned thumbnail fits kEffectThumbnailWidth by
    // kEffectThumbnailHeight.
    const QSize box = sideways ? QSize(kEffectThumbnailHeight, kEffectThumbnailWidth)
                               : QSize(kEffectThumbnailWidth, kEffectThumbnailHeight);
    std::unique_ptr<CQtImageImp> scaled = ScaledCopy(cropped ? *cropped : from, box, window.size());
    if (!scaled)
        return nullptr;
    // Flips come before the turn, in the same order as in Compose.
    if (m_flipFlags != 0)
        scaled->Flip(m_flipFlags, nullptr);
    if (m_rotation == 0)
        return std::make_unique<CVexaImage>(std::move(scaled));
    std::unique_ptr<CVexaImage> turned = EmptyImage();
    if (!scaled->Rotate(m_rotation, turned->Imp()))
        return nullptr;
    return turned;
}

std::optional<CTextLayer> CImageDocument::RemoveLayer(int id)
{
    std::optional<CTextLayer> removed = m_texts.Remove(id);
    // Recomposes only when a layer with that id existed; the removed layer is returned to the
    // caller.
    if (removed)
        Changed();
    return removed;
}

bool CImageDocument::WouldReplaceSource(const QString &target) const
{
    // A canvas has no file behind it, and only an existing file that is the same file as the
    // source counts.
    if (!backgroundIsPicture || !SameFile(target, QString::fromStdU16String(sourcePath)))
        return false;
    ImageLog("will not write %s: it is the picture being edited, which is never changed",
             NameBytes(target).c_str());
    return true;
}

bool CImageDocument::SavePicture(const std::u16string &path, int outType)
{
    // The check uses the path that CQtImageImp::SavedFilePath gives for this type, and
    // Compose(false) keeps the selection frames out of the saved pixels.
    if (path.empty() || WouldReplaceSource(CQtImageImp::SavedFilePath(path.c_str(), outType)) || !Compose(false))
        return false;
    // Shown is the turned copy when a turn is set, so the file holds the picture as it is shown.
    const bool saved = Shown()->Save(path.c_str(), outType, kSaveQuality);
    if (!m_texts.SelectedIds().empty())
        Compose(true); // the view shows the selection frames again
    return saved;
}
