/*
 * Opens an SDL window, lets Cairo paint its pixels on the CPU, and turns SDL events into calls on
 * the view tree's windows. A frame goes through context(), which gets its pixels from target(),
 * then present(), which sends the changed rectangles. On X11 the main thread and X11Frame's sender
 * thread hand one shared image back and forth; otherwise SDL's window surface or an image in
 * memory is used. Atomics at file level carry a lost X connection between Xlib's handlers and the
 * backend. The event translator stands apart, keeping weak window references and the touches in
 * progress.
 */
#include "platform/uikit/UISDLWindow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "platform/uikit/XErrorTrap.hpp"

namespace {
const os_log_t& uiLog() {
    static const os_log_t& log = os_log_create_lasting("Brindle", "UI");
    return log;
}

// Atomic because Xlib calls the handlers below on whichever thread was using the connection, the
// sender thread included.
std::atomic<UISDLBackend::DisplayLost> displayLost{nullptr};
std::atomic<bool> windowLost{false};
// Set while the program takes its window down: requests still under way on it fail harmlessly.
std::atomic<bool> windowClosing{false};
XErrorHandler previousErrorHandler = nullptr;
// The connections the frames are shown on: there a window that went away fails the next put.
std::mutex framesLock;
std::vector<Display*> frameDisplays;

void lose(Display* display, const std::string& why) {
    // The exchange lets the first loss alone be logged, though the window may be missed on several
    // connections; the handler is called for each report, so it must bear repeated calls.
    if (!windowLost.exchange(true))
        os_log_with_type(uiLog(), OSLogType::error,
                         std::string("Lost the window on the X server ") + DisplayString(display) + ": " + why);
    if (const auto lost = displayLost.load()) lost();
}
// Xlib does not go on after this returns: it calls the connection's exit handler, which by default
// ends the process. That is why reportLoss installs onIOErrorExit on each connection.
int onIOError(Display* display) {
    lose(display, "the connection closed");
    return 0;
}
// Returning leaves the connection closed instead of ending the process.
void onIOErrorExit(Display*, void*) {}
// The order of the tests matters: errors after a loss are dropped first, then those expected
// during closing. Next, a missing drawable on a frame connection counts as a loss. What remains,
// such as the same error on a connection that is not in frameDisplays, goes to the handler that
// was there before.
int onXError(Display* display, XErrorEvent* e) {
    if (windowLost) return 0;  // what is left of the lost window's requests
    if (windowClosing && (e->error_code == BadDrawable || e->error_code == BadWindow)) return 0;
    if (e->error_code == BadDrawable || e->error_code == BadWindow) {
        std::lock_guard lock(framesLock);
        if (std::find(frameDisplays.begin(), frameDisplays.end(), display) != frameDisplays.end()) {
            lose(display, "the server destroyed it");
            return 0;
        }
    }
    return previousErrorHandler ? previousErrorHandler(display, e) : 0;
}
// A lost connection of this display goes to the handler, when there is one.
void reportLoss(Display* display) {
    if (displayLost.load()) XSetIOErrorExitHandler(display, onIOErrorExit, nullptr);
}
void watchFrame(Display* display, bool watch) {
    std::lock_guard lock(framesLock);
    // Erasing first keeps a display in the list at most once, and makes the same call serve for
    // removal.
    std::erase(frameDisplays, display);
    if (watch) frameDisplays.push_back(display);
}
}  // namespace

void UISDLBackend::setDisplayLostHandler(DisplayLost handler) {
    const bool was = displayLost.exchange(handler) != nullptr;
    windowLost = false;
    windowClosing = false;
    XSetIOErrorHandler(handler ? onIOError : nullptr);
    // The old handler is saved only on the change from unset to set. Saving it again when one
    // handler replaces another would store onXError as its own predecessor, and an error passed on
    // would then recurse without end.
    if (handler && !was) previousErrorHandler = XSetErrorHandler(onXError);
    if (!handler && was) XSetErrorHandler(previousErrorHandler);
}

// ---- frames shown through shared memory on X11

