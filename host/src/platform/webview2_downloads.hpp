#pragma once

#include <functional>

#include "platform/webview2_api.hpp"

namespace lanxi::platform::webview2 {

// Every download of the view asks where to save it: a save dialog owned by `owner`, opened on
// the Downloads folder with the suggested file name; cancelling the dialog cancels the
// download. `post` runs a task later on the window's thread (the dialog must not run inside
// the event).
void ask_download_destinations(ICoreWebView2_4* view, HWND owner,
                               std::function<void(std::function<void()>)> post);

}  // namespace lanxi::platform::webview2
