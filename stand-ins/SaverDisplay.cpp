/*
 * Shows a gallery's photos as an X11 slideshow with cross-fades and captions, in the root window,
 * a given window or a window of its own. ShowSlides opens the display and installs signal and X
 * error handlers that only set flags. Slideshow::Open chooses and inspects the window. Run
 * prepares each slide, blends it with the previous one and holds it, while WaitUntil handles
 * events between frames. Frames are composed in an off-screen pixmap through a client-side XImage
 * and copied to the window in one step. Resize rebuilds these buffers and the font whenever the
 * size changes.
 */
#include "SaverDisplay.h"

#include "SlideImage.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace saver {

namespace {

using Clock = std::chrono::steady_clock;

// volatile sig_atomic_t lets RequestStop set this from a signal handler and lets the loops see the
// change.
volatile std::sig_atomic_t StopRequested = 0;
// Set by the error handler when the window went away under us.
bool TargetLost = false;

void RequestStop(int)
{
    StopRequested = 1;
}

// Returning 0 keeps the program running after any X error. Only a missing window or drawable marks
// the target as lost.
int NoteError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        TargetLost = true;
    return 0;
}

void CatchEndSignals()
{
    struct sigaction action {};
    // The handler only sets a flag, and the loops read it through Done.
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Where the bits of one colour channel go in a pixel of the visual.
struct Channel {
    int Shift = 0;
    int Bits = 0;
    // Finds the mask's lowest set bit (Shift) and the length of the run of ones from there (Bits).
    // Example: mask 0xF800 gives Shift 11 and Bits 5.
    explicit Channel(unsigned long mask)
    {
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++Shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++Bits;
        }
    }
    // Scales an 8-bit value into the channel: a wider channel places it at its top bits, a
    // narrower one drops its low bits. Example: Shift 11, Bits 5 and value 200 give (200 >> 3) <<
    // 11, which is 25 << 11.
    unsigned long Place(uint32_t value8) const
    {
        return Bits >= 8 ? (unsigned long)(value8) << (Shift + Bits - 8) : (unsigned long)(value8 >> (8 - Bits)) << Shift;
    }
};

// Holds the X resources for one window and the slideshow's state. The display, options and slides
// are borrowed and must outlive it.
class Slideshow {
public:
    Slideshow(Display *display, const Options &options, const std::vector<Slide> &slides)
        : X(display), Settings(options), Slides(slides)
    {
    }
    // Release frees the resources that depend on the size. The GC and an own window are freed only
    // here.
    ~Slideshow()
    {
        Release();
        if (Gc)
            XFreeGC(X, Gc);
        if (OwnsTarget)
            XDestroyWindow(X, Target);
    }

    // Prepares the window; false with a message when there is none to draw into.
    bool Open();
    // Shows the slides until asked to stop. Exit status.
    int Run();

private:
    // Any of the three flags ends every wait and loop. StopRequested and TargetLost are set
    // outside the class.
    bool Done() const { return StopRequested || TargetLost || UserEnded; }
    void MakeOwnWindow();
    void Resize(int width, int height);
    void Release();
    bool Prepare(size_t index, Picture &frame) const;
    int CaptionBand() const;
    void Present(const Picture &frame, const std::string &leaving, int leavingAlpha, const std::string &coming,
                 int comingAlpha);
    void DrawCaption(const std::string &text, int alpha);
    // Handles the events until `deadline`, or until one asks for a new drawing (true then).
    bool WaitUntil(Clock::time_point deadline);

    Display *X;
    const Options &Settings;
    const std::vector<Slide> &Slides;
    // Zero until Open chooses a window, and Open fails while it is zero.
    Window Target = 0;
    bool OwnsTarget = false; // made here, not given
    Visual *TargetVisual = nullptr;
    int Depth = 0;
    Colormap Colors = 0;
    int Width = 0, Height = 0;
    Pixmap Back = 0;
    GC Gc = nullptr;
    XftDraw *TextDraw = nullptr;
    XftFont *Font = nullptr;
    XImage *Image = nullptr;
    std::vector<char> ImageBytes; // the pixels of Image
    // Set by a close request and, in full-screen mode, by a key, a button or real pointer
    // movement.
    bool UserEnded = false;
    // Set by WaitUntil and cleared by Run once it has redrawn.
    bool Resized = false, Exposed = false;
    // The first pointer position reported, -1 until the first motion event.
    int PointerX = -1, PointerY = -1;
    Atom DeleteWindow = 0;
};