// The window's pixels in a shared-memory image on a connection of its own. A thread of its own
// sends each update and waits until the server has copied the image; the next paint waits for
// that (by then long past), so the main thread never waits for the server's round trip, as it
// would with SDL's window surface update. The connection is used by one thread at a time: the
// sender while an update is out, else the main thread.
class UISDLBackend::X11Frame {
public:
    // Null means the caller must do without shared memory. Once the frame object exists, an early
    // return runs its destructor, which stops watching the connection and closes it.
    static std::unique_ptr<X11Frame> open(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
        if (!display) return nullptr;
        reportLoss(display);
        watchFrame(display, true);
        std::unique_ptr<X11Frame> frame(new X11Frame(display, info.info.x11.window));
        XWindowAttributes a;
        // The masks ask for red, green and blue at the places Cairo's 32-bit word has them, so
        // painted pixels go to the server without conversion.
        const bool rgb = XGetWindowAttributes(display, frame->window_, &a) && (a.depth == 24 || a.depth == 32) &&
                         a.visual->red_mask == 0xff0000 && a.visual->green_mask == 0xff00 &&
                         a.visual->blue_mask == 0xff;
        if (!rgb || !XShmQueryExtension(display)) return nullptr;
        frame->visual_ = a.visual, frame->depth_ = a.depth;
        frame->completion_ = XShmGetEventBase(display) + ShmCompletion;
        frame->gc_ = XCreateGC(display, frame->window_, 0, nullptr);
        // Started last, since the thread reads the graphics context and the completion event's
        // number without a lock.
        frame->sender_ = std::thread([f = frame.get()] { f->send(); });
        // Woken, it does not preempt the main thread that woke it (it runs on a free core, or
        // at the next tick).
        sched_param none{};
        pthread_setschedparam(frame->sender_.native_handle(), SCHED_BATCH, &none);
        return frame;
    }
    // The sender is joined before anything is freed, because until then it may be using the
    // connection and the image. An update still out is finished first: send() leaves its loop only
    // when sending_ is false.
    ~X11Frame() {
        if (sender_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            changed_.notify_all();
            sender_.join();
        }
        release();
        if (gc_) XFreeGC(display_, gc_);
        watchFrame(display_, false);
        XCloseDisplay(display_);
    }

    // An image of w × h pixels the server no longer reads; false when none can be made.
    bool ready(int w, int h) {
        // Even an image of the right size is not handed out until the sender is done with it;
        // painting earlier could change pixels the server is still copying.
        waitForServer();
        if (image_ && image_->width == w && image_->height == h) return true;
        release();
        image_ = XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, &shm_, unsigned(w), unsigned(h));
        const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        // Cairo needs native-endian 32-bit words and rows that are a multiple of 4 bytes; an image
        // of another layout is given up.
        if (!image_ || image_->bits_per_pixel != 32 || image_->byte_order != native || image_->bytes_per_line % 4)
            return release(), false;
        // Rows may be padded, so the size comes from the image's own row length: 800 × 600 pixels
        // with rows of 3200 bytes take 1,920,000 bytes.
        shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(h), IPC_CREAT | 0600);
        if (shm_.shmid < 0) return release(), false;
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1);
        if (attached) {
            // The server attaches the segment by its own means and reports a refusal as an X
            // error, not through a return value here; a server on another machine cannot reach it,
            // for instance. attached_ is set only on success, so release() never detaches what the
            // server does not hold.
            XErrorTrap trap(display_);
            XShmAttach(display_, &shm_);
            attached_ = attached = !trap.failed();
        }
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone with the last detach, even after a crash
        if (!attached) return release(), false;
        return true;
    }
    unsigned char* pixels() const { return reinterpret_cast<unsigned char*>(image_->data); }
    int stride() const { return image_->bytes_per_line; }

    void show(const std::vector<SDL_Rect>& rects) {
        if (rects.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock together with sending_, so the sender sees the rectangles and the
            // flag as one change. The call returns before anything is sent; the image must not be
            // painted on again until ready() has returned.
            queued_ = rects;
            sending_ = true;
        }
        changed_.notify_all();
    }

