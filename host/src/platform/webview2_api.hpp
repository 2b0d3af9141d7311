/*
 * Gives the compiler the call layout of objects that live on the far side of a COM boundary; there
 * is no code to run here. Control starts at the loader's creation function, whose completed
 * handler delivers an environment; the environment makes a controller, and the controller hands
 * out the view. From then on the view calls the registered handlers, each with an argument object
 * through which the program reads the event and sets its answer. A mistake in order or signature
 * still compiles and shows up as a call to the wrong function.
 */
#pragma once

// The part of the WebView2 COM interface this program uses, declared from the public WebView2
// Win32 reference. A COM interface is a table of function pointers in declaration order, so
// every interface below lists all of its methods up to the last one we call, in the order of
// the reference's interface definition; the slots we never call keep their place as
// `unused_<name>` without parameters. The interfaces we implement ourselves (options, scheme
// registration, handlers) are declared in full.
#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace lanxi::platform::webview2 {

// Filled in by the add_ methods to identify one registration. A struct around a single 64-bit
// integer has the layout of the Windows EventRegistrationToken it stands in for.
struct EventToken {
  std::int64_t value;
};

// The fixed underlying type keeps the value as wide as the C enum the runtime expects.
enum WebResourceContext : int { kWebResourceContextAll = 0 };

// COREWEBVIEW2_PERMISSION_KIND and COREWEBVIEW2_PERMISSION_STATE, the values we use.
enum PermissionKind : int { kPermissionKindNotifications = 4 };
// Default leaves the decision to the runtime, which may ask the user; the other two settle it
// without a prompt.
enum PermissionState : int {
  kPermissionStateDefault = 0,
  kPermissionStateAllow = 1,
  kPermissionStateDeny = 2,
};

// Pointers to these types appear in the handler signatures before the types are defined, and for a
// pointer an incomplete type is enough.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Deferral;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;

// Handlers: one Invoke each; `Signature` is what Invoke takes, for lanxi's Handler template.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // The id a handler object has to recognise in QueryInterface. Being static, it takes no slot in
  // the function table, and neither does the Signature alias.
  static constexpr IID iid = {
      0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  using Signature = HRESULT(HRESULT, ICoreWebView2Environment*);
  // After a failure `env` may be null, so on_environment tests both arguments before it uses
  // either.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* env) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr IID iid = {
      0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  using Signature = HRESULT(HRESULT, ICoreWebView2Controller*);
  // The pointer is lent for the call; on_controller takes a reference to keep the controller.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* ctl) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr IID iid = {
      0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*);
  // serve puts its response into `args` before it returns, and the runtime then uses what it finds
  // there.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// Serves two events, top-level and sub-frame navigation. The arguments do not say which one was
// raised, so each registration in configure passes its own top_level flag to steer.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr IID iid = {
      0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*);
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr IID iid = {
      0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*);
  // Handled has to be set before Invoke returns; otherwise the runtime goes on to open a window.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  static constexpr IID iid = {
      0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*);
  // The state set in `args` during the call is the answer to the request.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};

// Raised when the page posts a message to the host, provided that web messages are enabled in the
// settings.
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr IID iid = {
      0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*);
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Registered through ICoreWebView2_4, so it can be used just where the runtime offers that
// interface.
struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  static constexpr IID iid = {
      0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
  using Signature = HRESULT(ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*);
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr IID iid = {
      0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  using Signature = HRESULT(HRESULT, LPCWSTR);
  // `id` names the added script and is what RemoveScriptToExecuteOnDocumentCreated takes. It is
  // valid for the call, so it must be copied to be kept.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) = 0;
};

// Environment creation options, implemented by the program and read by the loader.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr IID iid = {
      0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  // By COM convention a string returned through LPWSTR* is allocated with CoTaskMemAlloc by the
  // implementer and freed by the caller. As the program implements this interface, its getters
  // have to allocate that way.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  // BOOL is a four-byte integer; a C++ bool in its place would leave part of the caller's variable
  // unwritten.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

struct ICoreWebView2CustomSchemeRegistration : IUnknown {
  static constexpr IID iid = {
      0xd60ac92c, 0x37a6, 0x4b26, {0xa3, 0x9e, 0x95, 0xcf, 0xe5, 0x90, 0x47, 0xbb}};
  // There is no setter for the name: it has to be fixed when the registration object is built, as
  // create_environment does.
  virtual HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) = 0;
  // Whether pages of the scheme count as a secure context, as https pages do; some web features
  // are withheld from the others.
  virtual HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) = 0;
  // Returns an array of strings: the array and each string in it are separate CoTaskMemAlloc
  // blocks, and the caller frees them all.
  virtual HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) = 0;
  // Whether addresses of the scheme have a host part after the two slashes. With one, the origin
  // is made of scheme and host together.
  virtual HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) = 0;
};

