/* VexaImageProcessing: picture loading, resizing and editing behind a flat C interface.
 *
 * Strings are NUL-terminated UTF-16. Functions report failure by a 0 result and, where a log sink
 * was installed, one line to it. No function throws.
 */
#ifndef VEXA_IMAGE_PROCESSING_H
#define VEXA_IMAGE_PROCESSING_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define VEXA_IMAGE_API extern "C" __attribute__((visibility("default")))
#else
#define VEXA_IMAGE_API __attribute__((visibility("default")))
#endif

/* Output type codes of saved pictures. */
enum {
    VEXA_OUT_BMP = 0,  /* "image/bmp",  ".bmp"  */
    VEXA_OUT_JPEG = 1, /* "image/jpeg", ".jpeg" */
    VEXA_OUT_PNG = 2   /* "image/png",  ".png"  */
};

/* Text style bits of FontInfo.style. */
enum {
    VEXA_FONT_BOLD = 1,
    VEXA_FONT_ITALIC = 2,
    VEXA_FONT_UNDERLINE = 4,
    VEXA_FONT_STRIKEOUT = 8
};

/* Text style, passed by value. The library's default is "Arial", 8 points, colour 0xFF000000,
 * alpha 255, style 0, alignment 0. */
typedef struct FontInfo {
    char16_t faceName[32]; /* NUL-terminated, at most 31 characters */
    float size;            /* points */
    uint32_t color;        /* 0xAARRGGBB; only red, green and blue are used */
    int32_t alpha;         /* 0..255; the low byte is the text's alpha */
    int32_t style;         /* VEXA_FONT_* bits */
    int32_t alignment;     /* kept with the text; no effect on drawing */
} FontInfo;

/* Locked pixels of an image: rows top-down, 4 bytes per pixel, B, G, R, A in memory. */
typedef struct BitsInfo {
    uint8_t *scan0;     /* first (top) row */
    int32_t stride;     /* bytes from one row to the next */
    int32_t width;
    int32_t height;
    int32_t zero;       /* always 0 */
    uintptr_t reserved; /* owned by the library while the bits are locked */
} BitsInfo;

/* Receives every diagnostic line of the library, prefixed "Vexa Codecs: ", at most 1023
 * characters. The text is valid only during the call. Anything it throws is dropped. */
typedef void (*VexaLogCallback)(const char16_t *message);

/* ---- Editing context ------------------------------------------------------------------------
 *
 * An editing context holds one picture being edited (a loaded file or a filled canvas) with its
 * crop, quarter-turn rotation, flips, text layers and pixel effects, an unbounded undo history,
 * and a view on the host's window. Every function below that takes an EditHandle takes it last;
 * given a null handle it does nothing and returns 0 (0.0, null). All of them must be called on
 * the thread that owns the host's window (the Qt GUI thread when a window is given); handles are
 * independent of each other but must not be shared between threads. Nothing is thrown across
 * this interface: a failure is a 0 result and, where a log sink is installed, one log line. */

/* The opaque editing context, owned by the library from VexaInitImageProcessing to
 * VexaDeinitImageProcessing. */
typedef struct EditHandle EditHandle;

/* Codes of the notification callback. */
enum {
    VEXA_NOTIFY_CROP = 101,      /* crop selection: packed rectangle (below); INT64_MIN committed
                                  * with Enter or a double-click, INT64_MAX cleared with Escape */
    VEXA_NOTIFY_EFFECT = 120,    /* effect browser pick: 0 nothing picked (or the browser opened);
                                  * INT64_MIN committed by a double-click; otherwise see
                                  * VexaPickedEffect */
    VEXA_NOTIFY_CAN_REDO = 130,  /* after every push, undo or redo: 1 when a redo is possible, else 0 */
    VEXA_NOTIFY_CAN_UNDO = 140,  /* after every push, undo or redo: 1 when an undo is possible, else 0 */
    VEXA_NOTIFY_TEXT_SEL = 150   /* text selection: address of a FontInfo copy valid during the call;
                                  * INT64_MIN nothing selected; INT64_MAX a text edit ended */
};

/* Called synchronously on the caller's thread with a VEXA_NOTIFY_* code, its value and the
 * userData given to VexaInitImageProcessing. */
typedef void (*NotifyCallback)(int32_t code, int64_t value, void *userData);