private:
    X11Frame(Display* display, Window window) : display_(display), window_(window) {}

    // The sender thread.
    void send() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || sending_; });
            // Reached with nothing to send only when stop_ is set, so an update queued before the
            // stop still goes out.
            if (!sending_) return;
            const std::vector<SDL_Rect> rects = std::move(queued_);
            // The lock is dropped for the whole exchange with the server. It is sending_, still
            // true, that keeps the main thread off the connection and the image meanwhile.
            lock.unlock();
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const auto& r = rects[i];
                XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h),
                             i + 1 == rects.size());  // the last one reports when all are copied
            }
            XFlush(display_);
            copying_ = true;
            waitForCopy();
            lock.lock();
            sending_ = false;
            changed_.notify_all();
        }
    }
    // Main thread: until the sender is done with the connection and the image.
    void waitForServer() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !sending_; });
    }
    // A put the server refused sends no completion: a server silent for long is not waited for.
    void waitForCopy() {
        // The deadline is fixed once, so other events do not extend the wait: after 100 ms spent
        // on them, poll gets at most the remaining 150.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWait);
        while (copying_) {
            // Xlib may already have read the completion into its own queue, where poll on the
            // socket would not see it, so the queue is emptied before each poll.
            while (copying_ && XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == completion_) copying_ = false;
            }
            if (!copying_) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            // Timeout and poll error both end the wait as if the copy were done, so the main
            // thread cannot hang in waitForServer() on a put that gets no answer.
            if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0) copying_ = false;
        }
    }
    static constexpr int kServerWait = 250;
    void release() {
        waitForServer();
        // The sync makes sure the server has processed the detach before this side unmaps the
        // memory.
        if (attached_) XShmDetach(display_, &shm_), XSync(display_, False);
        attached_ = false;
        if (image_) {
            // shmat reports failure as -1, not null, so both values mean there is nothing to
            // unmap. The pointer is then cleared so that XDestroyImage is not left with the
            // address of memory that is gone.
            if (image_->data && image_->data != reinterpret_cast<char*>(-1)) shmdt(image_->data);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        image_ = nullptr;
        shm_ = {};
    }

    Display* display_;
    Window window_;
    Visual* visual_ = nullptr;
    int depth_ = 0, completion_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false, copying_ = false;
    std::thread sender_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SDL_Rect> queued_;
    bool sending_ = false, stop_ = false;
};

// ---- backend

CGFloat UISDLBackend::displayScale() {
    // Text that atof cannot read gives 0 and, like a negative number, falls through to the
    // display's DPI. Unlike the DPI result, this value is not rounded, so 1.5 stays 1.5.
    if (const char* s = std::getenv("BRINDLE_UI_SCALE")) {
        double v = std::atof(s);
        if (v > 0) return v;
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 1;
    // 120 DPI is 1.25 and gives 1; 144 DPI is 1.5 and gives 2; 40 DPI would round to 0 and is
    // raised to 1.
    return std::max(1.0, std::round(ddpi / 96.0));
}

namespace {
constexpr int kShowWait = 5000;

// Shown means viewable on the server, not only asked for: without a window manager nothing else
// maps a window whose map request was lost, and SDL reports it shown all the same.
bool showWindow(SDL_Window* window) {
    SDL_ShowWindow(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Without X11 there is no server to ask, so SDL's own flag has to do.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
    Display* display = info.info.x11.display;
    reportLoss(display);
    const Window xwindow = info.info.x11.window;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowWait);
    for (int tries = 0;; ++tries) {
        // Each round lets the server work through what was sent before, so the state read next
        // reflects the latest map request.
        XSync(display, False);
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, xwindow, &a) && a.map_state == IsViewable) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        // The request is repeated about every 100 ms (each tenth try, 10 ms apart), starting with
        // the first. A window that is mapped but not yet viewable is only waited for.
        if (a.map_state == IsUnmapped && tries % 10 == 0) XMapRaised(display, xwindow);
        SDL_Delay(10);
    }
}
}  // namespace