// Derives from IUnknown and not from the first options interface, so it has a function table of
// its own. An options object that offers both must answer QueryInterface for either id.
struct ICoreWebView2EnvironmentOptions4 : IUnknown {
  static constexpr IID iid = {
      0xac52d13f, 0x0d38, 0x475a, {0x9d, 0xca, 0x87, 0x65, 0x80, 0xd6, 0x79, 0x3e}};
  // Three levels of pointer: the address of a variable that receives an array of interface
  // pointers. Each pointer in the array carries a reference that the caller has to release.
  virtual HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) = 0;
};

// Objects of the runtime.
struct ICoreWebView2Environment : IUnknown {
  // Returns at once; the controller or the error arrives later through `handler`. This interface
  // needs no id here, because the environment comes ready typed from its completed handler.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // `content` may be null for a response without a body, as in the 404 that serve builds.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;
};

// The part of the web view that belongs to the window: its bounds, its parent and its lifetime.
// Page matters are reached through get_CoreWebView2.
struct ICoreWebView2Controller : IUnknown {
  // A filler like this must not be called, since its signature is not the real one; it just holds
  // a place. Slots 0 to 2 belong to IUnknown, so this is slot 3 and put_Bounds, three lines down,
  // is slot 6.
  virtual void unused_get_IsVisible() = 0;
  virtual void unused_put_IsVisible() = 0;
  virtual void unused_get_Bounds() = 0;
  // Coordinates are relative to the parent's client area, which is why fit_view can pass the
  // result of GetClientRect as it is.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual void unused_get_ZoomFactor() = 0;
  virtual void unused_put_ZoomFactor() = 0;
  virtual void unused_add_ZoomFactorChanged() = 0;
  virtual void unused_remove_ZoomFactorChanged() = 0;
  virtual void unused_SetBoundsAndZoomFactor() = 0;
  virtual void unused_MoveFocus() = 0;
  virtual void unused_add_MoveFocusRequested() = 0;
  virtual void unused_remove_MoveFocusRequested() = 0;
  virtual void unused_add_GotFocus() = 0;
  virtual void unused_remove_GotFocus() = 0;
  virtual void unused_add_LostFocus() = 0;
  virtual void unused_remove_LostFocus() = 0;
  virtual void unused_add_AcceleratorKeyPressed() = 0;
  virtual void unused_remove_AcceleratorKeyPressed() = 0;
  virtual void unused_get_ParentWindow() = 0;
  virtual void unused_put_ParentWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Shuts the web view down, which dropping references does not do while others still hold some.
  // Calls on the view are expected to fail afterwards, so it comes last before the release.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // The returned view carries a reference that the caller owns.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;
};

// Each property takes two slots, the getter before the setter. Changes apply from the next
// navigation, so configure makes them before the first Navigate.
struct ICoreWebView2Settings : IUnknown {
  virtual void unused_get_IsScriptEnabled() = 0;
  virtual void unused_put_IsScriptEnabled() = 0;
  virtual void unused_get_IsWebMessageEnabled() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
  virtual void unused_get_AreDefaultScriptDialogsEnabled() = 0;
  virtual void unused_put_AreDefaultScriptDialogsEnabled() = 0;
  virtual void unused_get_IsStatusBarEnabled() = 0;
  virtual void unused_put_IsStatusBarEnabled() = 0;
  virtual void unused_get_AreDevToolsEnabled() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
  virtual void unused_get_AreDefaultContextMenusEnabled() = 0;
  virtual void unused_put_AreDefaultContextMenusEnabled() = 0;
  virtual void unused_get_AreHostObjectsAllowed() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
  virtual void unused_get_IsZoomControlEnabled() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
};

