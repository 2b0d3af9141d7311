// The Windows implementation of the platform layer: a Win32 window holding a WebView2
// controller, with the page's own origin served from the asset store.
// clang-format off
#include <windows.h>
// clang-format on
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <deque>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/link_policy.hpp"
#include "platform/platform.hpp"
#include "platform/webview2_api.hpp"
#include "platform/webview2_cookies.hpp"
#include "platform/webview2_downloads.hpp"
#include "platform/webview2_loader.hpp"
#include "platform/webview2_options.hpp"
#include "platform/webview2_permissions.hpp"
#include "platform/win32_com.hpp"
#include "store/resolver.hpp"

namespace lanxi::platform {

namespace {

using namespace webview2;
using win32::ComPtr;
using win32::make_handler;

constexpr wchar_t kWindowClass[] = L"com.lanxi.orders.main";
// Messages from WM_APP upwards are set aside for an application's own use, so this one cannot
// collide with a system message.
constexpr UINT kRunTask = WM_APP + 1;
constexpr int kIconResource = 32512;

// Where the web view keeps the page's storage: %LOCALAPPDATA%\com.lanxi.orders.
std::filesystem::path profile_folder(const app::AppContext& context) {
  PWSTR local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) {
    // SHGetKnownFolderPath wants its result freed after a failure too, and CoTaskMemFree accepts
    // null.
    CoTaskMemFree(local);
    throw PlatformError("the local application data folder is unavailable");
  }
  std::filesystem::path folder(local);
  CoTaskMemFree(local);
  folder /= win32::widen(context.identity.identifier);
  // With the error_code overload a folder that already exists is no error, and a real failure can
  // be turned into a PlatformError.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw PlatformError("cannot create the profile folder: " + error.message());
  return folder;
}

// The shell starts whatever program is registered for the address, so both callers test
// opens_externally first.
void open_in_browser(std::wstring_view uri) {
  const std::wstring target(uri);
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Logical (96 dpi) pixels of the client area to the outer size of the window at `dpi`.
SIZE outer_size(int width, int height, UINT dpi, DWORD style) {
  // At 144 dpi a logical width of 1000 becomes 1000 * 144 / 96 = 1500 physical pixels, before the
  // frame is added.
  RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96),
            MulDiv(height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi);
  // The adjusted rectangle grows outwards from 0,0, so left and top turn negative and the size has
  // to be taken as a difference.
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Owns the window and the web view in it. Start-up is a chain of asynchronous steps: the
// constructor asks for the environment, on_environment asks for the controller, and on_controller
// configures the view and loads the start page. The two completions arrive while run pumps
// messages, so the constructor returns before there is a view. The window and the event handlers
// hold the address of this object, which is why it cannot be copied.
class MainWindow {
 public:
  MainWindow(const app::AppContext& context, const Loader& loader);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Runs the message loop until the window is gone; throws what stopped the web view.
  void run();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT handle(UINT message, WPARAM w, LPARAM l);
  void post(std::function<void()> task);
  void fail(std::exception_ptr error);
  HRESULT vital(std::string_view step, const std::function<HRESULT()>& body);
  void fit_view();

  void create_environment();
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  void configure(ICoreWebView2* view);
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT steer(ICoreWebView2NavigationStartingEventArgs* args, bool top_level);

  const app::AppContext& context_;
  // Held by reference: run declares the loader before the window, so it is destroyed after it.
  const Loader& loader_;
  std::filesystem::path profile_;
  // Set in WM_NCCREATE and cleared in WM_DESTROY; null tells a late completion that the window is
  // gone.
  HWND window_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  // Empty until configure fills it, because the bridge needs an existing view.
  std::optional<CookieBridge> cookies_;
  // First in, first out, with one kRunTask message posted for each entry.
  std::deque<std::function<void()>> tasks_;
  // Stays empty when the user closes the window normally; run rethrows whatever fail put here.
  std::exception_ptr error_;
};

MainWindow::MainWindow(const app::AppContext& context, const Loader& loader)
    : context_(context), loader_(loader), profile_(profile_folder(context)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  // The large icon and the small one below come from the same resource, each loaded at the size
  // the system reports, so that neither is scaled from the other.
  window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                     GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour passed in place of a brush has to be its index plus one.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&window_class)) throw PlatformError("cannot register the window class");

