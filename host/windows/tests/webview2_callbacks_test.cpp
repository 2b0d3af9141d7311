// What the program hands to the WebView2 runtime, called the way the runtime calls it: handlers
// that throw, option objects given bad entries, and a cookie bridge answered after it is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/webview2_api.hpp"
#include "platform/webview2_cookies.hpp"
#include "platform/webview2_options.hpp"
#include "platform/webview2_permissions.hpp"
#include "platform/win32_com.hpp"

namespace lanxi::platform {
namespace {

using namespace webview2;
using win32::ComPtr;

using ScriptAdded = ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;

// One row of the table below. The std::function type lets lambdas of different types stand in one
// vector.
struct ThrowingCase {
  const char* name;
  std::function<void()> thrower;
  HRESULT expected;
};

// Each handler's body throws; the runtime gets a failure code and the program goes on (a throw
// reaching the caller would end this test program).
TEST(Handler, WhatItsBodyThrowsBecomesAFailureCode) {
  // The three rows need separate treatment in the handler: bad_alloc is itself a std::exception
  // and still has to come out as E_OUTOFMEMORY, and the thrown int has no common base class, so a
  // catch of std::exception alone would miss it.
  const std::vector<ThrowingCase> cases = {
      {"runtime_error", [] { throw std::runtime_error("no random numbers"); }, E_FAIL},
      {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"not an exception class", [] { throw 42; }, E_FAIL},
  };
  for (const ThrowingCase& c : cases) {
    // Capturing c by reference is enough, because the handler is invoked within the same turn of
    // the loop. The return behind the throwing call gives the lambda its HRESULT result type.
    const auto handler = win32::make_handler<ScriptAdded>([&](HRESULT, LPCWSTR) {
      c.thrower();
      return S_OK;
    });
    EXPECT_EQ(handler->Invoke(S_OK, L"id"), c.expected) << c.name;
  }
  // S_FALSE is a success code other than S_OK, so this shows that the body's own result is passed
  // through and not replaced by a fixed S_OK.
  const auto quiet = win32::make_handler<ScriptAdded>([](HRESULT, LPCWSTR) { return S_FALSE; });
  EXPECT_EQ(quiet->Invoke(S_OK, L"id"), S_FALSE);
}

// Reads the origins back through the COM getter and frees what it hands out: the caller owns each
// string and also the array that holds them. The failure check is an EXPECT because gtest's ASSERT
// macros need a function returning void.
std::vector<std::wstring> allowed_origins(SchemeRegistration& scheme) {
  UINT32 count = 0;
  LPWSTR* origins = nullptr;
  EXPECT_EQ(scheme.GetAllowedOrigins(&count, &origins), S_OK);
  std::vector<std::wstring> list;
  for (UINT32 i = 0; i < count; ++i) {
    list.emplace_back(origins[i]);
    // The string goes before the array, since its pointer is stored in the array; the list already
    // holds a copy.
    CoTaskMemFree(origins[i]);
  }
  CoTaskMemFree(origins);
  return list;
}

// A refused call must leave the earlier list whole, and an accepted one must replace it in the
// given order.
TEST(SchemeRegistration, RefusesNullOriginsAndKeepsItsOwn) {
  struct Case {
    const char* name;
    std::vector<LPCWSTR> origins;
    bool null_array;
    HRESULT expected;
  };
  // In the first row a good entry comes before the null one, so a setter that stored entries while
  // still checking them would be caught with a half-changed list. In the last row the vector
  // supplies just the count, 1, while the array pointer passed is null.
  const std::vector<Case> cases = {
      {"a null entry", {L"lanxi://other", nullptr}, false, E_INVALIDARG},
      {"only a null entry", {nullptr}, false, E_INVALIDARG},
      {"no array for one entry", {L"lanxi://other"}, true, E_POINTER},
  };
  for (const Case& c : cases) {
    // A new registration for each row, so that a change let through by one row cannot affect the
    // next.
    const auto scheme = win32::make_com<SchemeRegistration>(
        L"lanxi", std::vector<std::wstring>{L"lanxi://localhost"});
    // The copy gives a non-const array to pass, as the row itself is const.
    std::vector<LPCWSTR> origins = c.origins;
    EXPECT_EQ(scheme->SetAllowedOrigins(static_cast<UINT32>(origins.size()),
                                        c.null_array ? nullptr : origins.data()),
              c.expected)
        << c.name;
    // Still the origin given at construction, although the call above was refused.
    EXPECT_EQ(allowed_origins(*scheme.get()), std::vector<std::wstring>{L"lanxi://localhost"})
        << c.name;
  }
  const auto scheme = win32::make_com<SchemeRegistration>(L"lanxi", std::vector<std::wstring>{});
  LPCWSTR two[] = {L"lanxi://a", L"lanxi://b"};
  EXPECT_EQ(scheme->SetAllowedOrigins(2, two), S_OK);
  EXPECT_EQ(allowed_origins(*scheme.get()),
            (std::vector<std::wstring>{L"lanxi://a", L"lanxi://b"}));
}

// A list with a null entry is refused as a whole, and the getter returns the very objects that
// were set, each with a reference the caller must release.
TEST(EnvironmentOptions, RefusesANullSchemeRegistration) {
  const auto options = win32::make_com<EnvironmentOptions>(
      std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>>{});
  const ComPtr<ICoreWebView2CustomSchemeRegistration> lanxi =
      win32::make_com<SchemeRegistration>(L"lanxi", std::vector<std::wstring>{});
  // The same array serves both calls: a count of 2 takes in the null entry and is refused, while a
  // count of 1 ends before it and is accepted.
  ICoreWebView2CustomSchemeRegistration* entries[] = {lanxi.get(), nullptr};
  EXPECT_EQ(options->SetCustomSchemeRegistrations(2, entries), E_INVALIDARG);
  EXPECT_EQ(options->SetCustomSchemeRegistrations(1, entries), S_OK);
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** listed = nullptr;
  ASSERT_EQ(options->GetCustomSchemeRegistrations(&count, &listed), S_OK);
  // An ASSERT, because the next lines read listed[0], which would not be there with a count of 0.
  ASSERT_EQ(count, 1u);
  // Compares addresses: the getter must hand out the registered object itself, not a copy of it.
  EXPECT_EQ(listed[0], lanxi.get());
  // Gives back the getter's reference to the entry; the array is separate memory and is freed
  // after it.
  listed[0]->Release();
  CoTaskMemFree(listed);
}

// A permission request as the runtime hands it over; it records the state it is given.
class FakePermissionRequest final
    : public win32::ComObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  // Keeps the pointer without copying the text, so the address must outlive the request. The table
  // below passes string literals, which do.
  FakePermissionRequest(LPCWSTR uri, int kind) : uri_(uri), kind_(kind) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    // A null address plays a failing read and leaves the out parameter untouched, so the code
    // under test has to look at the result code before using the string.
    if (!uri_) return E_FAIL;
    *uri = win32::co_task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) override {
    *kind = static_cast<PermissionKind>(kind_);
    return S_OK;
  }
  // Ends the test program if called, so an answer that begins to depend on this property does not
  // go unnoticed.
  void unused_get_IsUserInitiated() override { std::abort(); }
  void unused_get_State() override { std::abort(); }
  HRESULT STDMETHODCALLTYPE put_State(PermissionState state) override {
    // Appends instead of overwriting: no call leaves an empty list and a second call would add a
    // second entry, so the comparison in the test also checks how often the state was set.
    states.push_back(state);
    return S_OK;
  }