/* The crop selection of VEXA_NOTIFY_CROP while it is dragged, in pixels of the picture as shown:
 * x in bits 48..63, y in bits 32..47, width in bits 16..31, height in bits 0..15. A field above
 * 65535 spills into the next one, so hosts of such pictures should read the selection with
 * VexaSetCrop instead. */
#define VEXA_CROP_X(value) ((int32_t)(((uint64_t)(value) >> 48) & 0xFFFF))
#define VEXA_CROP_Y(value) ((int32_t)(((uint64_t)(value) >> 32) & 0xFFFF))
#define VEXA_CROP_WIDTH(value) ((int32_t)(((uint64_t)(value) >> 16) & 0xFFFF))
#define VEXA_CROP_HEIGHT(value) ((int32_t)((uint64_t)(value) & 0xFFFF))

/* The effect browser's current effect: the effect id (-1 none) and its three parameter values.
 * It belongs to the context and stays valid until VexaDeinitImageProcessing; later picks and
 * previews change its contents. */
typedef struct VexaEffectRecord {
    int32_t id;
    int32_t values[3];
} VexaEffectRecord;

/* A VEXA_NOTIFY_EFFECT value of a pick (neither 0 nor INT64_MIN) packs two things into 64 bits.
 * The low 32 bits are the number of parameters of the picked effect: non-zero exactly when it
 * has parameters. The high 32 bits are the address of the current effect record shifted right
 * by 16: the record is VEXA_EFFECT_RECORD_ALIGNMENT-aligned and lies below 2^48, as every
 * user-space address on 64-bit Linux does, so no bit is lost. VexaPickedEffect undoes it. */
#define VEXA_EFFECT_RECORD_ALIGNMENT 65536
static inline const VexaEffectRecord *VexaPickedEffect(int64_t value)
{
    return (const VexaEffectRecord *)(uintptr_t)(((uint64_t)value >> 32) << 16);
}
static inline int32_t VexaPickedEffectParameterCount(int64_t value)
{
    return (int32_t)((uint64_t)value & 0xFFFFFFFFu);
}

/* A rectangle in fractions (0..1) of a picture's width and height. */
typedef struct VexaRect {
    double x, y, width, height;
} VexaRect;

/* Creates an editing context with an empty document. `log` becomes the process-wide log sink,
 * replacing any earlier one (null drops every line). `parent` is the host's window (a QWidget*)
 * or null; without a window every function still works on the document, nothing is drawn.
 * Text needs a Qt GUI application: a Qt host makes its own before this call; in a host without
 * any, the first call on the main thread makes an offscreen one for the rest of the process (the
 * library never makes one on another thread, where text then fails until it exists).
 * Returns null only when the context cannot be made.
 *
 * With a parent, the host runs a QApplication and the context makes its editing view: a child
 * widget of `parent` with the object name "Image Processing Class", filling the parent (call
 * VexaResizeImageCanvas when the parent's size changes). It shows the picture at the zoom with
 * scroll bars and takes the mouse and keys: crop selections in crop mode (drag a new rectangle,
 * its edges or its inside; Enter or a double-click crops, Escape clears), texts (click to place
 * one while placing, type, Enter ends and Ctrl+Enter starts a new line, Escape drops the entry;
 * click or Ctrl+click selects, dragging moves, a double-click in text mode edits a text again),
 * dragging the picture when it is larger than the view, Backspace and Delete delete the selected
 * texts, Ctrl+Z undoes and Ctrl+R redoes, and the effect browser's picks and double-click. When
 * the view cannot be made, "Create Windows Error Code: %d" is logged (1: the application is not
 * a QApplication; 2: `parent` is not a QWidget) and the context works without a window. */
VEXA_IMAGE_API EditHandle *VexaInitImageProcessing(NotifyCallback notify, void *userData,
                                                   void *parent, VexaLogCallback log);

/* Destroys the context: its document, view and whole history. */
VEXA_IMAGE_API void VexaDeinitImageProcessing(EditHandle *handle);

/* Loads a picture (shown upright by its EXIF orientation) as the new document. The document is
 * reset first (crop, turns, flips, texts and effects dropped; the history is kept). Returns 1 on
 * success, 0 when the file cannot be read, leaving the document empty; the reason (the
 * system's, or the decoder's) is logged. Only a regular file is read. */
VEXA_IMAGE_API int32_t VexaLoadImage(const char16_t *path, EditHandle *handle);

/* Resets the document to a width x height canvas whose every pixel is the 32-bit value `argb`
 * (0xAARRGGBB). Returns 0, leaving the document empty, when that size cannot be made. */
