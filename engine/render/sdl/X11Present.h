#pragma once

#include <memory>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace engine::sdl {

// Shows rectangles of a window's surface on an X11 window with plain image requests, flushed and
// not waited for. SDL's own update of the window surface ends with a round trip to the X server
// (it must not draw into the shared memory the server may still be reading), so every present
// blocks our thread until the server has drawn, a second wake-up for each change of a still
// table's clock; image requests carry their pixels in the request itself, so the frame's thread
// goes on at once.
class X11Present {
public:
    // Null where the window is not an X11 window, or its visual is not the 24-bit colour
    // with 32-bit pixels that the window's surface holds (the caller then presents through SDL).
    static std::unique_ptr<X11Present> create(SDL_Window* window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Sends the rectangles of `screen` (the window's surface, ARGB8888 or RGB888) to the window,
    // clipped to the surface; false, with nothing sent, when the surface has another format.
    bool put(const SDL_Surface& screen, const SDL_Rect* rects, int count);

private:
    struct Connection;
    explicit X11Present(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection;
};

} // namespace engine::sdl