  std::vector<PermissionState> states;

 private:
  LPCWSTR uri_;
  int kind_;
};

// COREWEBVIEW2_PERMISSION_KIND: 1 microphone, 2 camera, 3 geolocation, 4 notifications,
// 6 clipboard read.
TEST(PermissionRequested, NotificationsOnlyForTheOwnOrigin) {
  struct Case {
    LPCWSTR uri;  // null: the address cannot be read
    int kind;
    std::vector<PermissionState> expected;  // empty: left to the runtime
  };
  const std::vector<Case> cases = {
      {L"lanxi://localhost/", 4, {kPermissionStateAllow}},
      {L"lanxi://localhost/orders/ok?id=7", 4, {kPermissionStateAllow}},
      {L"https://example.org/", 4, {kPermissionStateDeny}},
      {L"http://127.0.0.1:8903/notify.html", 4, {kPermissionStateDeny}},
      {L"lanxi://localhost.example.org/", 4, {kPermissionStateDeny}},
      {L"lanxi://elsewhere/index.html", 4, {kPermissionStateDeny}},
      {L"", 4, {kPermissionStateDeny}},
      {nullptr, 4, {kPermissionStateDeny}},
      {L"lanxi://localhost/", 1, {}},
      {L"lanxi://localhost/", 2, {}},
      {L"https://example.org/", 3, {}},
      {L"lanxi://localhost/", 6, {}},
  };
  for (const Case& c : cases) {
    // A new request for each row, so its recorded states start out empty.
    const auto request = win32::make_com<FakePermissionRequest>(c.uri, c.kind);
    const auto handler = win32::make_handler<ICoreWebView2PermissionRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
          return answer_permission_request(args, "lanxi://localhost");
        });
    // S_OK is expected for the row with the unreadable address too: the failed read turns into a
    // denial, not into an error for the runtime. The sender can be null because the lambda ignores
    // it.
    EXPECT_EQ(handler->Invoke(nullptr, request.get()), S_OK);
    EXPECT_EQ(request->states, c.expected)
        << (c.uri ? win32::narrow(c.uri) : "(null)") << " " << c.kind;
  }
}