bool Slideshow::Open()
{
    const int screen = DefaultScreen(X);
    if (Settings.Where == Place::Root) {
        // XScreenSaver runs its display modes with "-root" and names its own window here.
        const char *given = std::getenv("XSCREENSAVER_WINDOW");
        // strtoul with base 0 accepts decimal ids and 0x-prefixed hex ids. An unset or empty
        // variable means the root window.
        Target = given && *given ? std::strtoul(given, nullptr, 0) : RootWindow(X, screen);
    } else if (Settings.Where == Place::GivenWindow) {
        Target = Settings.Window;
    } else {
        MakeOwnWindow();
    }
    XWindowAttributes attributes {};
    // XGetWindowAttributes on a vanished window raises BadWindow through NoteError, so TargetLost
    // is checked too. An InputOnly window cannot be drawn into.
    if (!Target || !XGetWindowAttributes(X, Target, &attributes) || TargetLost || attributes.c_class == InputOnly) {
        std::fprintf(stderr, "Saverhost: there is no window 0x%lx to draw into.\n", Target);
        return false;
    }
    TargetVisual = attributes.visual;
    Depth = attributes.depth;
    Colors = attributes.colormap ? attributes.colormap : DefaultColormap(X, screen);
    long events = ExposureMask | StructureNotifyMask;
    // Only windows made here get key, button and pointer events, so in root or given-window mode,
    // input never ends the show.
    if (Settings.Where == Place::FullScreen || Settings.Where == Place::OwnWindow)
        events |= KeyPressMask | ButtonPressMask | PointerMotionMask;
    XSelectInput(X, Target, events);
    Gc = XCreateGC(X, Target, 0, nullptr);
    // Resize makes the pixmap, image and font for the current size before Run draws anything.
    Resize(attributes.width, attributes.height);
    return true;
}