// The page side of the web view: navigation, scripts, messages and events. Removing or swapping
// one line here moves the methods after it to other slots, and the calls would still compile.
struct ICoreWebView2 : IUnknown {
  static constexpr IID iid = {
      0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual void unused_get_Source() = 0;
  // Starts loading and returns. The navigation raises NavigationStarting like any other, so the
  // start address passes through steer as well.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual void unused_NavigateToString() = 0;
  // The view holds a reference to the handler for as long as it is registered, so the caller may
  // release its own directly after the call.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_NavigationStarting() = 0;
  virtual void unused_add_ContentLoading() = 0;
  virtual void unused_remove_ContentLoading() = 0;
  virtual void unused_add_SourceChanged() = 0;
  virtual void unused_remove_SourceChanged() = 0;
  virtual void unused_add_HistoryChanged() = 0;
  virtual void unused_remove_HistoryChanged() = 0;
  virtual void unused_add_NavigationCompleted() = 0;
  virtual void unused_remove_NavigationCompleted() = 0;
  // Takes the same handler type as add_NavigationStarting but reports navigations inside
  // sub-frames.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_FrameNavigationStarting() = 0;
  virtual void unused_add_FrameNavigationCompleted() = 0;
  virtual void unused_remove_FrameNavigationCompleted() = 0;
  virtual void unused_add_ScriptDialogOpening() = 0;
  virtual void unused_remove_ScriptDialogOpening() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
      ICoreWebView2PermissionRequestedEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_PermissionRequested() = 0;
  virtual void unused_add_ProcessFailed() = 0;
  virtual void unused_remove_ProcessFailed() = 0;
  // The script runs in every document created from then on, ahead of the page's own scripts.
  // Adding it is asynchronous: `done` tells when it is in place, so a document created earlier may
  // miss it.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  virtual void unused_ExecuteScript() = 0;
  virtual void unused_CapturePreview() = 0;
  virtual void unused_Reload() = 0;
  virtual void unused_PostWebMessageAsJson() = 0;
  virtual void unused_PostWebMessageAsString() = 0;
  // Delivers what page scripts post; the sender has to be read from the arguments, because
  // documents of more than one origin can be loaded.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_WebMessageReceived() = 0;
  virtual void unused_CallDevToolsProtocolMethod() = 0;
  virtual void unused_get_BrowserProcessId() = 0;
  virtual void unused_get_CanGoBack() = 0;
  virtual void unused_get_CanGoForward() = 0;
  virtual void unused_GoBack() = 0;
  virtual void unused_GoForward() = 0;
  virtual void unused_GetDevToolsProtocolEventReceiver() = 0;
  virtual void unused_Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_NewWindowRequested() = 0;
  virtual void unused_add_DocumentTitleChanged() = 0;
  virtual void unused_remove_DocumentTitleChanged() = 0;
  virtual void unused_get_DocumentTitle() = 0;
  virtual void unused_AddHostObjectToScript() = 0;
  virtual void unused_RemoveHostObjectFromScript() = 0;
  virtual void unused_OpenDevToolsWindow() = 0;
  virtual void unused_add_ContainsFullScreenElementChanged() = 0;
  virtual void unused_remove_ContainsFullScreenElementChanged() = 0;
  virtual void unused_get_ContainsFullScreenElement() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;
  virtual void unused_remove_WebResourceRequested() = 0;
  // Works together with add_WebResourceRequested: the handler says who answers, the filter which
  // addresses and kinds of resource are reported.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                  WebResourceContext context) = 0;
  // Not called, and after the last method that is, but these three slots must stay:
  // ICoreWebView2_4 continues the same table, and leaving one out would shift each of its methods.
  virtual void unused_RemoveWebResourceRequestedFilter() = 0;
  virtual void unused_add_WindowCloseRequested() = 0;
  virtual void unused_remove_WindowCloseRequested() = 0;
};

// ICoreWebView2_2 and _3 add 7 and 5 methods; _4 brings the download event.
struct ICoreWebView2_4 : ICoreWebView2 {
  // configure asks the view for this id to find out whether the runtime supports download events.
  // The C++ type derives directly from ICoreWebView2 and takes in the two versions between, so 7 +
  // 5 + 2 = 14 fillers stand before add_DownloadStarting.
  static constexpr IID iid = {
      0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
  virtual void unused_add_WebResourceResponseReceived() = 0;
  virtual void unused_remove_WebResourceResponseReceived() = 0;
  virtual void unused_NavigateWithWebResourceRequest() = 0;
  virtual void unused_add_DOMContentLoaded() = 0;
  virtual void unused_remove_DOMContentLoaded() = 0;
  virtual void unused_get_CookieManager() = 0;
  virtual void unused_get_Environment() = 0;
  virtual void unused_TrySuspend() = 0;
  virtual void unused_Resume() = 0;
  virtual void unused_get_IsSuspended() = 0;
  virtual void unused_SetVirtualHostNameToFolderMapping() = 0;
  virtual void unused_ClearVirtualHostNameToFolderMapping() = 0;
  // These two already belong to version 4 itself, which places them ahead of its download event.
  virtual void unused_add_FrameCreated() = 0;
  virtual void unused_remove_FrameCreated() = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler, EventToken* token) = 0;
};

// Ends after its first method, so no fillers are needed.
struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
};