// A web message; it counts how often the bridge looked at it.
class FakeMessage final : public win32::ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    // Both getters add to the same counter, so one message whose source and text are each read
    // once counts 2.
    ++reads;
    *source = win32::co_task_copy(L"lanxi://localhost/index.html");
    return S_OK;
  }
  void unused_get_WebMessageAsJson() override { std::abort(); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override {
    ++reads;
    *message = win32::co_task_copy(L"not a cookie");
    return S_OK;
  }

  int reads = 0;
};

// The part of a web view the cookie bridge uses; it keeps the handlers it is given so the test
// decides when the "runtime" answers.
class FakeView final : public win32::ComObject<ICoreWebView2> {
 public:
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR,
                                                                ScriptAdded* done) override {
    // Stores the handler without answering it, so the addition stays open after this call returns
    // until the test invokes the stored entry itself.
    pending.push_back(ComPtr<ScriptAdded>::share(done));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
    // Copies the id, so the list stays valid after the caller's string is gone, and a repeated
    // removal would show up as a second entry.
    removed.emplace_back(id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken*) override {
    // Keeps the handler so the test can deliver messages by hand, even after the bridge is
    // destroyed. A later registration would replace it, and the event token is left unwritten.
    messages = ComPtr<ICoreWebView2WebMessageReceivedEventHandler>::share(handler);
    return S_OK;
  }

  std::vector<ComPtr<ScriptAdded>> pending;
  std::vector<std::wstring> removed;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> messages;

  // Not used by the bridge.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings**) override { std::abort(); }
  // From here on a call aborts the test program, so a bridge that starts to use more of the view
  // fails at once instead of working against a silent stub.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR) override { std::abort(); }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                   EventToken*) override {
    std::abort();
  }
  HRESULT STDMETHODCALLTYPE
  add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*, EventToken*) override {
    std::abort();
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                   EventToken*) override {
    std::abort();
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
                                                     EventToken*) override {
    std::abort();
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR, WebResourceContext) override {
    std::abort();
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventToken*) override {
    std::abort();
  }
// Defines an aborting override for each placeholder method of the interface. The override keyword
// makes the compiler reject a name the interface does not have, and the macro is undefined again
// after the list.
#define LANXI_UNUSED(name) \
  void unused_##name() override { std::abort(); }
  LANXI_UNUSED(get_Source)
  LANXI_UNUSED(NavigateToString)
  LANXI_UNUSED(remove_NavigationStarting)
  LANXI_UNUSED(add_ContentLoading)
  LANXI_UNUSED(remove_ContentLoading)
  LANXI_UNUSED(add_SourceChanged)
  LANXI_UNUSED(remove_SourceChanged)
  LANXI_UNUSED(add_HistoryChanged)
  LANXI_UNUSED(remove_HistoryChanged)
  LANXI_UNUSED(add_NavigationCompleted)
  LANXI_UNUSED(remove_NavigationCompleted)
  LANXI_UNUSED(remove_FrameNavigationStarting)
  LANXI_UNUSED(add_FrameNavigationCompleted)
  LANXI_UNUSED(remove_FrameNavigationCompleted)
  LANXI_UNUSED(add_ScriptDialogOpening)
  LANXI_UNUSED(remove_ScriptDialogOpening)
  LANXI_UNUSED(remove_PermissionRequested)
  LANXI_UNUSED(add_ProcessFailed)
  LANXI_UNUSED(remove_ProcessFailed)
  LANXI_UNUSED(ExecuteScript)
  LANXI_UNUSED(CapturePreview)
  LANXI_UNUSED(Reload)
  LANXI_UNUSED(PostWebMessageAsJson)
  LANXI_UNUSED(PostWebMessageAsString)
  LANXI_UNUSED(remove_WebMessageReceived)
  LANXI_UNUSED(CallDevToolsProtocolMethod)
  LANXI_UNUSED(get_BrowserProcessId)
  LANXI_UNUSED(get_CanGoBack)
  LANXI_UNUSED(get_CanGoForward)
  LANXI_UNUSED(GoBack)
  LANXI_UNUSED(GoForward)
  LANXI_UNUSED(GetDevToolsProtocolEventReceiver)
  LANXI_UNUSED(Stop)
  LANXI_UNUSED(remove_NewWindowRequested)
  LANXI_UNUSED(add_DocumentTitleChanged)
  LANXI_UNUSED(remove_DocumentTitleChanged)
  LANXI_UNUSED(get_DocumentTitle)
  LANXI_UNUSED(AddHostObjectToScript)
  LANXI_UNUSED(RemoveHostObjectFromScript)
  LANXI_UNUSED(OpenDevToolsWindow)
  LANXI_UNUSED(add_ContainsFullScreenElementChanged)
  LANXI_UNUSED(remove_ContainsFullScreenElementChanged)
  LANXI_UNUSED(get_ContainsFullScreenElement)
  LANXI_UNUSED(remove_WebResourceRequested)
  LANXI_UNUSED(RemoveWebResourceRequestedFilter)
  LANXI_UNUSED(add_WindowCloseRequested)
  LANXI_UNUSED(remove_WindowCloseRequested)
