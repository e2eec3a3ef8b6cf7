// The counters through which a form's X11 window tells the window manager that what it
// asked for is drawn (_NET_WM_SYNC_REQUEST, the basic counter every window manager reads
// and the extended one mutter reads, which counts every frame), and the re-assertion of the
// window's opacity that mutter needs under XWayland once a frame is on the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "x11/x11_window.h"

#include <X11/extensions/sync.h>

namespace orv::backend::x11 {

class SyncCounters {
public:
    explicit SyncCounters(FormWindowState& window) : w_(window) {}
    ~SyncCounters();
    SyncCounters(const SyncCounters&) = delete;
    SyncCounters& operator=(const SyncCounters&) = delete;

    // Makes both counters and names them on the window; throws backend::Error where the
    // server refuses.
    void Create();
    // _NET_WM_SYNC_REQUEST: the value the window manager waits for once the configure
    // that follows is drawn.
    void OnSyncRequest(const XClientMessageEvent& e);
    // A configure notice came; true where the window manager waits for it to be drawn.
    bool Configured();
    void OnFrameDrawn(const XClientMessageEvent& e);
    // Around a paint of the window.
    void BeginFrame();
    void EndFrame();
    // After a paint: the opacity written again, once, after the first paint since mapping.
    void AfterPaint();
    // After any paint there was: the basic counter told, where a resize waits for it.
    void Update();
    // The window was mapped.
    void Mapped();

private:
    void ReassertOpacity() const;

    FormWindowState& w_;
    XSyncCounter sync_counter_ = 0;   // the value a window manager asked for, once that configure is drawn
    XSyncCounter frame_counter_ = 0;  // odd while a frame is drawn, even once it is (mutter's extension)
    std::int64_t frame_value_ = 0;
    std::int64_t sync_wanted_ = 0;  // the value the window manager waits for, once drawn
    bool sync_pending_ = false, sync_extended_ = false, configured_since_sync_ = false;
    bool opacity_after_paint_ = false;
    std::optional<std::int64_t> opacity_on_frame_;  // written again once this frame is on the screen
};

}  // namespace orv::backend::x11