void Slideshow::MakeOwnWindow()
{
    const int screen = DefaultScreen(X);
    const bool full = Settings.Where == Place::FullScreen;
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel(X, screen);
    // override_redirect lets the full-screen window bypass the window manager, so it stays
    // borderless at the display's full size. Windowed mode opens at 960x640.
    attributes.override_redirect = full;
    const int width = full ? DisplayWidth(X, screen) : 960, height = full ? DisplayHeight(X, screen) : 640;
    Target = XCreateWindow(X, RootWindow(X, screen), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    OwnsTarget = true;
    XStoreName(X, Target, "Lumivue screen saver");
    // With WM_DELETE_WINDOW, closing the window sends a ClientMessage, which WaitUntil turns into
    // UserEnded.
    DeleteWindow = XInternAtom(X, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(X, Target, &DeleteWindow, 1);
    XMapRaised(X, Target);
    if (full) {
        // No pointer over the photos, and the keys come here whatever has the focus.
        char nothing = 0;
        // A 1x1 bitmap used as both shape and mask makes an invisible cursor.
        const Pixmap empty = XCreateBitmapFromData(X, Target, &nothing, 1, 1);
        XColor black {};
        const Cursor blank = XCreatePixmapCursor(X, empty, empty, &black, &black, 0, 0);
        XDefineCursor(X, Target, blank);
        XFreePixmap(X, empty);
        // XSync lets the server process the map before the grabs, which need a viewable window.
        XSync(X, False);
        XGrabKeyboard(X, Target, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        XGrabPointer(X, Target, True, ButtonPressMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None, blank,
                     CurrentTime);
    }
}

void Slideshow::Release()
{
    if (TextDraw)
        XftDrawDestroy(TextDraw);
    if (Font)
        XftFontClose(X, Font);
    if (Image) {
        Image->data = nullptr; // the pixels belong to ImageBytes
        XDestroyImage(Image);
    }
    if (Back)
        XFreePixmap(X, Back);
    // Clearing the handles lets Release run again from Resize and from the destructor without
    // freeing anything twice.
    TextDraw = nullptr;
    Font = nullptr;
    Image = nullptr;
    Back = 0;
}

void Slideshow::Resize(int width, int height)
{
    Release();
    // Sizes are kept at 1 or more, so the pixmap and image are never created with a zero size.
    Width = std::max(width, 1);
    Height = std::max(height, 1);
    Back = XCreatePixmap(X, Target, unsigned(Width), unsigned(Height), unsigned(Depth));
    // With null data and 0 bytes per line, Xlib derives the row stride from the 32-bit padding.
    // The pixels then live in ImageBytes, which Release detaches before XDestroyImage.
    Image = XCreateImage(X, TargetVisual, unsigned(Depth), ZPixmap, 0, nullptr, unsigned(Width), unsigned(Height), 32, 0);
    ImageBytes.assign(size_t(Image->bytes_per_line) * size_t(Height), 0);
    Image->data = ImageBytes.data();
    // TextDraw draws on Back, so captions land in the off-screen frame before it is copied to the
    // window.
    TextDraw = XftDrawCreate(X, Back, TargetVisual, Colors);
    // Captions stay readable from a small preview to a large screen.
    const double pixels = std::clamp(Height / 28, 11, 40);
    Font = XftFontOpen(X, DefaultScreen(X), XFT_FAMILY, XftTypeString, "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble,
                       pixels, nullptr);
}

int Slideshow::CaptionBand() const
{
    // Twice the line height, reserved below the photo only for slides that have a caption. It is 0
    // when no font opened.
    return Font ? (Font->ascent + Font->descent) * 2 : 0;
}

bool Slideshow::Prepare(size_t index, Picture &frame) const
{
    // The decoder and FitInto get the space above the caption. The fitted pixels are copied into a
    // full-window frame starting at its first pixel, and the rest of the frame stays 0 (black).
    const int band = Slides[index].Caption.empty() ? 0 : CaptionBand();
    Picture decoded;
    if (!DecodeJpeg(Slides[index].Jpeg, Width, Height - band, decoded))
        return false;
    // The photo fills the space above its caption; the frame is the whole window.
    const Picture fitted = FitInto(decoded, Width, Height - band);
    frame = Picture{Width, Height, std::vector<uint32_t>(size_t(Width) * size_t(Height), 0)};
    std::copy(fitted.Pixels.begin(), fitted.Pixels.end(), frame.Pixels.begin());
    return true;
}

void Slideshow::Present(const Picture &frame, const std::string &leaving, int leavingAlpha, const std::string &coming,
                        int comingAlpha)
{
    const Visual *visual = TargetVisual;
    // When the visual's pixels are 32-bit 0xRRGGBB in little-endian order, frame rows match image
    // memory. They are copied one row at a time because bytes_per_line may exceed Width * 4.
    if (Image->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
        visual->blue_mask == 0xFF && Image->byte_order == LSBFirst) {
        for (int y = 0; y < Height; ++y)
            std::memcpy(Image->data + size_t(y) * size_t(Image->bytes_per_line), &frame.Pixels[size_t(y) * size_t(Width)],
                        size_t(Width) * 4);
    } else {
        // Otherwise each pixel is split into its 8-bit channels and packed again for the visual's
        // masks.
        const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const uint32_t p = frame.Pixels[size_t(y) * size_t(Width) + size_t(x)];
                XPutPixel(Image, x, y, red.Place((p >> 16) & 0xFF) | green.Place((p >> 8) & 0xFF) | blue.Place(p & 0xFF));
            }
    }
    // The photo and both captions are composed on Back, then copied to the window in one
    // XCopyArea. XFlush sends the requests without waiting for a reply.
    XPutImage(X, Back, Gc, Image, 0, 0, 0, 0, unsigned(Width), unsigned(Height));
    DrawCaption(leaving, leavingAlpha);
    DrawCaption(coming, comingAlpha);
    XCopyArea(X, Back, Target, Gc, 0, 0, unsigned(Width), unsigned(Height), 0, 0);
    XFlush(X);
}

void Slideshow::DrawCaption(const std::string &text, int alpha)
{
    if (!Font || !TextDraw || text.empty() || alpha <= 0)
        return;
    // Cut to the window's width at a character's start, with an ellipsis.
    std::string shown = text;
    XGlyphInfo extents {};
    const auto measure = [&] {
        XftTextExtentsUtf8(X, Font, reinterpret_cast<const FcChar8 *>(shown.data()), int(shown.size()), &extents);
        return int(extents.xOff);
    };
    // Trims while the text is wider than 95% of the window. Each pass removes the three-byte
    // suffix added before plus one more byte. It then drops trailing continuation bytes (10xxxxxx)
    // and any lead byte (11xxxxxx), so the cut lands on a character's start, and appends the
    // suffix again.
    while (shown.size() > 1 && measure() > Width * 19 / 20) {
        shown.erase(shown.size() - (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6") == 0 ? 4 : 1));
        while (!shown.empty() && (uint8_t(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && uint8_t(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "\xE2\x80\xA6";
    }
    const int textWidth = measure();
    const int band = CaptionBand();
    // The baseline sits at the band's middle plus half of (ascent minus descent), which centres
    // the line in the band below the photo.
    const int baseline = Height - band + (band + Font->ascent - Font->descent) / 2;
    // White, premultiplied by the fade's alpha.
    const auto level = static_cast<unsigned short>(std::clamp(alpha, 0, 0xFFFF));
    // All four components carry the alpha: 0xFFFF gives opaque white and 0x8000 gives half-faded
    // white.
    const XRenderColor white{level, level, level, level};
    XftColor color {};
    // If the colour cannot be allocated, this caption is skipped for the frame.
    if (!XftColorAllocValue(X, TargetVisual, Colors, &white, &color))
        return;
    XftDrawStringUtf8(TextDraw, &color, Font, (Width - textWidth) / 2, baseline,
                      reinterpret_cast<const FcChar8 *>(shown.data()), int(shown.size()));
    XftColorFree(X, TargetVisual, Colors, &color);
}

bool Slideshow::WaitUntil(Clock::time_point deadline)
{
    // Drains every queued event before deciding. Done is checked again after each event so that a
    // stop is not delayed by many events.
    while (!Done()) {
        while (XPending(X) && !Done()) {
            XEvent event;
            XNextEvent(X, &event);
            switch (event.type) {
            case Expose:
                Exposed = true;
                break;
            case ConfigureNotify:
                // Only a size change of the target rebuilds the buffers. Moves and other windows'
                // events are ignored.
                if (event.xconfigure.window == Target &&
                    (event.xconfigure.width != Width || event.xconfigure.height != Height)) {
                    Resize(event.xconfigure.width, event.xconfigure.height);
                    Resized = true;
                }
                break;
            case DestroyNotify:
                TargetLost = TargetLost || event.xdestroywindow.window == Target;
                break;
            case ClientMessage:
                UserEnded = UserEnded || Atom(event.xclient.data.l[0]) == DeleteWindow;
                break;
            case KeyPress:
            case ButtonPress:
                UserEnded = UserEnded || Settings.Where == Place::FullScreen;
                break;
            case MotionNotify:
                // A full-screen saver ends when the mouse really moves, not at its first report.
                if (PointerX < 0) {
                    PointerX = event.xmotion.x_root;
                    PointerY = event.xmotion.y_root;
                } else if (std::abs(event.xmotion.x_root - PointerX) + std::abs(event.xmotion.y_root - PointerY) > 12) {
                    UserEnded = UserEnded || Settings.Where == Place::FullScreen;
                }
                break;
            default:
                break;
            }
        }
        // Returns early so that Run redraws after a resize or an exposure, or stops.
        if (Resized || Exposed || Done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Waits on the connection at most 250 ms at a time, so a stop flag set by a signal is seen
        // within that time even without events.
        pollfd connection{ConnectionNumber(X), POLLIN, 0};
        poll(&connection, 1, int(std::min<long long>(left, 250)));
    }
    return true;
}

int Slideshow::Run()
{
    // Example: 5 seconds per photo gives a 5000 ms hold and a fade of min(1200, 1666) = 1200 ms.
    // At 2 seconds, the fade is 666 ms.
    const auto holdFor = std::chrono::milliseconds(long(Settings.SecondsPerPhoto * 1000));
    const auto fadeFor = std::min(std::chrono::milliseconds(1200), holdFor / 3);
    // `shown` starts black at the window's size, so the first slide fades in from black.
    Picture shown{Width, Height, std::vector<uint32_t>(size_t(Width) * size_t(Height), 0)}, coming, mixed;
    size_t shownIndex = Slides.size(); // none yet: black
    size_t failures = 0;
    // index wraps to 0 after the last slide, so the show loops until Done.
    for (size_t index = 0; !Done(); index = (index + 1) % Slides.size()) {
        if (!Prepare(index, coming)) {
            // failures counts photos that failed one after another. When it reaches the slide
            // count, every slide has failed in a row, and the show ends with status 1.
            if (++failures >= Slides.size()) {
                std::fprintf(stderr, "Saverhost: none of the gallery's photos can be shown.\n");
                return 1;
            }
            continue;
        }
        failures = 0;
        // A resize during the last hold can leave `shown` at the old size. It is replaced with
        // black so that Blend gets two pictures of the same size.
        if (shown.Pixels.size() != coming.Pixels.size())
            shown = Picture{Width, Height, std::vector<uint32_t>(size_t(Width) * size_t(Height), 0)};
        // The conditional yields a new string, and binding it to the reference keeps that string
        // alive for this iteration.
        const std::string &leaving = shownIndex < Slides.size() ? Slides[shownIndex].Caption : std::string();
        const Clock::time_point start = Clock::now();
        for (;;) {
            // part runs from 0 to 1 over fadeFor. Example: 600 ms into a 1200 ms fade, part is
            // 0.5, giving Blend 128 of 256 and both captions alpha 0.
            const double part = std::chrono::duration<double>(Clock::now() - start) / fadeFor;
            if (part >= 1 || Done())
                break;
            // mixed is first made the size of `coming` by copying it, and Blend then writes into
            // it.
            if (mixed.Pixels.size() != coming.Pixels.size())
                mixed = coming;
            Blend(shown, coming, int(part * 256), mixed);
            // The old caption fades out in the first half, the new one in during the second, so
            // the two never overlap.
            Present(mixed, leaving, int(std::max(0.0, 1 - 2 * part) * 0xFFFF), Slides[index].Caption,
                    int(std::max(0.0, 2 * part - 1) * 0xFFFF));
            // Each fade step waits 40 ms while handling events, which gives at most about 25
            // frames a second.
            WaitUntil(Clock::now() + std::chrono::milliseconds(40));
            // After a resize, the fade continues from black with the slide prepared at the new
            // size. If that preparation fails, the fade ends.
            if (Resized) {
                Resized = false;
                shown = Picture{Width, Height, std::vector<uint32_t>(size_t(Width) * size_t(Height), 0)};
                if (!Prepare(index, coming))
                    break;
            }
        }
        shown = coming;
        shownIndex = index;
        // Holds the slide until start plus holdFor, so the fade counts toward the hold. Exposures
        // and resizes cause a redraw, and WaitUntil returns false when the time is up.
        while (!Done()) {
            Exposed = false;
            if (Resized) {
                Resized = false;
                // If this Prepare fails, `shown` keeps its old size and the size check below skips
                // drawing it.
                Prepare(index, shown);
            }
            if (shown.Width == Width && shown.Height == Height)
                Present(shown, std::string(), 0, Slides[index].Caption, 0xFFFF);
            if (!WaitUntil(start + holdFor))
                break;
        }
    }
    return 0;
}

} // namespace

int ShowSlides(const Options &options, const std::vector<Slide> &slides)
{
    // An empty list is refused before any X call, because Run's modulo needs at least one slide.
    if (slides.empty()) {
        std::fprintf(stderr, "Saverhost: the gallery has no photos to show.\n");
        return 1;
    }
    // A null name makes Xlib use $DISPLAY.
    Display *display = XOpenDisplay(options.Display.empty() ? nullptr : options.Display.c_str());
    if (!display) {
        // XDisplayName(nullptr) gives $DISPLAY's value, or an empty string when it is unset.
        const char *name = options.Display.empty() ? XDisplayName(nullptr) : options.Display.c_str();
        if (*name)
            std::fprintf(stderr, "Saverhost: cannot open the X display %s.\n", name);
        else
            std::fprintf(stderr, "Saverhost: no X display to draw on ($DISPLAY is not set).\n");
        return 1;
    }
    CatchEndSignals();
    // Installed before any window work, so a window that vanishes during Open is only noted
    // instead of ending the program through Xlib's default handler.
    XSetErrorHandler(NoteError);
    int status = 1;
    {
        // The inner scope destroys the Slideshow and frees its X resources before the display is
        // closed.
        Slideshow show(display, options, slides);
        if (show.Open())
            status = show.Run();
    }
    XCloseDisplay(display);
    return status;
}

} // namespace saver