#undef LANXI_UNUSED
};

// Gives each test its own view and a folder for the cookie file. gtest builds a new fixture object
// per test, so handlers stored in the view do not carry over from one test to the next.
class CookieBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("lanxi-bridge-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    view->pending.clear();  // they hold the bridge's state, which holds the view
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path cookie_file() const { return folder_ / L"lanxi-cookies.json"; }

  // Declared outside the bridge's scope in the tests, so it outlives the bridge and can still
  // deliver late answers and messages.
  ComPtr<FakeView> view = win32::make_com<FakeView>();

 private:
  std::filesystem::path folder_;
};

// Whether the runtime answers the script's addition before or after the window (and with it the
// bridge) is gone, the script ends up taken back and nothing touches the bridge that is gone.
TEST_F(CookieBridgeTest, ScriptIsTakenBackWheneverTheAdditionIsAnswered) {
  for (const bool answered_before_closing : {true, false}) {
    // Both rounds share the fixture's view. Without clearing, pending[0] in the second round would
    // be the first round's handler, and removed would already hold an id.
    view->pending.clear();
    view->removed.clear();
    {
      // The inner scope stands for the life of the window: its closing brace destroys the bridge
      // while the view and the stored handlers live on.
      CookieBridge bridge(view.get(), cookie_file(), "lanxi://localhost");
      // Creating the bridge must request exactly one script; the ASSERT also guards the index used
      // below.
      ASSERT_EQ(view->pending.size(), 1u);
      if (answered_before_closing) {
        EXPECT_EQ(view->pending[0]->Invoke(S_OK, L"script-1"), S_OK);
        // An answer that arrives while the bridge is alive must not take the script back; that has
        // to wait for the bridge's end.
        EXPECT_TRUE(view->removed.empty());
      }
    }
    if (!answered_before_closing) {
      // The bridge went away before it could learn the id, so the removal can only come from this
      // late call, which must work without the bridge object.
      EXPECT_EQ(view->pending[0]->Invoke(S_OK, L"script-1"), S_OK);
    }
    // Exactly one removal in either order: a missing one and a doubled one both fail the
    // comparison.
    EXPECT_EQ(view->removed, std::vector<std::wstring>{L"script-1"})
        << "answered before closing: " << answered_before_closing;
  }
}

// Uses one message object for both deliveries, so its counter shows whether the second one was
// looked at.
TEST_F(CookieBridgeTest, MessagesAfterTheBridgeIsGoneAreNotRead) {
  const auto message = win32::make_com<FakeMessage>();
  {
    CookieBridge bridge(view.get(), cookie_file(), "lanxi://localhost");
    // The handler must be registered by the constructor, and the next line would call through a
    // null pointer if it were not.
    ASSERT_TRUE(view->messages);
    EXPECT_EQ(view->messages->Invoke(view.get(), message.get()), S_OK);
    EXPECT_EQ(message->reads, 2);  // read, and refused: it carries no key
  }
  // The view still holds the handler, as a runtime might with an event already under way. The call
  // must succeed quietly, and the count staying at 2 shows that it returned before reading the
  // source or the text.
  EXPECT_EQ(view->messages->Invoke(view.get(), message.get()), S_OK);
  EXPECT_EQ(message->reads, 2);
}

}  // namespace
}  // namespace lanxi::platform