  // The initial size at the primary monitor's scale, centred in its work area.
  const DWORD style = WS_OVERLAPPEDWINDOW;
  const UINT dpi = GetDpiForSystem();
  const SIZE size = outer_size(context.window.width, context.window.height, dpi, style);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A work area from 0 to 1920 and a window 1200 wide give x = 0 + (1920 - 1200) / 2 = 360. The
  // left edge is added because a taskbar docked there moves the start of the work area.
  const int x = work.left + (work.right - work.left - size.cx) / 2;
  const int y = work.top + (work.bottom - work.top - size.cy) / 2;
  const std::wstring title = win32::widen(context.window.title);
  // The last argument carries this object to procedure, which stores it during WM_NCCREATE.
  // window_ is therefore already set when the call returns, and the result is just tested for
  // null.
  if (!CreateWindowExW(0, kWindowClass, title.c_str(), style, x, y, size.cx, size.cy, nullptr,
                       nullptr, instance, this)) {
    throw PlatformError("cannot create the main window");
  }
  // Shown before the web view exists, so the user sees a window while the runtime is still
  // starting.
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  create_environment();
}

MainWindow::~MainWindow() {
  // DestroyWindow delivers WM_DESTROY before it returns, so handle closes the web view while the
  // members are still alive. A window the user closed has already cleared window_. The class can
  // be unregistered once no window uses it, hence the order.
  if (window_) DestroyWindow(window_);
  UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

void MainWindow::run() {
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (error_) std::rethrow_exception(error_);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The first message that carries the object's address. A WM_GETMINMAXINFO can arrive even
  // earlier; the user data is still zero then, and the message falls through to the default
  // procedure.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // After WM_DESTROY has cleared window_, the remaining messages such as WM_NCDESTROY no longer
  // match and get the default handling.
  if (self && self->window_ == window) return self->handle(message, w, l);
  return DefWindowProcW(window, message, w, l);
}

LRESULT MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The configured minimum is a client size in logical pixels, while the system wants an outer
      // size in physical ones. It is worked out on every call because the window may have moved to
      // a monitor with another scale.
      const SIZE minimum = outer_size(context_.window.min_width, context_.window.min_height,
                                      GetDpiForWindow(window_),
                                      static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)));
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      info->ptMinTrackSize = {minimum.cx, minimum.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // The system passes a rectangle already scaled for the new dpi. Taking it over resizes the
      // window, and the WM_SIZE that follows refits the view.
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      fit_view();
      return 0;
    case WM_MOVE:
      // The web view does not notice by itself that its parent has moved, and it needs the
      // position for the dialogs it places on the screen.
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      return 0;
    case kRunTask:
      if (!tasks_.empty()) {
        // Taken off the queue before it runs: if the task opens a modal dialog, the dialog's own
        // message loop can deliver the next kRunTask, which must find the next task and not this
        // one again.
        const std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // A task that fails leaves the window as it was; nothing may unwind into the system.
        win32::guarded("window task", [&] {
          task();
          return S_OK;
        });
      }
      return 0;
    case WM_DESTROY:
      // The bridge goes first, while the view it was built on still works; then the controller is
      // closed, and after that the references are dropped. Clearing window_ makes completions that
      // arrive later return early.
      cookies_.reset();
      if (controller_) controller_->Close();
      view_ = {};
      controller_ = {};
      window_ = nullptr;
      // Makes GetMessageW return 0, which ends the loop in run.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, w, l);
  }
}

// Defers work to the message loop, so that it runs after the web view event that asked for it has
// returned. The queue has no lock: call this on the window's thread.
void MainWindow::post(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  PostMessageW(window_, kRunTask, 0, 0);
}

void MainWindow::fail(std::exception_ptr error) {
  // Recorded before the window is destroyed, because WM_DESTROY ends the loop and run looks at
  // error_ right after it. With the window already gone, the error is just recorded.
  error_ = std::move(error);
  if (window_) DestroyWindow(window_);
}

// A step the window cannot work without: what it throws is recorded and ends the window with
// the message box, and the runtime gets a failure code.
HRESULT MainWindow::vital(std::string_view step, const std::function<HRESULT()>& body) {
  try {
    // A failure code that the body returns goes back unchanged; an exception is what ends the
    // window.
    return body();
  } catch (...) {
    const HRESULT result = win32::record_failure(step);
    fail(std::make_exception_ptr(ShownFailure(kWindowFailedText)));
    return result;
  }
}

