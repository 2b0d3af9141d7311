#pragma once

// Small COM and text helpers for the Windows platform layer.
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lanxi::platform::win32 {

// Holds one reference to a COM object.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  // From a pointer to an implementing class or a derived interface.
  template <typename U>
  requires std::is_convertible_v<U*, T*> ComPtr(ComPtr<U> other) : ptr_(other.release()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() {
    if (ptr_) ptr_->Release();
  }

  // Takes over a reference the caller already owns.
  static ComPtr adopt(T* ptr) {
    ComPtr result;
    result.ptr_ = ptr;
    return result;
  }
  // Adds a reference of its own.
  static ComPtr share(T* ptr) {
    if (ptr) ptr->AddRef();
    return adopt(ptr);
  }

  T* get() const { return ptr_; }
  // Hands the reference over to the caller.
  T* release() { return std::exchange(ptr_, nullptr); }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** put() {
    *this = ComPtr();
    return &ptr_;
  }

  template <typename U>
  ComPtr<U> query() const {
    U* other = nullptr;
    if (ptr_ && SUCCEEDED(ptr_->QueryInterface(U::iid, reinterpret_cast<void**>(&other)))) {
      return ComPtr<U>::adopt(other);
    }
    return {};
  }

 private:
  T* ptr_ = nullptr;
};

// Reference counting for an object implementing the COM interfaces `Interfaces...` (each with
// a static `iid`); the object deletes itself when the last reference goes.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      ((iid == Interfaces::iid ? (*out = static_cast<Interfaces*>(this), true) : false) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;  // COM objects own themselves
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<ULONG> references_{1};
};

// Creates a COM object; the returned pointer holds the one reference it starts with.
template <typename T, typename... Args>
ComPtr<T> make_com(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Records what a callback of ours threw (debugger output and standard error) and gives the
// HRESULT the callback answers with: E_OUTOFMEMORY for std::bad_alloc, E_FAIL for anything
// else. Call it only inside a catch block.
HRESULT record_failure(std::string_view where) noexcept;

// Runs `body`, which returns an HRESULT, so that nothing it throws reaches the caller: the web
// view's runtime, which knows no C++ exceptions and would end the program.
template <typename Body>
HRESULT guarded(std::string_view where, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return record_failure(where);
  }
}

// A handler interface of the web view (one Invoke method, described by Interface::Signature)
// calling a function; what the function throws is recorded and answered with a failure code.
template <typename Interface, typename Signature = typename Interface::Signature>
class Handler;

template <typename Interface, typename... Args>
class Handler<Interface, HRESULT(Args...)> final : public ComObject<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    return guarded("web view handler", [&] { return body_(args...); });
  }

 private:
  std::function<HRESULT(Args...)> body_;
};

template <typename Interface, typename Body>
ComPtr<Interface> make_handler(Body body) {
  return ComPtr<Interface>::adopt(new Handler<Interface>(std::move(body)));
}

// A string the callee allocated with CoTaskMemAlloc, freed here.
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { CoTaskMemFree(text_); }

  LPWSTR* put() { return &text_; }
  std::wstring_view view() const { return text_ ? std::wstring_view(text_) : std::wstring_view(); }

 private:
  LPWSTR text_ = nullptr;
};

// A copy in CoTaskMemAlloc memory, for strings the program hands out through COM.
LPWSTR co_task_copy(std::wstring_view text);

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace lanxi::platform::win32