std::unique_ptr<UISDLBackend> UISDLBackend::open(const std::string& title, CGSize points, CGFloat scale) {
    if (!(scale > 0)) scale = displayScale();
    // The window surface in memory, never through a GPU renderer (which would also remake the window).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Rounded to the nearest pixel, as resize() does, so both reach the same size: 333 points at
    // 1.5 are 499.5 and become 500. At least one pixel is asked for.
    int w = std::max(1, int(std::lround(points.width * scale)));
    int h = std::max(1, int(std::lround(points.height * scale)));
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        os_log_with_type(uiLog(), OSLogType::error, std::string("Cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    if (!showWindow(window)) {
        os_log_with_type(uiLog(), OSLogType::error,
                         "Cannot show the window: the X server has not mapped it within " +
                             std::to_string(kShowWait) + " ms");
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // From here the backend owns the window and its destructor destroys it; the failure paths
    // above had to do so themselves.
    std::unique_ptr<UISDLBackend> backend(new UISDLBackend(window, scale));
    backend->x11_ = X11Frame::open(window);
    // Sets points_, which the constructor leaves at its default and target() needs to make a
    // context.
    backend->resize(points);
    return backend;
}

UISDLBackend::UISDLBackend(SDL_Window* window, CGFloat scale) : window_(window), scale_(scale) {}

void UISDLBackend::checkWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (windowLost || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XWindowAttributes a{};
    // Without the trap, the error for a vanished window would go to the program's X error handler
    // instead of being turned into a loss here.
    XErrorTrap trap(display);
    if (!XGetWindowAttributes(display, info.info.x11.window, &a) || trap.failed()) lose(display, "the server no longer has it");
}

UISDLBackend::~UISDLBackend() {
    // Set before any teardown, so that errors from requests still out on the window are swallowed
    // by onXError. The context goes before x11_, because its Cairo surface may lie over the shared
    // image that x11_ unmaps.
    windowClosing = true;
    context_.reset();
    x11_.reset();
    // A lost window cannot be destroyed: SDL would wait for the server to unmap it.
    if (!windowLost) SDL_DestroyWindow(window_);
}

std::uint32_t UISDLBackend::windowID() const { return SDL_GetWindowID(window_); }

double UISDLBackend::refreshInterval() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
}

void UISDLBackend::resize(CGSize points) {
    // At least one point each way, so the window never gets a zero or negative size.
    points_ = {std::max(points.width, 1.0), std::max(points.height, 1.0)};
    context_.reset();  // remade at the next use, at the new size
    painted_ = {};
    int w = int(std::lround(points_.width * scale_)), h = int(std::lround(points_.height * scale_));
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window_, &cw, &ch);
    // A size the window already has is not asked for again, which keeps a resize that follows the
    // window's own change from sending another request.
    if (cw != w || ch != h) SDL_SetWindowSize(window_, w, h);
}

void UISDLBackend::setMinimumPixelSize(CGSize pixels) {
    // Rounded up, so the limit is never below what was asked.
    const int w = std::max(1, int(std::ceil(pixels.width))), h = std::max(1, int(std::ceil(pixels.height)));
    SDL_SetWindowMinimumSize(window_, w, h);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window_, &cw, &ch);
    // Only the side that is too small grows: with a minimum of 300 × 200, a window of 250 × 400
    // becomes 300 × 400.
    if (cw < w || ch < h) SDL_SetWindowSize(window_, std::max(cw, w), std::max(ch, h));
}

// Chooses the pixels anew on each call, since a resize or SDL can replace them between frames: the
// shared image first, then SDL's surface, then an image of the context's own. The reference
// returned is valid until the context is next remade.
CGCairoContext& UISDLBackend::target() {
    Painted now;
    if (x11_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (x11_->ready(w, h))
            now = {nullptr, x11_->pixels(), w, h, x11_->stride()};
        else
            x11_.reset();  // SDL's window surface from now on
    }
    SDL_Surface* s = x11_ ? nullptr : SDL_GetWindowSurface(window_);
    // Direct painting needs pixels that can be written without locking, whole 32-bit words per
    // row, and a colour order that matches Cairo's.
    if (s && s->pixels && !SDL_MUSTLOCK(s) && s->pitch % 4 == 0 &&
        (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888))
        now = {s, s->pixels, s->w, s->h, s->pitch};
    // When neither source gives pixels, both records are empty and compare equal, so a context
    // over its own image is kept as well.
    if (context_ && now == painted_) return *context_;
    // Cleared before trying, so after a failure the empty record tells updateWindow() that the
    // pixels still have to be copied.
    painted_ = {};
    if (now.pixels) {
        // Cairo's ARGB32 is the same 32-bit word; a depth-24 window ignores the top byte.
        cairo_surface_t* pixels = cairo_image_surface_create_for_data(static_cast<unsigned char*>(now.pixels),
                                                                      CAIRO_FORMAT_ARGB32, now.w, now.h, now.pitch);
        if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) {
            context_ = std::make_unique<CGCairoContext>(pixels, points_, scale_);
            painted_ = now;
        }
        cairo_surface_destroy(pixels);
        if (painted_.pixels) return *context_;
        // Recurses once at most: with x11_ gone, the second call goes to SDL's surface.
        if (x11_) return x11_.reset(), target();
    }
    context_ = std::make_unique<CGCairoContext>(points_, scale_);
    return *context_;
}