void MainWindow::fit_view() {
  // WM_SIZE arrives while the window is first shown, before there is a controller. on_controller
  // calls this again once there is one.
  if (!controller_) return;
  RECT bounds{};
  GetClientRect(window_, &bounds);
  controller_->put_Bounds(bounds);
}

void MainWindow::create_environment() {
  const std::wstring origin = win32::widen(context_.origin());
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes;
  // A custom scheme has to be known when the environment is created; it cannot be added to a
  // running one. The list names the page's own origin as the one allowed to request it.
  schemes.push_back(win32::make_com<SchemeRegistration>(win32::widen(app::kScheme),
                                                        std::vector<std::wstring>{origin}));
  const auto options = win32::make_com<EnvironmentOptions>(std::move(schemes));
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [this](HRESULT result, ICoreWebView2Environment* environment) {
        return vital("web view environment", [&] { return on_environment(result, environment); });
      });
  // Success here means that creation has begun; the outcome comes later through the handler. A
  // failure known at once is thrown to the caller of the constructor, whereas a later one has to
  // go through fail, since by then the runtime is the caller.
  const HRESULT result = loader_.create_environment(profile_.c_str(), options.get(), done.get());
  if (FAILED(result)) {
    if (means_runtime_missing(result)) throw RuntimeMissing(kRuntimeMissingText);
    throw PlatformError("the web view environment could not be created");
  }
}

HRESULT MainWindow::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
  if (FAILED(result) || !environment) {
    // fail has already dealt with the error, so the runtime is told S_OK.
    fail(means_runtime_missing(result)
             ? std::make_exception_ptr(RuntimeMissing(kRuntimeMissingText))
             : std::make_exception_ptr(
                   PlatformError("the web view environment could not be created")));
    return S_OK;
  }
  // The user may have closed the window while the environment was being made, and the controller
  // would have no parent.
  if (!window_) return S_OK;
  // COM lends the argument for the length of the call, so keeping it takes a reference of our own.
  // serve needs the environment later to create its responses.
  environment_ = ComPtr<ICoreWebView2Environment>::share(environment);
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this](HRESULT created, ICoreWebView2Controller* controller) {
        return vital("web view controller", [&] { return on_controller(created, controller); });
      });
  if (FAILED(environment_->CreateCoreWebView2Controller(window_, done.get()))) {
    fail(std::make_exception_ptr(PlatformError("the web view could not be created")));
  }
  return S_OK;
}

HRESULT MainWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  if (!window_) return S_OK;  // closed meanwhile
  ComPtr<ICoreWebView2> view;
  // The order matters: the controller is tested for null before it is asked for its view.
  if (FAILED(result) || !controller || FAILED(controller->get_CoreWebView2(view.put())) || !view) {
    fail(std::make_exception_ptr(PlatformError("the web view could not be created")));
    return S_OK;
  }
  // The member is set first because fit_view does nothing without it. Navigate comes last: the
  // start page is itself a request to our origin, and without the handlers from configure nothing
  // would answer it.
  controller_ = ComPtr<ICoreWebView2Controller>::share(controller);
  view_ = view;
  fit_view();
  configure(view_.get());
  const std::wstring start = win32::widen(context_.start_url());
  view_->Navigate(start.c_str());
  return S_OK;
}

void MainWindow::configure(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  // Without a settings object the runtime's defaults stay in force and start-up goes on.
  if (SUCCEEDED(view->get_Settings(settings.put())) && settings) {
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsWebMessageEnabled(TRUE);  // the cookie bridge's channel
  }
  // Before the first document, which must already find its cookies.
  cookies_.emplace(view, profile_ / L"lanxi-cookies.json", context_.origin());

  // Each registration overwrites the token of the one before. configure takes no handler off
  // again, so the values are not needed later.
  EventToken token{};
  // Every request to the page's own origin is answered from the asset store.
  const std::wstring filter = win32::widen(context_.origin()) + L"/*";
  // The event is raised for requests that match a filter; without this call the handler below
  // would stay silent. The star covers every path under the origin.
  view->AddWebResourceRequestedFilter(filter.c_str(), kWebResourceContextAll);
  // The temporary handler lives to the end of the statement; from then on the reference the view
  // took keeps it alive.
  view->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            return serve(args);
          })
          .get(),
      &token);

  // Top-level navigations to the web go to the system browser; local files go nowhere, in
  // any frame (a file dropped onto the view must not replace the application).
  view->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            return steer(args, true);
          })
          .get(),
      &token);
  view->add_FrameNavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            return steer(args, false);
          })
          .get(),
      &token);

  // The single-window program opens no second window: target=_blank and window.open go to
  // the system browser when they lead to the web, and nowhere otherwise.
  view->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            win32::CoTaskString uri;
            // Set before the address is read, so that even a failed get_Uri cannot make the
            // runtime open a window of its own.
            args->put_Handled(TRUE);
            if (SUCCEEDED(args->get_Uri(uri.put())) &&
                opens_externally(win32::narrow(uri.view()))) {
              open_in_browser(uri.view());
            }
            return S_OK;
          })
          .get(),
      &token);

  // Desktop notifications for our own origin only; other permissions as the runtime decides.
  view->add_PermissionRequested(
      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
            return answer_permission_request(args, context_.origin());
          })
          .get(),
      &token);

  // A runtime too old for this interface gives an empty pointer, and downloads then follow the
  // runtime's own behaviour.
  const auto downloads = ComPtr<ICoreWebView2>::share(view).query<ICoreWebView2_4>();
  if (downloads) {
    ask_download_destinations(downloads.get(), window_,
                              [this](std::function<void()> task) { post(std::move(task)); });
  }
}