// Needs no methods: the program receives the object from CreateWebResourceResponse, passes it to
// put_Response and releases it through IUnknown.
struct ICoreWebView2WebResourceResponse : IUnknown {};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  // Hands out a reference of its own, which the caller must release.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual void unused_get_Response() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual void unused_get_IsUserInitiated() = 0;
  virtual void unused_get_IsRedirected() = 0;
  virtual void unused_get_RequestHeaders() = 0;
  virtual void unused_get_Cancel() = 0;
  // TRUE stops the navigation before the current document is replaced, so the page stays as it
  // was.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual void unused_put_NewWindow() = 0;
  virtual void unused_get_NewWindow() = 0;
  // TRUE without a new window having been supplied means that none opens.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  static constexpr IID iid = {
      0x973ae2ef, 0xff18, 0x4894, {0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10}};
  // The address of the content that asks, which may be a frame. The GTK side has no such value and
  // goes by the view's address.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) = 0;
  virtual void unused_get_IsUserInitiated() = 0;
  virtual void unused_get_State() = 0;
  // Without a call the state stays at its default and the runtime decides.
  virtual HRESULT STDMETHODCALLTYPE put_State(PermissionState state) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr IID iid = {
      0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  // The address of the document that sent the message, by which a receiver can tell the page's own
  // origin from another.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  virtual void unused_get_WebMessageAsJson() = 0;
  // Fails when the page posted something other than a string, so the result has to be checked
  // before `message` is read.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) = 0;
};

struct ICoreWebView2Deferral : IUnknown {
  // Must be called on every path once a deferral has been taken, also when the user cancels,
  // because the event stays open until then.
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  virtual void unused_get_DownloadOperation() = 0;
  virtual void unused_get_Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // The path the runtime proposes, which can serve as the suggestion when the user is asked for
  // another.
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) = 0;
  virtual void unused_get_Handled() = 0;
  virtual void unused_put_Handled() = 0;
  // Lets the handler return before the destination is known. The download waits and the arguments
  // can still be changed until Complete is called, which leaves time to ask the user from the
  // message loop.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// The loader's exports.
using CreateEnvironmentWithOptions = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using GetAvailableBrowserVersionString = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder,
                                                                  LPWSTR* version);

}  // namespace lanxi::platform::webview2
