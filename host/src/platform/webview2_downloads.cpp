/*
 * Asks the user where each download should go and passes the answer to the engine. The event
 * handler only takes a deferral and posts the rest, so the modal dialog runs outside the engine's
 * callback. The posted task shows the dialog, sets a path or cancels, and completes the deferral
 * last.
 */
#include "platform/webview2_downloads.hpp"

// clang-format off
#include <windows.h>
// clang-format on
#include <commdlg.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32_com.hpp"

namespace lanxi::platform::webview2 {

namespace {

using win32::ComPtr;

std::wstring downloads_folder() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &folder))) path = folder;
  // Freed on failure too, as the shell requires; a null pointer is accepted.
  CoTaskMemFree(folder);
  return path;
}

// The chosen path, or nothing when the user cancels.
std::optional<std::wstring> ask_save_path(HWND owner, std::wstring_view suggested_name) {
  std::vector<wchar_t> file(32768, L'\0');
  // The buffer is both input and output. At most 32767 characters are copied, so the last zero
  // still ends the string.
  suggested_name.substr(0, file.size() - 1).copy(file.data(), file.size() - 1);
  const std::wstring folder = downloads_folder();
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::wstring(file.data());
}

}  // namespace

void ask_download_destinations(ICoreWebView2_4* view, HWND owner,
                               std::function<void(std::function<void()>)> post) {
  EventToken token{};
  view->add_DownloadStarting(
      win32::make_handler<ICoreWebView2DownloadStartingEventHandler>(
          [owner, post](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* raw) {
            // The task outlives this call, so it holds its own reference.
            const auto args = ComPtr<ICoreWebView2DownloadStartingEventArgs>::share(raw);
            ComPtr<ICoreWebView2Deferral> deferral;
            if (FAILED(args->GetDeferral(deferral.put())) || !deferral) return S_OK;
            post([owner, args, deferral] {
              // Whatever happens, the engine gets its answer: a download that could not be
              // asked about is cancelled.
              const HRESULT asked = win32::guarded("download destination", [&] {
                // The engine's default path ends with the suggested name.
                win32::CoTaskString proposed;
                args->get_ResultFilePath(proposed.put());
                const std::wstring_view path = proposed.view();
                // For C:\dl\bill.pdf the last separator is at 5 and the name starts at 6. Without
                // a separator, npos + 1 wraps to 0 and the whole text is kept.
                const std::wstring_view name = path.substr(path.find_last_of(L"\\/") + 1);
                const std::optional<std::wstring> chosen = ask_save_path(owner, name);
                // S_FALSE is a success code, so the check below compares with S_OK instead of
                // using FAILED.
                if (!chosen) return S_FALSE;
                // The dialog asked before overwriting; the engine would pick another name.
                DeleteFileW(chosen->c_str());
                args->put_ResultFilePath(chosen->c_str());
                return S_OK;
              });
              if (asked != S_OK) args->put_Cancel(TRUE);
              deferral->Complete();
            });
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace lanxi::platform::webview2