VEXA_IMAGE_API int32_t VexaCreateImage(int32_t width, int32_t height, uint32_t argb,
                                       EditHandle *handle);

/* Rebuilds a document from an edit script (see VexaSaveImage). The document is reset first;
 * when it has no script path yet, `scriptPath` becomes it. Returns 1 when the document then has
 * a picture, 0 otherwise (unreadable script, missing background picture). Only a regular file
 * is read: a FIFO, socket or device in its place is refused at once (logged with the reason, as
 * is any other file that cannot be read). */
VEXA_IMAGE_API int32_t VexaLoadFromXML(const char16_t *scriptPath, EditHandle *handle);

/* Saves the edited picture, turned as shown, without selection frames, at quality 80. With a
 * path: written there as outType (VEXA_OUT_*; the file name's extension becomes the type's).
 * With a null path: the edit script is written to the script path first, then the picture to
 * the output path as the output type (both from VexaSetOutSettings). A picture is written to a
 * temporary file and renamed into place, so a failed save leaves an earlier file intact.
 * The picture being edited is never written over: when the picture or the script would be the
 * loaded picture file (the same file by device and inode, also through a link), nothing is
 * written, the refusal is logged and 0 is returned.
 * Returns 0 for an empty path or output path, no picture, or a failed write. */
VEXA_IMAGE_API int32_t VexaSaveImage(const char16_t *path, int32_t outType, EditHandle *handle);

/* Sets the output path, the edit script path and the output type used by VexaSaveImage(null).
 * A null string or an outType of -1 leaves that setting unchanged. */
VEXA_IMAGE_API void VexaSetOutSettings(const char16_t *outPath, const char16_t *scriptPath,
                                       int32_t outType, EditHandle *handle);

/* The composed picture's size before rotation; 0 x 0 and result 0 without a picture. */
VEXA_IMAGE_API int32_t VexaGetImageSize(int32_t *width, int32_t *height, EditHandle *handle);

/* 1 when the picture is cropped (a crop value further than 0.00001 from 0, 0, 1, 1). */
VEXA_IMAGE_API int32_t VexaCanRestoreCrop(EditHandle *handle);
/* 1 when the picture is turned or flipped. */
VEXA_IMAGE_API int32_t VexaCanRestoreRotate(EditHandle *handle);
/* 1 when at least one effect is applied. */
VEXA_IMAGE_API int32_t VexaCanRestoreEffect(EditHandle *handle);

/* Moves the view to (0, 0) of its parent with the given size; 0 x 0 fills the parent. 1. */
VEXA_IMAGE_API int32_t VexaResizeImageCanvas(int32_t width, int32_t height, EditHandle *handle);
/* Sets the view's zoom, clamped to 0.08 .. 32; returns the zoom used. */
VEXA_IMAGE_API double VexaScaleImage(double zoom, EditHandle *handle);
/* Fits the shown picture into the view (enlarging small pictures); returns the zoom used. */
VEXA_IMAGE_API double VexaAutoSizeImage(EditHandle *handle);

/* Undoes the last change, or redoes the last undone one; 0 when there is none. Either sends
 * VEXA_NOTIFY_CAN_REDO and VEXA_NOTIFY_CAN_UNDO before the document changes. Loading another
 * picture keeps the history. */
VEXA_IMAGE_API int32_t VexaUndo(EditHandle *handle);
VEXA_IMAGE_API int32_t VexaRedo(EditHandle *handle);

/* Crop mode: VexaBeginCrop starts it with an empty selection; VexaEndCrop leaves it and, when
 * `commit` is non-zero and the selection is not empty, crops to the selection as one undoable
 * step. Both return 1. */
VEXA_IMAGE_API int32_t VexaBeginCrop(EditHandle *handle);
VEXA_IMAGE_API int32_t VexaEndCrop(int32_t commit, EditHandle *handle);
/* Undoably returns to the uncropped picture; a picture that is not cropped records nothing. 1. */
VEXA_IMAGE_API int32_t VexaRestoreCrop(EditHandle *handle);

/* `rect` is in fractions of the picture as shown; `outRect` (may be null) is zeroed first.
 * In crop mode: the selection becomes `rect` clipped to the picture, and `outRect` receives the
 * clipped rectangle. With no mode active: the picture is cropped to `rect` at once (not
 * undoable) and `outRect` receives the previous crop in fractions of the source. In text and
 * effect mode nothing happens. */
