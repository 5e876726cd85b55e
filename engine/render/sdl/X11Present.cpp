/*
 * Presents parts of an SDL window surface through Xlib directly. `create` takes the display and
 * window out of SDL, accepts them only if the visual stores pixels in the same words as the
 * surface, and keeps them in a Connection with a graphics context of its own. Each `put` then lays
 * an XImage header over the surface's memory and lets Xlib copy the clipped rectangles into
 * requests. The display remains SDL's, so an X11Present must be destroyed while SDL still has it
 * open.
 */
#include "X11Present.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

namespace engine::sdl {

struct X11Present::Connection {
    Display* display = nullptr; // SDL's, not owned
    Window window = 0;
    GC gc = nullptr; // owned
    // Copied into the XImage of each `put`, because XPutImage needs the image's depth to equal the
    // window's.
    int depth = 0;
};

namespace {

// The window's pixels as the window's surface holds them: 32-bit words, red in bits 16..23. SDL
// may give the window a direct-colour visual (for gamma ramps); its surface's words are sent to
// such a window as they are, so ours are too.
bool visualMatchesSurface(Display* display, const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
        visual->red_mask != 0xff0000 || visual->green_mask != 0x00ff00 ||
        visual->blue_mask != 0x0000ff || (attributes.depth != 24 && attributes.depth != 32)) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    // Depth alone does not give the storage size: a server may pack depth 24 into 24 bits per
    // pixel, and the surface's 32-bit words would then not line up.
    const bool wordPixels =
        formats != nullptr && std::any_of(formats, formats + count, [&](const auto& format) {
            return format.depth == attributes.depth && format.bits_per_pixel == 32;
        });
    if (formats != nullptr) {
        XFree(formats);
    }
    return wordPixels;
}

} // namespace

std::unique_ptr<X11Present> X11Present::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version before it fills in the struct, so it must be set ahead of the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->display = info.info.x11.display;
    connection->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection->display, connection->window, &attributes) == 0 ||
        !visualMatchesSurface(connection->display, attributes)) {
        logPrint(LogPriority::Info, kEngineLogTag,
                 "X11Present: the window's visual is not 24-bit colour in words; SDL presents");
        return nullptr;
    }
    connection->depth = attributes.depth;
    // Made last, because Connection does not free it: only ~X11Present does, so the returns above
    // have nothing to clean up.
    connection->gc = XCreateGC(connection->display, connection->window, 0, nullptr);
    if (connection->gc == nullptr) {
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique.
    return std::unique_ptr<X11Present>(new X11Present(std::move(connection)));
}

X11Present::X11Present(std::unique_ptr<Connection> connection)
    : connection(std::move(connection)) {}

X11Present::~X11Present() {
    XFreeGC(connection->display, connection->gc);
}

bool X11Present::put(const SDL_Surface& screen, const SDL_Rect* rects, int count) {
    // Both formats are 32-bit words with red in bits 16..23 and differ only in the top byte, so
    // one set of masks serves them.
    if (screen.format == nullptr || (screen.format->format != SDL_PIXELFORMAT_ARGB8888 &&
                                     screen.format->format != SDL_PIXELFORMAT_RGB888)) {
        return false;
    }
    // An image over the surface's own memory: nothing is copied before the request is written.
    XImage image{};
    image.width = screen.w;
    image.height = screen.h;
    image.format = ZPixmap;
    image.data = static_cast<char*>(screen.pixels);
    image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = connection->depth;
    image.bytes_per_line = screen.pitch;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0x00ff00;
    image.blue_mask = 0x0000ff;
    // Fills in the image's function pointers from the fields above, so it comes after them.
    // XDestroyImage must not follow: it would free the pixels, which are the surface's.
    if (XInitImage(&image) == 0) {
        return false;
    }
    const SDL_Rect whole{0, 0, screen.w, screen.h};
    for (int i = 0; i < count; ++i) {
        SDL_Rect part;
        // On an 800x600 surface, {790, 590, 20, 20} becomes {790, 590, 10, 10}; a rectangle wholly
        // outside is skipped.
        if (SDL_IntersectRect(&rects[i], &whole, &part)) {
            XPutImage(connection->display, connection->window, connection->gc, &image, part.x,
                      part.y, part.x, part.y, static_cast<unsigned>(part.w),
                      static_cast<unsigned>(part.h));
        }
    }
    XFlush(connection->display);
    return true;
}

} // namespace engine::sdl