bool UISDLBackend::updateWindow(const std::vector<CGRect>& rects) {
    if (!context_) return true;  // nothing painted
    cairo_surface_t* image = context_->surface();
    // Cairo may hold back drawing; the flush brings it into the pixels before they are read
    // without its knowledge.
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    SDL_Surface* target = nullptr;
    if (!x11_) {
        target = SDL_GetWindowSurface(window_);
        if (!target) return false;
        // Painted on a window surface SDL has replaced since: the replacement's full repaint follows.
        if (painted_.surface && painted_.surface != target) return true;
        // The surface may be smaller than the painted image after a resize, so the rectangles are
        // clipped to the area both have.
        w = std::min(w, target->w), h = std::min(h, target->h);
    }
    std::vector<SDL_Rect> pixels;
    for (const auto& r : rects) {
        // Rounded outward, so pixels touched only in part are included: at scale 1.5, x from 10.3
        // to 20.2 is 15.45 to 30.3 and covers pixels 15 up to 31, 16 wide. Rectangles left empty
        // by the clipping are dropped.
        const int x0 = std::max(int(std::floor(r.minX() * scale_)), 0), y0 = std::max(int(std::floor(r.minY() * scale_)), 0);
        const int x1 = std::min(int(std::ceil(r.maxX() * scale_)), w), y1 = std::min(int(std::ceil(r.maxY() * scale_)), h);
        if (x1 > x0 && y1 > y0) pixels.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    if (pixels.empty()) return true;
    // True here means handed to the sender, not yet shown.
    if (x11_) return x11_->show(pixels), true;
    if (!painted_.surface) {
        // Wraps the context's image without copying it, so it must be freed before that image goes
        // away.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
            cairo_image_surface_get_height(image), 32, cairo_image_surface_get_stride(image), SDL_PIXELFORMAT_ARGB8888);
        if (!source) return false;
        // The pixels have to replace the old ones, alpha included; blending would mix translucent
        // ones with the previous frame.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        for (auto p : pixels) {
            SDL_Rect to = p;
            SDL_BlitSurface(source, &p, target, &to);
        }
        SDL_FreeSurface(source);
    }
    return SDL_UpdateWindowSurfaceRects(window_, pixels.data(), int(pixels.size())) == 0;
}

void UISDLBackend::present(const std::vector<CGRect>& rects) {
    const auto began = frameObserver_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    if (!updateWindow(rects))
        os_log_with_type(uiLog(), OSLogType::error, std::string("Cannot update the window: ") + SDL_GetError());
    if (!frameObserver_) return;
    const auto ended = std::chrono::steady_clock::now();
    // Without a context() call since the last present, painting counts as 0 seconds. Otherwise,
    // with context() first used at 0 ms, present entered at 4 and done at 5, the observer gets
    // 0.004 and 0.001.
    const auto from = painting_ ? paintBegan_ : began;
    painting_ = false;
    frameObserver_(rects, std::chrono::duration<double>(began - from).count(),
                   std::chrono::duration<double>(ended - began).count());
}

// ---- input

namespace {
std::optional<UIKey> editingKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_BACKSPACE: return UIKey::backspace;
    case SDLK_LEFT: return UIKey::left;
    case SDLK_RIGHT: return UIKey::right;
    case SDLK_HOME: return UIKey::home;
    case SDLK_END: return UIKey::end;
    // The letters are mapped with or without Ctrl, so the receiver of pressKey has to check the
    // modifiers to tell Ctrl+A from a plain a.
    case SDLK_a: return UIKey::a;
    case SDLK_c: return UIKey::c;
    case SDLK_x: return UIKey::x;
    case SDLK_v: return UIKey::v;
    case SDLK_RETURN: case SDLK_KP_ENTER: return UIKey::enter;
    case SDLK_ESCAPE: return UIKey::escape;
    case SDLK_UP: return UIKey::up;
    case SDLK_DOWN: return UIKey::down;
    default: return std::nullopt;
    }
}
}  // namespace

// Held weakly: registering a window does not keep it alive, and windowFor() gives null once it is
// gone.
void UISDLEventTranslator::addWindow(std::uint32_t id, const std::shared_ptr<UIWindow>& window) { windows_[id] = window; }

void UISDLEventTranslator::removeWindow(std::uint32_t id) { windows_.erase(id); }

std::shared_ptr<UIWindow> UISDLEventTranslator::windowFor(std::uint32_t id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.lock();
}