VEXA_IMAGE_API void VexaSetCrop(VexaRect rect, VexaRect *outRect, EditHandle *handle);

/* Mirrors the picture as seen on screen: 1 left-right, 2 top-bottom, 3 both. Undoable. */
VEXA_IMAGE_API void VexaFlipImage(int32_t flags, EditHandle *handle);
/* Turns the picture: 1 a quarter counter-clockwise, 2 a half turn, 3 a quarter clockwise. */
VEXA_IMAGE_API void VexaRotateImage(int32_t turns, EditHandle *handle);
/* Undoably clears every turn and flip (always recorded, even when nothing was turned). */
VEXA_IMAGE_API void VexaRestoreRotate(EditHandle *handle);

/* Text mode: VexaBeginText starts it with `font` as the current style (1). VexaNewText arms the
 * placing of a new text (0 outside text mode) and clears the text selection. VexaEndNewText
 * ends an open entry, adding its text (1; `flag` is not used). VexaEndText ends an open entry
 * and text mode (1). */
VEXA_IMAGE_API int32_t VexaBeginText(FontInfo font, EditHandle *handle);
VEXA_IMAGE_API int32_t VexaNewText(EditHandle *handle);
VEXA_IMAGE_API int32_t VexaEndNewText(int32_t flag, EditHandle *handle);
VEXA_IMAGE_API int32_t VexaEndText(EditHandle *handle);

/* Makes `font` the current style and applies it, undoably, to the selected texts. A
 * `changeFlags` of exactly 8 applies only its alpha; a run of alpha-only changes to the same
 * selection is one undo step. */
VEXA_IMAGE_API void VexaSetFont(FontInfo font, int32_t changeFlags, EditHandle *handle);
/* Undoably deletes the text with that id (ids start at 1 and are never reused in a context). */
VEXA_IMAGE_API void VexaDeleteText(int32_t textId, EditHandle *handle);
/* Undoably deletes every selected text, as one step; nothing when none is selected. */
VEXA_IMAGE_API void VexaDeleteSelText(EditHandle *handle);

/* The number of installed font families, listed on the first call (later installs are not
 * seen). Needs no context. */
VEXA_IMAGE_API int32_t VexaGetFontCount(void);
/* Copies the family name at `index` (at most 31 characters and a NUL) into `buffer` and returns
 * it; null before the first VexaGetFontCount, for an index outside 0 .. count - 1 or a null
 * buffer. */
VEXA_IMAGE_API char16_t *VexaGetFontName(int32_t index, char16_t buffer[32]);

/* Effect browser: VexaBeginEffect opens it with nothing picked (sends VEXA_NOTIFY_EFFECT 0).
 * VexaExcuteEffect makes `effectId` with the first `count` (at most 3) of `values` the current
 * effect and previews it; an id that is not in the catalogue is logged ("Error Effect id.") and
 * changes nothing. VexaEndEffect closes the browser and, when `commit` is non-zero and an effect
 * is current, applies it to the picture as one undoable step. */
VEXA_IMAGE_API void VexaBeginEffect(EditHandle *handle);
VEXA_IMAGE_API void VexaExcuteEffect(int32_t effectId, const int32_t *values, int32_t count,
                                     EditHandle *handle);
VEXA_IMAGE_API void VexaEndEffect(int32_t commit, EditHandle *handle);
/* Undoably removes every applied effect; 0 (recording nothing) when there was none. */
VEXA_IMAGE_API int32_t VexaRestoreEffect(EditHandle *handle);

/* Loads the picture at sourcePath, shrinks it to fit maxWidth x maxHeight keeping its aspect
 * ratio (never enlarging) and writes it to destPath as outType (VEXA_OUT_*) at the given encoder
 * quality. The extension of destPath's file name is replaced by the type's extension. A null or
 * empty destPath writes beside the source, under the source's name with that extension; writing
 * over the source works. EXIF orientation is applied. Safe to call from several threads at once;
 * needs no other set-up. Returns 1 on success, 0 on failure; a failure writes no file and leaves
 * an existing file at the destination as it was. In sourcePath a lone U+DC80..U+DCFF stands for
 * the byte 0x80..0xFF of a file name that is not UTF-8, so any name can be read. */
VEXA_IMAGE_API int32_t VexaSetImageSize(const char16_t *sourcePath, const char16_t *destPath,
                                        int32_t maxWidth, int32_t maxHeight, int32_t outType,
                                        int32_t quality);

#endif
