/*
 * Turns exceptions into HRESULTs and moves text between UTF-8, UTF-16 and COM task memory. The
 * functions share no state. record_failure serves guarded in the header, while co_task_copy
 * reports a failed allocation as null and leaves the error code to its caller.
 */
#include "platform/win32_com.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace lanxi::platform::win32 {

HRESULT record_failure(std::string_view where) noexcept {
  HRESULT result = E_FAIL;
  const char* what = "an exception of unknown type";
  try {
    // Rethrows the exception the caller's catch block is handling, to learn its type; with none
    // active this would end the program.
    throw;
  } catch (const std::bad_alloc& error) {
    result = E_OUTOFMEMORY;
    what = error.what();
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  // `what` may still point into the exception, which the caller's catch block keeps alive.
  // Building the line allocates, and an exception leaving this noexcept function would end the
  // program.
  try {
    const std::string line = "lanxi-orders: " + std::string(where) + " failed: " + what + "\n";
    OutputDebugStringA(line.c_str());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  } catch (...) {
    // Out of memory even for the line: the failure code is all that is left.
    OutputDebugStringA("lanxi-orders: a callback failed\n");
  }
  return result;
}

LPWSTR co_task_copy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
  copy[text.size()] = L'\0';
  return copy;
}

std::wstring widen(std::string_view utf8) {
  // The API treats a length of 0 as an error, so empty text is answered first.
  if (utf8.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted: the two bytes
  // of "é" give 1.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

}  // namespace lanxi::platform::win32