// Returning without put_Response leaves the request to the runtime's normal handling, which is
// what happens when the address cannot be read or no response object could be made.
HRESULT MainWindow::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  win32::CoTaskString uri;
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))) {
    return S_OK;
  }
  const std::string address = win32::narrow(uri.view());
  store::Response answer = store::resolve(*context_.assets, store::path_of_uri(address));
  ComPtr<IStream> body;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (answer.status == 200) {
    // SHCreateMemStream copies the bytes; the decompressed buffer goes with `answer`.
    body = ComPtr<IStream>::adopt(
        SHCreateMemStream(answer.body.data.get(), static_cast<UINT>(answer.body.size)));
    // The headers are one block of text with CRLF between the lines and none needed after the
    // last.
    const std::wstring headers = L"Content-Type: " + win32::widen(answer.content_type) + L"\r\n" +
                                 win32::widen(store::kTypeOptionsHeader) + L": " +
                                 win32::widen(store::kTypeOptions);
    environment_->CreateWebResourceResponse(body.get(), 200, L"OK", headers.c_str(),
                                            response.put());
  } else {
    // Unlike the GTK handler, which reports a load error, this gives the page a real 404 response.
    environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put());
  }
  if (response) args->put_Response(response.get());
  return S_OK;
}

// A navigation goes ahead unless it is cancelled here. An https link followed in the top document
// is cancelled and opened outside, while the same address in a sub-frame loads in place. The file
// test comes first and applies to both.
HRESULT MainWindow::steer(ICoreWebView2NavigationStartingEventArgs* args, bool top_level) {
  win32::CoTaskString uri;
  if (FAILED(args->get_Uri(uri.put()))) return S_OK;
  const std::string address = win32::narrow(uri.view());
  if (is_local_file(address)) {
    args->put_Cancel(TRUE);
  } else if (top_level && opens_externally(address)) {
    args->put_Cancel(TRUE);
    open_in_browser(uri.view());
  }
  return S_OK;
}

// Initialises COM for the window thread (WebView2 needs a single-threaded apartment).
class Apartment {
 public:
  Apartment() {
    // S_FALSE, for a thread that is already initialised in this mode, counts as success and still
    // needs its CoUninitialize. After a real failure the constructor throws, the destructor does
    // not run, and no unmatched CoUninitialize happens.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
      throw PlatformError("COM could not be initialised");
    }
  }
  ~Apartment() { CoUninitialize(); }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
};

}  // namespace

void run(const app::AppContext& context) {
  // DLLs load from the system folders and the program's own, never the working folder.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // Declared first and so destroyed last: the COM references held by the window must be released
  // before CoUninitialize.
  Apartment apartment;
  try {
    const Loader loader;
    MainWindow window(context, loader);
    window.run();
  } catch (const ShownFailure& failure) {
    // The user learns what happened and what to do: a missing part to install, or a restart.
    const std::wstring text = win32::widen(failure.what());
    const std::wstring title = win32::widen(context.identity.product_name);
    // The window has already been destroyed by the unwinding, so the box has no owner and asks for
    // the foreground itself. The exception then goes on to the caller; other kinds of exception
    // pass through without a box.
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    throw;
  }
}

}  // namespace lanxi::platform