CGPoint UISDLEventTranslator::points(const UIWindow& w, double x, double y) const {
    CGFloat s = const_cast<UIWindow&>(w).screenScale();
    // A pixel position of 300 at scale 2 is 150 points.
    return {x / s, y / s};
}

bool UISDLEventTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            // Only forgets the window, which makes its later events go nowhere; closing one of two
            // returns true and the loop goes on.
            removeWindow(e.window.windowID);
            return !windows_.empty();
        }
        handleWindowEvent(e.window);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        auto w = windowFor(e.button.windowID);
        if (!w) return true;
        CGPoint at = points(*w, e.button.x, e.button.y);
        pointer_ = at, pointerWindow_ = e.button.windowID;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            mouseDown_ = true;
            w->touchDown(0, at);
        } else if (mouseDown_) {
            // A release with no press on record is ignored, as happens when the pointer left the
            // window in between and the touch was cancelled.
            mouseDown_ = false;
            w->touchUp(0, at);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        auto w = windowFor(e.motion.windowID);
        if (!w) return true;
        pointer_ = points(*w, e.motion.x, e.motion.y), pointerWindow_ = e.motion.windowID;
        if (mouseDown_) w->touchMove(0, pointer_);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
        auto w = windowFor(e.wheel.windowID);
        if (!w) return true;
        CGPoint at = points(*w, e.wheel.mouseX, e.wheel.mouseY);
        // With natural scrolling SDL reports the amounts reversed: -1 with the flipped flag
        // becomes 1.
        double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        w->scrollWheel(at, sign * e.wheel.preciseX, sign * e.wheel.preciseY);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: handleFinger(e.tfinger); return true;
    case SDL_TEXTINPUT:
        if (auto w = windowFor(e.text.windowID)) w->typeText(e.text.text);
        return true;
    case SDL_KEYDOWN: {
        const auto key = editingKey(e.key.keysym.sym);
        if (!key) return true;
        const auto mod = e.key.keysym.mod;
        if (auto w = windowFor(e.key.windowID))
            w->pressKey(*key, {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0});
        return true;
    }
    default: return true;
    }
}

void UISDLEventTranslator::handleFinger(const SDL_TouchFingerEvent& e) {
    auto w = windowFor(e.windowID);
    if (!w && windows_.size() == 1) w = windows_.begin()->second.lock();  // touch screens may name no window
    if (!w) return;
    CGSize size = w->bounds().size;
    // SDL gives finger positions as fractions of the window, so no scale is involved: 0.25 across
    // a window 400 points wide is 100.
    CGPoint at{e.x * size.width, e.y * size.height};
    // Finger ids are told apart per touch device, so the device is part of the key.
    auto key = std::make_pair(std::int64_t(e.touchId), std::int64_t(e.fingerId));
    if (e.type == SDL_FINGERDOWN) {
        int id = nextFinger_++;
        fingers_[key] = id;
        w->touchDown(id, at);
        return;
    }
    auto it = fingers_.find(key);
    // A finger whose touch was cancelled is no longer in the map; its later moves and its lift are
    // ignored until it comes down again.
    if (it == fingers_.end()) return;
    if (e.type == SDL_FINGERMOTION) {
        w->touchMove(it->second, at);
    } else {
        w->touchUp(it->second, at);
        fingers_.erase(it);
        // Numbering starts over only when no finger is left. With 1 and 2 down, lifting 1 and
        // adding another gives 3, never a second 2.
        if (fingers_.empty()) nextFinger_ = 1;
    }
}

void UISDLEventTranslator::handleWindowEvent(const SDL_WindowEvent& e) {
    auto w = windowFor(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_LEAVE:
        // The records are cleared along with the window's touches, so that a later move or release
        // does not continue a touch the views have seen cancelled.
        mouseDown_ = false;
        fingers_.clear();
        w->pointerLeft();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        mouseDown_ = false;
        fingers_.clear();
        w->cancelAllTouches();
        UIApplicationSetActive(false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        UIApplicationSetActive(true);
        // What was on screen may be lost while the window was away, so the whole of it is painted
        // again.
        w->addDamage(w->bounds());
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The event carries pixels, so 800 × 600 at scale 2 gives a frame of 400 × 300 points.
        CGPoint size = points(*w, e.data1, e.data2);
        w->setFrame({0, 0, size.x, size.y});
        w->addDamage(w->bounds());
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED: w->addDamage(w->bounds()); break;
    default: break;
    }
}
